// The window's handlers: each translated event handled as the window has
// always handled the message it stands for.
#include <initializer_list>

#include "platform/window/game_window.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_events.h"
#include "runner/audio/audio.h"
#include "runner/core/console.h"
#include "runner/dialog/dialog.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/input/io_window_handlers.h"
#include "runner/window/window.h"
#include "runner/window/window_routines.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_shared_block.h"

namespace {

constexpr uint32_t kStateDown = 0x80000003u;
constexpr uint32_t kStateMoved = 0x80000002u;
constexpr uint32_t kNoPointer = 0xFFFFFFFFu;

int64_t PackPoint(int32_t x, int32_t y)
{
    return static_cast<int64_t>(static_cast<uint16_t>(x)) | (static_cast<int64_t>(static_cast<uint16_t>(y)) << 16);
}

bool FullscreenSwitching()
{
    return g_WindowHooks.fullscreenSwitching == nullptr || g_WindowHooks.fullscreenSwitching();
}

void CloseWindow()
{
    g_OutputConsole->Output("###game_end###254\n");
    Runner_PostQuit();
}

// Control and Alt reach the input layer twice: as themselves, then as their
// left or right key. Shift is never split.
void ForwardKey(const WindowEvent& event, bool down)
{
    int32_t sided = 0;
    if (event.key == VK_MENU) sided = event.extended ? VK_RMENU : VK_LMENU;
    if (event.key == VK_CONTROL) sided = event.extended ? VK_RCONTROL : VK_LCONTROL;
    for (int32_t key : {event.key, sided}) {
        if (key == 0) continue;
        if (down)
            IO_KeyDownEvent(key, event.modifiers, event.repeat);
        else
            IO_KeyUpEvent(key, event.modifiers);
    }
}

void KeyDown(const WindowEvent& event)
{
    const bool alt = (event.modifiers & MODIFIER_ALT) != 0;
    // Alt+F4 is the system's: it closes the window, the input layer never sees it.
    if (alt && event.key == VK_F4) {
        if (!event.repeat) CloseWindow();
        return;
    }
    ForwardKey(event, true);
    if (alt && event.key == VK_RETURN && !event.repeat && FullscreenSwitching())
        Window_SetFullscreen(SharedRunnerBlock_Get()->fullscreenWanted == 0);
}

void MouseButton(const WindowEvent& event, bool down)
{
    // A wallpaper's buttons come from the desktop mouse: nothing to capture.
    if (Window_IsWallpaper()) {
    } else if (down) {
        if (++g_Window.captureCount == 1 && g_WindowHandle != nullptr) GameWindow_CaptureMouse(g_WindowHandle, true);
    } else if (g_Window.captureCount > 0) {
        if (--g_Window.captureCount == 0 && g_WindowHandle != nullptr) GameWindow_CaptureMouse(g_WindowHandle, false);
    }
    // As the packed message has them: x unsigned, y signed, 16 bits each.
    const int32_t x = static_cast<uint16_t>(event.x);
    const int32_t y = static_cast<int16_t>(event.y);
    if (down)
        IO_MouseDownEvent(event.button, x, y);
    else
        IO_MouseUpEvent(event.button, x, y);
}

int64_t Wheel(const WindowEvent& event)
{
    if (event.wheel == 0) return 1;
    uint64_t wParam = static_cast<uint64_t>(static_cast<uint16_t>(event.wheel)) << 16;
    if ((event.buttonsHeld & HELD_LEFT) != 0) wParam |= 0x0001;
    if ((event.buttonsHeld & HELD_RIGHT) != 0) wParam |= 0x0002;
    if ((event.modifiers & MODIFIER_CONTROL) != 0) wParam |= 0x0008;
    if ((event.buttonsHeld & HELD_MIDDLE) != 0) wParam |= 0x0010;
    Runner_HandleThreadMessage(THREAD_MESSAGE_MOUSEWHEEL, wParam, PackPoint(event.screenX, event.screenY));
    return 0;
}

void FocusGained()
{
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    Runner_HandleThreadMessage(THREAD_MESSAGE_ACTIVATEAPP, 1, 0);
    block->windowActive = 1;
    Runner_HandleThreadMessage(THREAD_MESSAGE_ACTIVATE, 1, 0);
    if (block->borderlessFullscreen == 0 && block->fullscreenWanted != 0) {
        if (g_WindowHandle != nullptr) GameWindow_Restore(g_WindowHandle);
        if (block->fullscreenActive == 0) {
            g_OutputConsole->Output("Trying to reset display as we're not in fullscreen\n");
            g_DisplayReset.countdown = 10;
        }
    }
}

void FocusLost(const WindowEvent& event)
{
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    // The other window's handle: none when another program took the
    // activation; one of ours (a message box) stands as a non-null handle.
    Runner_HandleThreadMessage(THREAD_MESSAGE_ACTIVATE, 0, event.toOwnWindow ? 1 : 0);
    if (block->borderlessFullscreen == 0 && block->fullscreenWanted != 0 && g_WindowHandle != nullptr)
        GameWindow_Minimise(g_WindowHandle);
    Runner_HandleThreadMessage(THREAD_MESSAGE_ACTIVATEAPP, 0, 0);
    block->windowActive = 0;
    // The records are freed; the devices' touch flags are left as they are,
    // so a contact that was down stays down until a later contact at its
    // index goes up.
    for (PointerRecord& record : g_PointerRecords) {
        if ((record.state & 2) == 0) continue;
        record.state = 0;
        record.pointerId = kNoPointer;
    }
}

PointerRecord* FindPointer(uint32_t id)
{
    for (PointerRecord& record : g_PointerRecords)
        if (static_cast<int32_t>(record.state) < 0 && record.pointerId == id) return &record;
    return nullptr;
}

void Pointer(const WindowEvent& event)
{
    const auto id = static_cast<uint32_t>(event.pointerId & 0xFFFF);
    PointerRecord* record = nullptr;
    if (event.kind == WindowEventKind::PointerDown) {
        for (PointerRecord& candidate : g_PointerRecords)
            if (static_cast<int32_t>(candidate.state) >= 0) {
                record = &candidate;
                break;
            }
    } else {
        record = FindPointer(id);
    }
    if (record == nullptr) return;
    const int32_t index = static_cast<int32_t>(record - g_PointerRecords);
    const bool up = event.kind == WindowEventKind::PointerUp;
    record->x = event.x;
    record->y = event.y;
    record->pointerId = up ? kNoPointer : id;
    record->state = up ? 0 : (event.kind == WindowEventKind::PointerDown ? kStateDown : kStateMoved);
    if (index < 10) IO_SetDevicePointer(index, event.x, event.y, !up);
}

bool WallpaperDropsOwnMouse(const WindowEvent& event)
{
    if (event.windowId == 0 || !Window_IsWallpaper()) return false;
    switch (event.kind) {
    case WindowEventKind::MouseMove:
    case WindowEventKind::MouseDown:
    case WindowEventKind::MouseUp:
    case WindowEventKind::MouseWheel: return true;
    default: return false;
    }
}

}  // namespace

