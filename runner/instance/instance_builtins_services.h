// What the game-level built-ins use of subsystems built elsewhere: saved
// games (files and buffers), the game change and the system timer of the
// runner shell. Until each is built, instance_builtins_pending.cpp stands in.
#pragma once

#include <cstdint>

// Saving writes at once; loading is queued for the next frame.
void GameState_SaveFile(const char* fileName);
void GameState_LoadFile(const char* fileName);
void GameState_SaveBuffer(int64_t buffer);
void GameState_LoadBuffer(int64_t buffer);

// Frees the running game and starts another; an empty program is the running executable.
void GameChange_Launch(const char* program, const char* parameters, const char* workingDirectory);

// Undoes the previous timer-resolution request and asks for this one.
void Runner_SetSchedulerResolution(int32_t milliseconds);
// The resolution last asked for, -1 when none.
int32_t Runner_GetSchedulerResolution();
