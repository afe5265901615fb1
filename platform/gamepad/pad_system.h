// Game controllers and joysticks over SDL2. A device SDL knows as a game
// controller is read in a fixed layout; any other joystick is read raw
// (axes, buttons, hats in the device's own order). The subsystem starts on
// first use, so runs that never touch a pad never pay for it.
#pragma once

#include <cstdint>
#include <string>

struct PadHandle;

// Starts SDL's game controller support once; true while it is running. A
// failed start is not retried until PadSystem_Stop.
bool PadSystem_Start();
void PadSystem_Stop();
bool PadSystem_Running();

// SDL's own mapping rows, in its order; false past the end.
bool PadSystem_MappingAt(int32_t index, std::string* row);

// Reads every open device's state; nothing while not running.
void PadSystem_Update();

// Attached devices by index (the order SDL lists them in).
int32_t PadSystem_DeviceCount();
// A number that names the attachment as long as it lasts; -1 for a bad index.
int32_t PadSystem_DeviceInstance(int32_t index);
bool PadSystem_DeviceIsController(int32_t index);

// The kind a device says it is.
enum class PadKind : uint8_t {
    Unknown,
    Gamepad,
    Wheel,
    ArcadeStick,
    FlightStick,
    DancePad,
    Guitar,
    DrumKit,
    ArcadePad,
    Throttle,
};

// Opens the device as a game controller or as a raw joystick; null when it
// cannot be opened. Opening a device twice is allowed (SDL counts the opens).
PadHandle* Pad_Open(int32_t deviceIndex, bool asController);
void Pad_Close(PadHandle* pad);
bool Pad_IsAttached(const PadHandle* pad);
int32_t Pad_Instance(const PadHandle* pad);
// The 16 identifying bytes SDL gives the device (bytes 2 and 3 hold a check
// of its name).
void Pad_GetGUID(const PadHandle* pad, uint8_t guid[16]);
const char* Pad_GetName(const PadHandle* pad);
PadKind Pad_GetKind(const PadHandle* pad);

// A game controller's state. Button bits: d-pad up, down, left, right (0-3),
// start 4, back 5, left and right stick presses 6 and 7, left and right
// shoulders 8 and 9, A, B, X, Y 12 to 15. Sticks run -32768 to 32767 with
// down and right positive; triggers 0 to 32767.
struct PadControllerState {
    uint16_t buttons = 0;
    int16_t leftTrigger = 0;
    int16_t rightTrigger = 0;
    int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
};
enum PadControllerButtonBits : uint16_t {
    PAD_BIT_DPAD_UP = 1u << 0,
    PAD_BIT_DPAD_DOWN = 1u << 1,
    PAD_BIT_DPAD_LEFT = 1u << 2,
    PAD_BIT_DPAD_RIGHT = 1u << 3,
    PAD_BIT_START = 1u << 4,
    PAD_BIT_BACK = 1u << 5,
    PAD_BIT_LEFT_STICK = 1u << 6,
    PAD_BIT_RIGHT_STICK = 1u << 7,
    PAD_BIT_LEFT_SHOULDER = 1u << 8,
    PAD_BIT_RIGHT_SHOULDER = 1u << 9,
    PAD_BIT_A = 1u << 12,
    PAD_BIT_B = 1u << 13,
    PAD_BIT_X = 1u << 14,
    PAD_BIT_Y = 1u << 15,
};
// False for a pad not opened as a controller or no longer attached.
bool Pad_ReadController(PadHandle* pad, PadControllerState* state);
// Motor strengths 0 to 65535; lasts until the next call. False when the
// device has no motors.
bool Pad_Rumble(PadHandle* pad, uint16_t low, uint16_t high);

// Raw counts and values (a controller is read through its joystick).
int32_t Pad_AxisCount(const PadHandle* pad);
int32_t Pad_ButtonCount(const PadHandle* pad);
int32_t Pad_HatCount(const PadHandle* pad);
// Axes -32768 to 32767; hats as bits 1 up, 2 right, 4 down, 8 left.
int16_t Pad_Axis(const PadHandle* pad, int32_t index);
bool Pad_Button(const PadHandle* pad, int32_t index);
uint8_t Pad_Hat(const PadHandle* pad, int32_t index);
