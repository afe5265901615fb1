// The pause event (pause_event.h) and the gamepad back ends' device scans.
// Until the scans are built, io_devices_pending.cpp stands in.
#pragma once

#include <cstdint>

#include "runner/input/pause_event.h"

void Gamepad_CreateSlots();
void DirectInput_Init();
void Joystick_PollConnected();
void XInput_RefreshPads();
void DirectInput_EnumerateDevices();
// "-nodirectinput".
bool Input_DirectInputDisabled();
