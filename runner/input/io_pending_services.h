// Replaced in part by a later wave's gamepads, virtual keys, zrc recorder,
// gestures and debug overlay (io_pending.cpp stands in for them until then):
// what the input layer uses of other areas, the views and the GUI size too.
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
// The debug overlay holds the keyboard or the mouse.
bool DebugOverlay_WantsKeyboard();
bool DebugOverlay_WantsMouse();
// Window client coordinates to room coordinates through the visible views;
// unchanged without a room (runner/room/view_regions.cpp).
void Window_MouseToRoom(int32_t x, int32_t y, float* roomX, float* roomY);
// The window-to-GUI transform: 4x4 floats, row vectors.
const float* Gui_GetWindowToGuiMatrix();
