/*
 * Holds the rollback session's shared variables: the flags and the guard's counter and text are
 * plain globals, while the two frame numbers are private and reached through setters and getters,
 * reading -1 until first set.
 */
#include "runner/rollback/rollback_state.h"

bool g_RollbackActive = false;
bool g_RollbackGameRunning = false;
int32_t g_ManagedGuardCount = 0;
const char* g_ManagedGuardText = "No error";

namespace {

int64_t s_currentFrame = -1;
int64_t s_confirmedFrame = -1;

}  // namespace

void Run_SetRollbackActive(bool active) { g_RollbackActive = active; }
bool Run_IsRollbackActive() { return g_RollbackActive; }
void Run_SetCurrentFrame(int64_t frame) { s_currentFrame = frame; }
int64_t Run_GetPredictedFrame() { return s_currentFrame; }
int64_t Run_GetCurrentFrame() { return Run_GetPredictedFrame(); }
void Run_SetConfirmedFrame(int64_t frame) { s_confirmedFrame = frame; }
int64_t Run_GetConfirmedFrame() { return s_confirmedFrame; }
