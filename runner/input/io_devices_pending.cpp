// Replaced by the later work on gamepads: until then the gamepad back ends'
// device scans do nothing and DirectInput is never switched off.
#include "runner/input/io_devices.h"
#include "runner/input/io_window_events.h"

void Gamepad_CreateSlots() {}
void DirectInput_Init() {}
void Joystick_PollConnected() {}
void XInput_RefreshPads() {}
void DirectInput_EnumerateDevices() {}
bool Input_DirectInputDisabled() { return false; }
