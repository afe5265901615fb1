/*
 * Reads and sets the game clock's frame rate, converting between frames per second and
 * microseconds per frame on the way.
 */
#include "runner/clock/game_speed_builtins.h"

#include "runner/core/error/error.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

void F_GameGetSpeed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The set speed itself: a clock in real-time mode has none and answers 0
    // in either form, whatever rate it measures.
    const double fps = g_GameClock.fps.load();
    const int32_t type = argc > 0 ? Arg_GetInt32(args, 0) : 0;
    double speed = 0.0;
    // At 60 frames per second, type 1 gives about 16666.67; a type other than 1 gives 60.
    if (fps > 0.0) speed = type == 1 ? 1000000.0 / fps : fps;
    RValue_InitReal(&result, speed);
}

void F_GameSetSpeed(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double value = Arg_GetReal(args, 0);
    const int32_t type = Arg_GetInt32(args, 1);
    if (value < 0.0) {
        Error_Show("game_set_speed() - game time can't run backwards");
        return;
    }
    // Handled before the type is looked at, since type 1 would divide by it.
    if (value == 0.0) {
        GameClock_SetFPS(&g_GameClock, 0.0);
        return;
    }
    // A type other than 0 or 1 leaves the clock as it was.
    if (type == 0) GameClock_SetFPS(&g_GameClock, value);
    if (type == 1) GameClock_SetFPS(&g_GameClock, 1000000.0 / value);
}
