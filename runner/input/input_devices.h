// The input devices and recorders the frame's input update drives: the
// gamepads (runner/input/gamepad), the virtual keys (virtual_keys.h), the zrc
// recording buffer (input_recorder.h) and gesture recognition (gestures.h).
#pragma once

#include <cstdint>

// The frame's gamepad poll and the gamepad back ends' shut-down.
void Gamepad_Update();
void Gamepad_Shutdown();
// The recording buffer of the zrc built-ins: records or plays back a frame.
void InputRecorder_Step();
// Gesture recognition, once per step before the mouse events.
void Gesture_Update();
