// Stands in for the areas the input layer calls before they are built: no
// gamepads, virtual keys, zrc recordings or gestures; the debug overlay
// never holds the keyboard or the mouse; the cursor is not warped.
#include "runner/input/io_pending_services.h"

void Gamepad_PollAll() {}
void Gamepad_Shutdown() {}
void VirtualKeys_Update(const PointerRecord* /*records*/, int32_t /*count*/) {}
void InputRecorder_Step() {}
void Gesture_Update() {}
bool DebugOverlay_WantsKeyboard() { return false; }
bool DebugOverlay_WantsMouse() { return false; }
void Input_WarpMouseToWindowCentre() {}
