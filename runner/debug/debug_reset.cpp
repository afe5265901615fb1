#include "runner/debug/debug_reset.h"

#include "runner/debug/debug_overlay.h"

void Debug_Reset()
{
    DebugOverlay_ResetSwitches();
    DebugOverlay_SetTimerClock(nullptr);
}
