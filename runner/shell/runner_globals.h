// The runner's process-wide state that outlives a run: each start of a game
// in this process (the first, one after -exit chains to the next game, and
// game_restart) begins from the state a new process has.
#pragma once

#include <cstdint>
#include <span>

// Puts back what a run leaves changed and no run-end routine frees: the
// random generator's table (seed 0, x0 = 0; a start never depends on the
// clock) and the pending instance-change lists (emptied).
void Runner_ResetGlobals();

// One entry of the table of initial values: what every start finds, read
// through the object's owner.
struct RunnerGlobalValue {
    const char* name;
    int64_t initial;
    int64_t (*read)();
};
std::span<const RunnerGlobalValue> Runner_GlobalTable();
