// Replaced by W2.11's pause events and a later wave's gamepads: until then
// the pause event is only counted, the gamepad back ends' device scans do
// nothing and DirectInput is never switched off.
#include "runner/input/io_devices.h"
#include "runner/input/io_window_events.h"

namespace {
int32_t s_pauseRegistrations = 0;
}  // namespace

void PauseEvent_Register() { ++s_pauseRegistrations; }
int32_t PauseEvent_RegisteredCount() { return s_pauseRegistrations; }
void Gamepad_CreateSlots() {}
void DirectInput_Init() {}
void Joystick_PollConnected() {}
void XInput_RefreshPads() {}
void DirectInput_EnumerateDevices() {}
bool Input_DirectInputDisabled() { return false; }
