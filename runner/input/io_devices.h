// The pause event and the gamepad back ends' device scans. Until they are
// built, io_devices_pending.cpp stands in.
#pragma once

#include <cstdint>

void PauseEvent_Register();
// How often the stand-in was asked to register the pause event.
int32_t PauseEvent_RegisteredCount();
void Gamepad_CreateSlots();
void DirectInput_Init();
void Joystick_PollConnected();
void XInput_RefreshPads();
void DirectInput_EnumerateDevices();
// "-nodirectinput".
bool Input_DirectInputDisabled();
