// Replaced by a later wave's gamepads, virtual keys, gestures and debug
// overlay and the zrc recording buffer (it needs W2.04's buffers and W2.05's
// save area): until then there are no gamepads, virtual keys, recordings or
// gestures, and the overlay never holds the keyboard or the mouse.
#include "runner/input/io_pending_services.h"

void Gamepad_PollAll() {}
void Gamepad_Shutdown() {}
void VirtualKeys_Update(const PointerRecord* /*records*/, int32_t /*count*/) {}
void InputRecorder_Step() {}
void Gesture_Update() {}
bool DebugOverlay_WantsKeyboard() { return false; }
bool DebugOverlay_WantsMouse() { return false; }
