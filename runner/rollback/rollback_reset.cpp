/*
 * Lowers the global rollback flags and guard count, then clears the game state, which also closes
 * any open session.
 */
#include "runner/rollback/rollback_reset.h"

#include "runner/rollback/rollback_game.h"
#include "runner/rollback/rollback_state.h"

void Rollback_Reset()
{
    g_RollbackActive = false;
    g_RollbackGameRunning = false;
    g_ManagedGuardCount = 0;
    RollbackGame_Clear();
}