int64_t Window_Proc(const WindowEvent& event)
{
    // An asynchronous dialog on screen has the keyboard, and the mouse over it.
    if (Dialog_OfferEvent(event)) return 0;
    // A wallpaper's mouse is the desktop's, looked at once hooked (events of
    // no window): what its own window gets would come twice, the wheel too,
    // which the desktop mouse never brings.
    if (WallpaperDropsOwnMouse(event)) return 0;
    switch (event.kind) {
    case WindowEventKind::Quit: break;
    case WindowEventKind::Close: CloseWindow(); break;
    case WindowEventKind::SizeChanged:
        if (g_Window.ignoreNextSize)
            g_Window.ignoreNextSize = false;
        else if (!g_Window.sizing)
            Runner_HandleThreadMessage(THREAD_MESSAGE_SIZE_CHANGED, 0, 0);
        break;
    // The user's resize is over when the desktop reports it: that is the end
    // of a drag.
    case WindowEventKind::Resized:
        g_Window.sizing = false;
        // Limits set since the window was last sized hold from this sizing on.
        if (g_WindowHandle != nullptr) GameWindow_HoldSizeLimits(g_WindowHandle);
        Runner_HandleThreadMessage(THREAD_MESSAGE_SIZING_ENDED, 0, 0);
        break;
    case WindowEventKind::FocusGained: FocusGained(); break;
    case WindowEventKind::FocusLost: FocusLost(event); break;
    case WindowEventKind::KeyDown: KeyDown(event); break;
    case WindowEventKind::KeyUp: ForwardKey(event, false); break;
    case WindowEventKind::Character: Runner_HandleThreadMessage(THREAD_MESSAGE_CHAR, event.character, 0); break;
    case WindowEventKind::MouseMove:
        Runner_HandleThreadMessage(THREAD_MESSAGE_MOUSEMOVE, 0, PackPoint(event.x, event.y));
        break;
    case WindowEventKind::MouseDown: MouseButton(event, true); break;
    case WindowEventKind::MouseUp: MouseButton(event, false); break;
    case WindowEventKind::MouseWheel: return Wheel(event);
    case WindowEventKind::DeviceChange: Runner_HandleThreadMessage(THREAD_MESSAGE_DEVICECHANGE, 0, 0); break;
    case WindowEventKind::AudioDeviceChange: Audio_OutputDeviceChanged(); break;
    case WindowEventKind::PointerDown:
    case WindowEventKind::PointerMove:
    case WindowEventKind::PointerUp: Pointer(event); break;
    }
    return 0;
}
