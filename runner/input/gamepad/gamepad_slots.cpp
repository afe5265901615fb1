/*
 * Keeps the table of gamepad slots and translates gamepad constants into the device codes each
 * kind of slot expects. Gamepad_SetCount must size the table before Gamepad_SetDevice can fill it,
 * since a slot outside it is ignored. The slots merely point at devices: nothing here creates or
 * frees one, so a device must be taken out of its slot before it is destroyed.
 */
#include "runner/input/gamepad/gamepad_slots.h"

#include <vector>

#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/input/gamepad/gamepad_device.h"

namespace {

std::vector<GamepadDevice*> s_gamepadSlots;

constexpr int32_t kGamepadSystemEvent = 75;
constexpr int32_t kGamepadFirstConstant = GAMEPAD_FACE1;
constexpr int32_t kGamepadConstantCount = GAMEPAD_AXIS_RV - GAMEPAD_FACE1 + 1;

// Per constant: the device code in a controller slot, then in a raw slot;
// buttons and axes read the one table. A controller's vertical sticks read
// inverted, so that up is negative as on a raw pad.
constexpr int32_t kGamepadConstantCodes[kGamepadConstantCount][2] = {
    {12, 0}, {13, 1}, {14, 2}, {15, 3}, {8, 4},  {9, 5},  {10, 6}, {11, 7},     {5, 8}, {4, 9},
    {6, 10}, {7, 11}, {0, 12}, {1, 13}, {2, 14}, {3, 15}, {0, 0},  {0x8001, 1}, {2, 2}, {0x8003, 3},
};

// Codes below 32768 pass through as they are. A code must be mapped just once: the table's 0x8001
// is 32769 and would be looked up as a constant again.
int32_t MapGamepadInput(int32_t slot, int32_t code)
{
    if (code < 32768) return code;
    const int32_t row = code - kGamepadFirstConstant;
    const bool controller = slot < kGamepadControllerSlots;
    // An unknown constant becomes 0 in a controller slot but is returned unchanged in a raw slot.
    if (row < 0 || row >= kGamepadConstantCount) return controller ? 0 : code;
    return kGamepadConstantCodes[row][controller ? 0 : 1];
}

}  // namespace

int32_t Gamepad_GetCount() { return static_cast<int32_t>(s_gamepadSlots.size()); }

GamepadDevice* Gamepad_GetDevice(int32_t slot)
{
    return slot >= 0 && slot < Gamepad_GetCount() ? s_gamepadSlots[static_cast<size_t>(slot)] : nullptr;
}

void Gamepad_SetDevice(int32_t slot, GamepadDevice* device)
{
    if (slot >= 0 && slot < Gamepad_GetCount()) s_gamepadSlots[static_cast<size_t>(slot)] = device;
}

// Growing adds empty slots and shrinking drops the last ones; the slots that remain keep their
// devices.
void Gamepad_SetCount(int32_t count)
{
    g_OutputConsole->Output("Attempting to set gamepadcount to %d\n", count);
    if (count < 0 || count == Gamepad_GetCount()) return;
    s_gamepadSlots.resize(static_cast<size_t>(count), nullptr);
}

void Gamepad_ClearSlots() { s_gamepadSlots.clear(); }

// A null device finds the first empty slot.
int32_t Gamepad_SlotOf(const GamepadDevice* device)
{
    for (size_t slot = 0; slot < s_gamepadSlots.size(); ++slot)
        if (s_gamepadSlots[slot] == device) return static_cast<int32_t>(slot);
    return -1;
}

void Gamepad_PostConnectionEvent(bool connected, int32_t slot)
{
    const int32_t map = DsMap_CreateFromPairs(2, "event_type", 0.0, connected ? "gamepad discovered" : "gamepad lost",
                                              "pad_index", static_cast<double>(slot), nullptr);
    AsyncEvent_Post(map, kGamepadSystemEvent);
}

// Goes in slot order; empty slots and pads that are not connected post nothing.
void Gamepad_PostDiscoveredAll()
{
    for (size_t slot = 0; slot < s_gamepadSlots.size(); ++slot)
        if (s_gamepadSlots[slot] != nullptr && s_gamepadSlots[slot]->IsConnected())
            Gamepad_PostConnectionEvent(true, static_cast<int32_t>(slot));
}

int32_t Gamepad_MapButtonInput(int32_t slot, int32_t code) { return MapGamepadInput(slot, code); }
int32_t Gamepad_MapAxisInput(int32_t slot, int32_t code) { return MapGamepadInput(slot, code); }
