// The two back ends that fill the slots, over the platform's pads: pads SDL
// knows as game controllers in slots 0-3, read in a fixed layout; other
// joysticks raw in the slots from 4, through the mapping database. The
// entry points the window and the main loop call are declared in
// io_devices.h and input_devices.h.
#pragma once

#include <cstdint>

// True while the platform's game controller support runs (started on first use).
bool Gamepad_IsSupported();
// Without it, writes the "not found" line once a run.
void Gamepad_WarnUnsupported();
// Sets the slot count to d + 4, makes the controller slots' devices, gives
// the raw pads their slots and checks which controllers are there.
void Gamepad_Init(int32_t rawSlots);
// Every device deleted, every pad closed, the database dropped, the
// platform's support stopped: as a fresh process has it.
void Gamepad_Reset();

// Controller slots 0-3.
void XInput_CreateDevices();
void XInput_Rescan();
void XInput_Poll();
void XInput_Shutdown();
bool XInput_HoldsInstance(int32_t instance);

// Raw slots from 4.
void DInput_CreateDevices();
void DInput_Init();
void DInput_AssignSlots(int32_t firstSlot, int32_t count);
void DInput_Poll();
void DInput_Rescan();
void DInput_Shutdown();

// Legacy joystick events: back to "not yet checked".
void Joystick_Reset();
