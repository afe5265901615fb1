// The input devices and recorders the frame's input update drives: the
// gamepads (runner/input/gamepad), and the virtual keys, the zrc recording
// buffer and gesture recognition, still to be built (input_devices_null.cpp
// stands in: there are no virtual keys, recordings or gestures).
#pragma once

#include <cstdint>

struct PointerRecord;

// The frame's gamepad poll and the gamepad back ends' shut-down.
void Gamepad_PollAll();
void Gamepad_Shutdown();
// The virtual keys, updated from the main loop's copy of the pointer records.
void VirtualKeys_Update(const PointerRecord* records, int32_t count);
// The recording buffer of the zrc built-ins: records or plays back a frame.
void InputRecorder_Step();
// Gesture recognition, once per step before the mouse events.
void Gesture_Update();
