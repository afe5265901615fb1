// The overlay's frame as the lower layers see it: the flags word, and the
// calls that the user interface above (runner/overlay) answers once it has
// installed its hooks.
#include "runner/debug/debug_overlay.h"

constinit DebugOverlayHooks g_DebugOverlayHooks;

namespace {

uint32_t s_overlayFlags = 0;

}  // namespace

uint32_t DebugOverlay_GetFlags() { return s_overlayFlags; }
void DebugOverlay_SetFlags(uint32_t flags) { s_overlayFlags = flags; }

void DebugOverlay_Init()
{
    if (g_DebugOverlayHooks.init != nullptr) g_DebugOverlayHooks.init();
}

bool DebugOverlay_WantsKeyboard()
{
    return g_DebugOverlayHooks.wantsKeyboard != nullptr && g_DebugOverlayHooks.wantsKeyboard();
}

bool DebugOverlay_WantsMouse() { return g_DebugOverlayHooks.wantsMouse != nullptr && g_DebugOverlayHooks.wantsMouse(); }

void DebugOverlay_AddInputCharacter(uint32_t character)
{
    if (g_DebugOverlayHooks.addInputCharacter != nullptr) g_DebugOverlayHooks.addInputCharacter(character);
}

void DebugOverlay_InvalidateDeviceObjects() {}
