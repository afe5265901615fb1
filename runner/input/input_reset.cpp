/*
 * Builds the input state of a fresh process and brings a running one back to it, replacing the
 * shared state whole and then resetting the pause event, gamepads, virtual keys, recorder and
 * gestures in turn.
 */
#include "runner/input/input_reset.h"

#include "runner/input/gamepad/gamepad_backends.h"
#include "runner/input/gestures.h"
#include "runner/input/input_recorder.h"
#include "runner/input/io_state_internal.h"
#include "runner/input/pause_event.h"
#include "runner/input/virtual_keys.h"

InputState Input_FreshState()
{
    InputState state{};
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) state.keyMap[key] = static_cast<uint32_t>(key);
    state.firstStep = true;
    return state;
}

void Input_Reset()
{
    g_InputState = Input_FreshState();
    PauseEvent_Reset();
    Gamepad_Reset();
    VirtualKey_InitTable();
    InputRecorder_Reset();
    Gesture_ClearAll();
    g_GestureSettings = GestureSettings{};
    Gesture_SetClock(nullptr);
    Gesture_SetDpi(0.0f, 0.0f);
}
