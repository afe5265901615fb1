/*
 * Wraps SDL's clipboard calls, each starting the video subsystem first when needed and answering
 * false or an empty string on failure.
 */
#include "platform/window/clipboard.h"

#include <SDL.h>

namespace {

// The clipboard needs the video subsystem, which a message box does not.
bool ClipboardVideoReady() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

}  // namespace

bool Clipboard_SetText(const char* text)
{
    if (!ClipboardVideoReady()) return false;
    return SDL_SetClipboardText(text != nullptr ? text : "") == 0;
}

std::string Clipboard_GetText()
{
    if (!ClipboardVideoReady()) return {};
    char* text = SDL_GetClipboardText();
    // SDL hands over its own allocation, so the text is copied before SDL_free.
    std::string copy = text != nullptr ? text : "";
    SDL_free(text);
    return copy;
}

bool Clipboard_HasText() { return ClipboardVideoReady() && SDL_HasClipboardText() == SDL_TRUE; }
