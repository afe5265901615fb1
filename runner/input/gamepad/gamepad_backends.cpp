// Start-up, the step's poll, device changes and shut-down of both back ends.
#include "runner/input/gamepad/gamepad_backends.h"

#include "platform/gamepad/pad_system.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/input/gamepad/gamepad_database.h"
#include "runner/input/gamepad/gamepad_slots.h"
#include "runner/input/input_devices.h"
#include "runner/input/io_devices.h"
#include "runner/input/io_state.h"

namespace {

// Set once the warning has been printed; Gamepad_Reset clears it, Gamepad_Shutdown does not.
bool s_gamepadWarned = false;

}  // namespace

// Asking has a side effect: it tries to start the pad system.
bool Gamepad_IsSupported() { return PadSystem_Start(); }

void Gamepad_WarnUnsupported()
{
    if (s_gamepadWarned || Gamepad_IsSupported()) return;
    s_gamepadWarned = true;
    g_OutputConsole->Output("!!!!! %s not found. Gamepad support disabled", "SDL2 game controller support");
}

void Gamepad_Init(int32_t rawSlots)
{
    // The slots are counted before any device is given one. Controllers come first, so raw devices
    // begin at index kGamepadControllerSlots and take rawSlots places.
    Gamepad_SetCount(rawSlots + kGamepadControllerSlots);
    XInput_CreateDevices();
    if (!g_RunnerOptions.noDirectInput) DInput_AssignSlots(kGamepadControllerSlots, rawSlots);
    XInput_Rescan();
}

// Goes further than Gamepad_Shutdown: it also resets the mapping database, stops the pad system
// and lets the warning print again.
void Gamepad_Reset()
{
    XInput_Shutdown();
    DInput_Shutdown();
    Joystick_Reset();
    Gamepad_ClearSlots();
    GamepadDatabase_Reset();
    PadSystem_Stop();
    s_gamepadWarned = false;
}

void Gamepad_CreateSlots() { DInput_CreateDevices(); }
void DirectInput_Init() { DInput_Init(); }
void XInput_RefreshPads() { XInput_Rescan(); }

void DirectInput_EnumerateDevices()
{
    if (!g_RunnerOptions.noDirectInput) DInput_Rescan();
}

bool Input_DirectInputDisabled() { return g_RunnerOptions.noDirectInput; }

void Gamepad_Update()
{
    // Polling does not start the pad system; until something else has, the step does nothing here.
    if (!PadSystem_Running()) return;
    // Runs before the polls so that they see this step's state.
    PadSystem_Update();
    if (!g_RunnerOptions.noDirectInput) DInput_Poll();
    XInput_Poll();
}

void Gamepad_Shutdown()
{
    // Every device goes, the count to 0; the mappings stay for a run
    // started again in this process.
    XInput_Shutdown();
    DInput_Shutdown();
    Joystick_Reset();
    if (Gamepad_GetCount() != 0) Gamepad_SetCount(0);
}

void IO_ResetGamepads() { Gamepad_PostDiscoveredAll(); }
