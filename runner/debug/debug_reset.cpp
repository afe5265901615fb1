/*
 * Runs the tools' own resets in turn, stopping the link's thread first and restoring the
 * profiler's clock last.
 */
#include "runner/debug/debug_reset.h"

#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_refs.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/profiler.h"

void Debug_Reset()
{
    DebugLink_Reset();
    DebugOverlay_ResetSwitches();
    DebugOverlay_SetTimerClock(nullptr);
    Profiler_Free();
    DbgRef_FreeAll();
    Profiler_SetClock(nullptr);
}
