// The pause event (pause_event.h) and the gamepad back ends' start-up and
// device scans (runner/input/gamepad): the devices are made as the window is,
// the pads found once it exists, and scanned again at each device change.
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
