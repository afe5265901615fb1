// The state of a rollback multiplayer session that the rest of the runner
// reads to guard managed instances.
#pragma once

#include <cstdint>

// Set while a rollback session runs.
extern bool g_RollbackActive;
// Set while the session's game runs (between creating or joining and leaving it).
extern bool g_RollbackGameRunning;
// Above 0 during the session's read-only phases: managed instances must not change.
extern int32_t g_ManagedGuardCount;
// Why the current read-only phase refuses changes; "No error" until the session says.
extern const char* g_ManagedGuardText;

// Whether a rollback session drives the frame (g_RollbackActive).
void Run_SetRollbackActive(bool active);
bool Run_IsRollbackActive();

// The predicted frame of the session and the last one all players confirmed; -1 outside a session.
void Run_SetCurrentFrame(int64_t frame);
// The current frame as Run_SetCurrentFrame left it.
int64_t Run_GetPredictedFrame();
// The frame a rollback session is at (predicted); a destroy frame.
int64_t Run_GetCurrentFrame();
void Run_SetConfirmedFrame(int64_t frame);
int64_t Run_GetConfirmedFrame();
