// The handler for messages that belong to no window, which the window's
// handlers also use for the work they share with it.
#include "platform/window/game_window.h"
#include "platform/window/window_events.h"
#include "runner/core/console.h"
#include "runner/core/run_flags.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/input/io_devices.h"
#include "runner/input/io_window_handlers.h"
#include "runner/window/window.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_shared_block.h"

namespace {

// Gives 0 by 0 when there is no window; both callers replace zeros before requesting a size.
void ClientSize(int32_t* width, int32_t* height)
{
    *width = *height = 0;
    if (g_WindowHandle != nullptr) GameWindow_GetClientSize(g_WindowHandle, width, height);
}

void RequestSize(int32_t width, int32_t height)
{
    g_DisplayReset.sizeAlreadyApplied = true;
    g_DisplayReset.requestedWidth = width;
    g_DisplayReset.requestedHeight = height;
    // Replaces any running count. While it is not zero, further THREAD_MESSAGE_SIZE_CHANGED
    // messages make no request, so a burst of them yields one.
    g_DisplayReset.countdown = 10;
}

}  // namespace

void Runner_HandleThreadMessage(uint32_t message, uint64_t wParam, int64_t lParam)
{
    switch (message) {
    case THREAD_MESSAGE_ACTIVATE:
        // A zero low word means deactivation, and a zero lParam that no window of ours took over.
        // FocusLost passes 1 for our own message box, which therefore registers no pause event.
        if ((wParam & 0xFFFF) == 0 && lParam == 0) PauseEvent_Register();
        break;
    case THREAD_MESSAGE_CLOSE:
        g_OutputConsole->Output("###game_end###254\n");
        Runner_PostQuit();
        break;
    case THREAD_MESSAGE_ACTIVATEAPP:
        IO_ClearKeyboardAll();
        IO_ClearMouseDevice(0);
        break;
    case THREAD_MESSAGE_CHAR: IO_CharEvent(static_cast<uint32_t>(wParam)); break;
    case THREAD_MESSAGE_MOUSEMOVE:
        // Each half is sign-extended, so a position of -5, packed as 65531, comes out as -5 again.
        IO_SetMousePosition(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF));
        break;
    case THREAD_MESSAGE_MOUSEWHEEL: {
        // Shift and Alt are read from the keyboard now, because the wheel message carries only
        // Control and the buttons.
        const uint32_t keys = Keyboard_GetModifiers();
        uint32_t mask = keys & (MODIFIER_SHIFT | MODIFIER_ALT);
        // The message's bits are renumbered for the input layer: Control with the left button
        // arrives as 0x0009 and leaves as 4 + 8 = 12.
        if ((wParam & 0x0008) != 0) mask |= 4;
        if ((wParam & 0x0001) != 0) mask |= 8;
        if ((wParam & 0x0002) != 0) mask |= 16;
        if ((wParam & 0x0010) != 0) mask |= 32;
        const auto delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
        const int32_t x = static_cast<int16_t>(lParam & 0xFFFF);
        const int32_t y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
        bool handled = false;
        // The sign picks the direction: 0xFF88 reads as -120 and goes down. A zero delta reports
        // nothing.
        if (delta > 0) IO_MouseWheelUpEvent(mask, x, y, &handled);
        if (delta < 0) IO_MouseWheelDownEvent(mask, x, y, &handled);
        break;
    }
    case THREAD_MESSAGE_DEVICECHANGE:
        Joystick_PollConnected();
        XInput_RefreshPads();
        if (!Input_DirectInputDisabled()) DirectInput_EnumerateDevices();
        break;
    case THREAD_MESSAGE_SIZE_CHANGED: {
        // Raised before the tests below, so the resize event is pending even when no new size is
        // requested.
        g_WindowResizeEventPending = true;
        if (SharedRunnerBlock_Get()->fullscreenWanted != 0 || (wParam & ~uint64_t{2}) != 0 ||
            g_DisplayReset.countdown != 0 || g_GraphicsDevice.resizing)
            break;
        int32_t width = 0;
        int32_t height = 0;
        ClientSize(&width, &height);
        // One empty side discards both: 0 by 600 is requested as -1 by -1.
        if (width == 0 || height == 0) width = height = -1;
        RequestSize(width, height);
        break;
    }
    case THREAD_MESSAGE_SIZING_ENDED: {
        g_WindowResizeEventPending = true;
        int32_t width = 0;
        int32_t height = 0;
        ClientSize(&width, &height);
        // Each side is clamped alone, so 0 by 600 becomes 1 by 600. Fullscreen and a running
        // countdown do not hold this request back.
        RequestSize(width > 1 ? width : 1, height > 1 ? height : 1);
        break;
    }
    default: break;
    }
}
