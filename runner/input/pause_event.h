// The pause event: for one frame game code learns that the game window lost
// the activation to another application (os_is_paused).
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// The window's handler calls it when the activation went to a window of
// another process; the next PauseEvent_Update makes the frame a paused one.
void PauseEvent_Register();
// Once a frame from the input block: a registered pause becomes the paused
// frame, and a paused frame without a new registration ends it.
void PauseEvent_Update();
// How often a pause was registered since the last reset.
int32_t PauseEvent_RegisteredCount();
void PauseEvent_Reset();

// os_is_paused: 1 in the frame after a registered pause, else 0.
void F_OsIsPaused(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
