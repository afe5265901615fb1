// The SDL form of the message box.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/window/clipboard.h"
#include "platform/window/message_box.h"
#include "platform/window/window_events.h"

namespace {

// SDL falls back to the X11 or Wayland box whatever driver was asked for, so a
// run on the offscreen or dummy driver (tests, headless servers) has to be
// told apart here: it has no screen to show a box on.
bool HasScreen()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr) return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

class SdlMessageBoxForm final : public MessageBoxForm {
public:
    int32_t Show(const MessageBoxRequest& request) override
    {
        if (!HasScreen()) return MESSAGE_BOX_UNAVAILABLE;
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (int32_t i = 0; i < request.buttonCount; ++i)
            buttons.push_back({0, request.buttons[i].id, request.buttons[i].text});
        SDL_MessageBoxData data{};
        data.flags = (request.error     ? SDL_MESSAGEBOX_ERROR
                      : request.warning ? SDL_MESSAGEBOX_WARNING
                                        : SDL_MESSAGEBOX_INFORMATION) |
                     SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        data.title = request.title != nullptr ? request.title : "";
        data.message = request.text != nullptr ? request.text : "";
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.data();
        int pressed = MESSAGE_BOX_CLOSED;
        WindowEvents_OwnWindowOpened();
        const int shown = SDL_ShowMessageBox(&data, &pressed);
        WindowEvents_OwnWindowClosed();
        if (shown != 0) return MESSAGE_BOX_UNAVAILABLE;
        return pressed;
    }

    bool SetClipboardText(const char* text) override { return Clipboard_SetText(text); }
};

}  // namespace

MessageBoxForm* MessageBox_SdlForm()
{
    static SdlMessageBoxForm form;
    return &form;
}
