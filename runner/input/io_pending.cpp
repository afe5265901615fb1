// Stands in for the areas the input layer calls before they are built: no
// gamepads, virtual keys, zrc recordings or gestures; the debug overlay
// never holds the keyboard or the mouse; the cursor is not warped; room and
// GUI coordinates are the window's own.
#include "runner/input/io_pending_services.h"

void Gamepad_PollAll() {}
void Gamepad_Shutdown() {}
void VirtualKeys_Update(const PointerRecord* /*records*/, int32_t /*count*/) {}
void InputRecorder_Step() {}
void Gesture_Update() {}
bool DebugOverlay_WantsKeyboard() { return false; }
bool DebugOverlay_WantsMouse() { return false; }
void Input_WarpMouseToWindowCentre() {}

void Window_MouseToRoom(int32_t x, int32_t y, float* roomX, float* roomY)
{
    *roomX = static_cast<float>(x);
    *roomY = static_cast<float>(y);
}

const float* Gui_GetWindowToGuiMatrix()
{
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return kIdentity;
}
