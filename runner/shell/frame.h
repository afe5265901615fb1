// A frame: input, the update phases, drawing, background scrolling and a
// collector step; then, once the frame is presented, the pending room code.
#pragma once

#include <cstdint>

#include "runner/core/frame_timing.h"
#include "runner/rollback/rollback_state.h"

// When set (a game option), frames do nothing while the game window is inactive.
extern bool g_PauseWhenInactive;

// One frame.
void Run_Frame();
// Acts on the pending room code: ROOM_CODE_END and ROOM_CODE_STOP end the game
// (true), ROOM_CODE_RESTART restarts it, ROOM_CODE_LOAD loads the pending
// saved game, 0 and up switch rooms.
bool Run_CheckNewRoom();

// Run_GetFrameDelta and Run_GetDeltaTime: runner/core/frame_timing.h.
// The update of one frame: previous positions, then every phase of
// instance/step_phases.h in order (runner/shell/step_phases_update.cpp).
void Run_Update();
// The next frame's delta is measured from now.
void Run_ResetFrameDelta(int64_t now);

// --- the frame in pieces, for a rollback session that runs frames itself ----------

// Frame delta, and every render state re-applied.
void Run_FrameStartStates();
// The input step and the pause-event step.
void Run_FrameInput();
// Drawing and background scrolling; nothing while a room change is pending.
void Run_FrameDrawAndScroll();
// The collector's step; nothing while a room change is pending.
void Run_FrameCollect();

// A routine that runs the frame instead of Run_Frame; it gets its own byte flag.
using FrameOverride = void (*)(uint8_t* flag);
void Run_SetFrameOverride(FrameOverride routine);
uint8_t* Run_GetFrameOverrideFlag();
// The session's state: Run_SetRollbackActive, Run_SetCurrentFrame and the
// others in runner/rollback/rollback_state.h.
