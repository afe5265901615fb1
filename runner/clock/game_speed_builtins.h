// game_get_speed and game_set_speed: the game clock's frame rate, as frames
// per second (type 0) or microseconds per frame (type 1).
#pragma once

#include "runner/core/routines.h"

void F_GameGetSpeed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GameSetSpeed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
