/*
 * Turns a pause request into a flag that holds from one update to the next. A request only leaves
 * a marker. PauseEvent_Update moves it into the paused flag that scripts read, and the next update
 * without a new request drops the flag.
 */
#include "runner/input/pause_event.h"

#include "runner/core/platform_noop.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/value.h"

namespace {
bool s_pauseRequested = false;
bool s_paused = false;
int32_t s_registrations = 0;
}  // namespace

void PauseEvent_Register()
{
    s_pauseRequested = true;
    ++s_registrations;
}

void PauseEvent_Update()
{
    Runner_NoOp();  // the platform's pause hook
    // Several requests between two updates still make one paused frame, though each is counted.
    if (s_pauseRequested) {
        Debug_Printf("Pause event has been registered for this frame\n");
        s_paused = true;
        s_pauseRequested = false;
    } else if (s_paused) {
        Debug_Printf("Pause event has been unregistered\n");
        s_paused = false;
    }
}

int32_t PauseEvent_RegisteredCount() { return s_registrations; }

void PauseEvent_Reset()
{
    s_pauseRequested = false;
    s_paused = false;
    s_registrations = 0;
}

void F_OsIsPaused(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, s_paused ? 1.0 : 0.0);
}
