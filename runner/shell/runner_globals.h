// The runner's process-wide state that outlives a run: each start of a game
// in this process (the first, one after -exit chains to the next game, and
// game_restart) begins from the state a new process has.
#pragma once

// Puts back what a run leaves changed and no run-end routine frees: the
// random generator's table (seed 0, x0 = 0; a start never depends on the clock).
void Runner_ResetGlobals();
