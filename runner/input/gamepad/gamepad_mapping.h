// Mapping strings: for one kind of raw pad, which raw button, axis or hat
// plays each role of a standard pad. One line reads
//   GUID,name,key:value,key:value,...
// with values bN (button), aN (axis), +aN / -aN (an axis half), aN~ (an
// inverted axis) and hN.M (hat N, bits M: 1 up, 2 right, 4 down, 8 left).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GamepadDevice;

// Elements of a standard pad, by number; the keys match without regard to case.
enum GamepadElement : int32_t {
    GAMEPAD_ELEMENT_A = 0,
    GAMEPAD_ELEMENT_B,
    GAMEPAD_ELEMENT_X,
    GAMEPAD_ELEMENT_Y,
    GAMEPAD_ELEMENT_LEFT_SHOULDER,
    GAMEPAD_ELEMENT_RIGHT_SHOULDER,
    GAMEPAD_ELEMENT_LEFT_TRIGGER,
    GAMEPAD_ELEMENT_RIGHT_TRIGGER,
    GAMEPAD_ELEMENT_GUIDE,
    GAMEPAD_ELEMENT_START,
    GAMEPAD_ELEMENT_LEFT_STICK,
    GAMEPAD_ELEMENT_RIGHT_STICK,
    GAMEPAD_ELEMENT_DPAD_UP,
    GAMEPAD_ELEMENT_DPAD_DOWN,
    GAMEPAD_ELEMENT_DPAD_LEFT,
    GAMEPAD_ELEMENT_DPAD_RIGHT,
    GAMEPAD_ELEMENT_LEFT_X,  // then +leftx, -leftx; each stick axis is followed by its two halves
    GAMEPAD_ELEMENT_LEFT_Y = 19,
    GAMEPAD_ELEMENT_RIGHT_X = 22,
    GAMEPAD_ELEMENT_RIGHT_Y = 25,
    GAMEPAD_ELEMENT_BACK = 28,
    GAMEPAD_ELEMENT_COUNT = 29,
};

enum GamepadEntryType : int32_t {
    GAMEPAD_ENTRY_NONE = 0,
    GAMEPAD_ENTRY_AXIS = 1,
    GAMEPAD_ENTRY_BUTTON = 2,
    GAMEPAD_ENTRY_HAT = 3,
};

enum GamepadEntryFlags : uint32_t {
    GAMEPAD_ENTRY_POSITIVE_HALF = 1,
    GAMEPAD_ENTRY_NEGATIVE_HALF = 2,
    GAMEPAD_ENTRY_INVERTED = 4,
};

struct GamepadMappingEntry {
    int32_t type = GAMEPAD_ENTRY_NONE;
    int32_t index = -1;
    int32_t hatMask = -1;
    uint32_t flags = 0;
};

// Platform numbers a mapping names.
enum GamepadPlatform : int32_t {
    GAMEPAD_PLATFORM_WINDOWS = 0,
    GAMEPAD_PLATFORM_MAC = 1,
    GAMEPAD_PLATFORM_ANDROID = 4,
    GAMEPAD_PLATFORM_LINUX = 6,
};
// The platform this runner looks mappings up for: rows without a platform
// field count as its own.
constexpr int32_t kGamepadRunningPlatform = GAMEPAD_PLATFORM_LINUX;

struct GamepadMapping {
    GamepadMapping* next = nullptr;  // the next older mapping of the database
    std::string guid;
    std::string name;
    int32_t platform = kGamepadRunningPlatform;
    bool inDatabase = false;  // held by the database; a device never frees it
    GamepadMappingEntry entries[GAMEPAD_ELEMENT_COUNT];
};

// The element a key names, or -1.
int32_t Gamepad_ElementForKey(const char* key, size_t length);
// A new mapping (the caller owns it), or null when the text has no GUID and
// name fields. Bad values are written to the console output and skipped.
GamepadMapping* Gamepad_ParseMappingString(const char* text);
// The mapping written back as a mapping string.
std::string GamepadMapping_ToString(const GamepadMapping& mapping);

// The value of one standard element from a pad's raw values: -1 to 1 for the
// stick axes, -1 to 0 for their negative halves, 0 to 1 for the rest.
float getMappedPadValueForMappingInput(const GamepadMapping& mapping, int32_t element, const float* axes,
                                       int32_t axisCount, const float* buttons, int32_t buttonCount,
                                       const int32_t* hats, int32_t hatCount);
// Clears the flags, then sets flag i for every axis (or button) entry with
// index i below the size.
void GamepadMapping_MarkUsedAxes(const GamepadMapping& mapping, uint8_t* flags, int32_t size);
void GamepadMapping_MarkUsedButtons(const GamepadMapping& mapping, uint8_t* flags, int32_t size);

// The raw values of one pad for a step.
struct RawPadValues {
    const float* axes;
    int32_t axisCount;
    const float* buttons;
    int32_t buttonCount;
    const int32_t* hats;
    int32_t hatCount;
};
// Room for the mapped arrays, kept from step to step so that a step
// allocates nothing once the sizes settle.
struct MappedPadScratch {
    std::vector<float> buttons;
    std::vector<float> axes;
    std::vector<uint8_t> used;
};
// The standard layout: 17 buttons (elements 0-15, then back) and 4 axes,
// each followed by the raw buttons and axes the mapping leaves unused; the
// device is resized to fit and updated. Its hats are left alone.
void DInput_UpdateMapped(GamepadDevice* device, const GamepadMapping& mapping, const RawPadValues& raw,
                         MappedPadScratch* scratch);
