// The slot table game code names pads by: slots 0-3 hold the game
// controllers, the slots from 4 the raw joysticks. The back ends own the
// devices; the table only points at them.
#pragma once

#include <cstdint>

class GamepadDevice;

constexpr int32_t kGamepadControllerSlots = 4;

int32_t Gamepad_GetCount();
// Null for a slot outside 0 to count - 1 or an empty one.
GamepadDevice* Gamepad_GetDevice(int32_t slot);
void Gamepad_SetDevice(int32_t slot, GamepadDevice* device);
// Logs the request; new slots are empty, dropped ones are not deleted.
void Gamepad_SetCount(int32_t count);
// No slots, without a word: the reset of a run.
void Gamepad_ClearSlots();
// The slot that holds the device, or -1.
int32_t Gamepad_SlotOf(const GamepadDevice* device);
// "gamepad discovered" for every connected slot, in order: a restarted game
// hears of the pads already present.
void Gamepad_PostDiscoveredAll();
// Posts a "gamepad discovered" or "gamepad lost" event for the slot.
void Gamepad_PostConnectionEvent(bool connected, int32_t slot);

// Standard constants (32769-32788) to device input codes for the slot;
// codes below 32768 pass through.
int32_t Gamepad_MapButtonInput(int32_t slot, int32_t code);
int32_t Gamepad_MapAxisInput(int32_t slot, int32_t code);

// Standard constants.
enum GamepadConstant : int32_t {
    GAMEPAD_FACE1 = 32769,
    GAMEPAD_FACE2,
    GAMEPAD_FACE3,
    GAMEPAD_FACE4,
    GAMEPAD_SHOULDER_L,
    GAMEPAD_SHOULDER_R,
    GAMEPAD_SHOULDER_LB,
    GAMEPAD_SHOULDER_RB,
    GAMEPAD_SELECT,
    GAMEPAD_START,
    GAMEPAD_STICK_L,
    GAMEPAD_STICK_R,
    GAMEPAD_PAD_U,
    GAMEPAD_PAD_D,
    GAMEPAD_PAD_L,
    GAMEPAD_PAD_R,
    GAMEPAD_AXIS_LH,
    GAMEPAD_AXIS_LV,
    GAMEPAD_AXIS_RH,
    GAMEPAD_AXIS_RV,
};
