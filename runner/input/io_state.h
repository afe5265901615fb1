// The keyboard and mouse state that game code sees during a step (the
// current set) and that the window's handlers collect between steps (the
// pending set). IO_Update hands the pending set over once per step, so
// pressed and released last exactly one step. Key codes are virtual-key
// codes 0 to 255; buttons 1 left, 2 right, 3 middle, 4 and 5; devices 0 (the
// system mouse and the first touch) to 9.
#pragma once

#include <cstdint>

constexpr int32_t IO_KEY_COUNT = 256;
constexpr int32_t IO_BUTTON_COUNT = 5;
constexpr int32_t IO_DEVICE_COUNT = 10;
// Code points of keyboard_string, the terminator included.
constexpr int32_t IO_TEXT_CAPACITY = 1025;

// Start-up (clears everything, identity key map, opens the -record or
// -playback file; false when the playback file cannot be played), the
// frame's input step and shut-down.
bool IO_Init();
void IO_Update();
void IO_CopyInputState();
void IO_Shutdown();

// Current flags; 0 for keys above 255.
bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
// The press, release and held flags that only a played-back stream sets.
bool IO_AnyKeyPressedFlag();
bool IO_AnyKeyReleasedFlag();
bool IO_AnyKeyHeldFlag();

// Current flags of a device's button; 0 unless 1 <= button <= 5 and 0 <= device <= 9.
bool IO_MouseButtonDown(int32_t button, int32_t device);
bool IO_MouseButtonPressed(int32_t button, int32_t device);
bool IO_MouseButtonReleased(int32_t button, int32_t device);
bool IO_MouseWheelUp(int32_t device);
bool IO_MouseWheelDown(int32_t device);

// The key map: every key event passes through it; a code above 255 drops the event.
uint32_t IO_MapKey(uint32_t key);
void IO_SetKeyMap(uint32_t key, uint32_t mapped);
void IO_ResetKeyMap();

void IO_ClearKey(int32_t key);
void IO_ClearMouseButton(int32_t button, int32_t device);
// IO_ClearMouseDevice(device) and IO_ClearKeyboardAll() are the window's
// clears (runner/input/io_window_handlers.h); IO_Clear also empties the text.
void IO_Clear();

// The system mouse in window client coordinates, and a device's raw position.
int32_t IO_GetWindowMouseX();
int32_t IO_GetWindowMouseY();
int32_t Input_GetRawMouseX(int32_t device);
int32_t Input_GetRawMouseY(int32_t device);
// A window point in GUI coordinates, unrounded.
void Input_WindowToGui(float x, float y, float* guiX, float* guiY);
// The movement of the system mouse since the previous step.
int32_t IO_GetMouseDeltaX();
int32_t IO_GetMouseDeltaY();
// Locks the mouse to the window's centre (reporting deltas) after a settling delay.
void IO_SetMouseLocked(bool locked);

struct PointerRecord;
// The input layer's copy of the pointer records the window fills, taken
// once per pass of the main loop before the tick.
void IO_CopyPointerRecords(const PointerRecord* records, int32_t count);
void IO_ShutdownGestures();
void IO_ResetGamepads();
void VirtualKey_DrawAll();
// The mouse of a device in room coordinates.
int32_t Window_GetDeviceMouseX(int32_t device);
int32_t Window_GetDeviceMouseY(int32_t device);
// The mouse_button, mouse_lastbutton, keyboard_key, keyboard_lastkey,
// keyboard_lastchar and keyboard_string values.
int32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t value, int32_t device);
int32_t IO_GetMouseLastButton(int32_t device);
void IO_SetMouseLastButton(int32_t value, int32_t device);
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
// A code point.
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t codePoint);
// UTF-8; the setter keeps at most 1024 characters, null empties it.
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* text);
