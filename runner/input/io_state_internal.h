// The input sets themselves, shared by the input layer's files: the
// handlers, the per-step hand-over, the events and the recorded stream.
#pragma once

#include <cstdint>

#include "runner/input/io_state.h"

struct InputDevice {
    int32_t button;      // mouse_button: the last button that went down, 0 after any went up
    int32_t lastButton;  // mouse_lastbutton
    uint8_t down[IO_BUTTON_COUNT];
    uint8_t pressed[IO_BUTTON_COUNT];
    uint8_t released[IO_BUTTON_COUNT];
    uint8_t wheelUp;
    uint8_t wheelDown;
    int32_t rawX, rawY;  // window client coordinates
};

struct InputKeys {
    uint8_t down[IO_KEY_COUNT];
    uint8_t pressed[IO_KEY_COUNT];
    uint8_t released[IO_KEY_COUNT];
    int32_t lastKey;
    int32_t currentKey;               // held most recently, 0 when none
    int32_t lastChar;                 // a code point
    uint32_t text[IO_TEXT_CAPACITY];  // UTF-32, zero-terminated
};

// What game code reads during a step.
struct InputCurrentSet {
    InputKeys keys;
    uint8_t anyPressed, anyReleased, anyHeld;  // set only by a played-back stream
    InputDevice devices[IO_DEVICE_COUNT];
    int32_t windowMouseX, windowMouseY;
    int32_t cursorX, cursorY;  // screen coordinates
    int32_t deltaX, deltaY;
    int32_t previousX, previousY;
    bool mouseLocked;
    int32_t lockDelay;
};

// What the window's handlers collect between steps; the mouse only for device 0.
struct InputPendingSet {
    InputKeys keys;
    int32_t previousCurrentKey;
    InputDevice mouse;
    int32_t mouseX, mouseY;
};

struct InputState {
    InputCurrentSet current;
    InputPendingSet pending;
    // The current and the pending text share one length.
    int32_t textLength;
    uint32_t keyMap[IO_KEY_COUNT];
    // Bit 0: the contact of that pointer record is down; and the previous step's values.
    uint32_t touch[IO_DEVICE_COUNT];
    uint32_t previousTouch[IO_DEVICE_COUNT];
    // State set before the first step survives it.
    bool firstStep;
    // A UTF-16 high surrogate waiting for its low half.
    uint32_t highSurrogate;
};

extern InputState g_InputState;

inline bool InputButtonInRange(int32_t button) { return button >= 1 && button <= IO_BUTTON_COUNT; }
inline bool InputDeviceInRange(int32_t device) { return device >= 0 && device < IO_DEVICE_COUNT; }
inline bool InputKeyInRange(int32_t key) { return key >= 0 && key < IO_KEY_COUNT; }

// The pointer records 0 to 9 merged into the devices (IO_CopyInputState's step 7).
void Input_MergePointers();
// Counts the text's code points up to its terminator, which it forces at the last slot.
int32_t Input_TextLength(uint32_t* text);

// The -record and -playback stream: opened at start-up, closed at shut-down.
// False when a playback file was asked for and cannot be played.
bool InputStream_Open();
void InputStream_Close();
bool InputStream_Playing();
// Reads this frame into the current set; false at the end of the file.
bool InputStream_ReadFrame();
void InputStream_WriteFrame();
