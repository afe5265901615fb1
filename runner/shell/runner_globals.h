// The runner's process-wide state that outlives a run: each start of a game
// in this process (the first, one after -exit chains to the next game, and
// game_restart) begins from the state a new process has, but for what a
// restart keeps.
#pragma once

#include <cstdint>
#include <span>

// What a game_restart puts back: the pending instance-change lists
// (emptied, room for 32 each). The random generator goes on as it was: a
// game seeded before the restart draws on from its seed.
void Runner_ResetForRestart();
// What each new game in this process finds (its first, and each game of an
// -exit chain): as for a restart, and the random generator's table as a new
// process has it (seed 0, x0 = 0; a start never depends on the clock). The
// first call also gives the collector's object registry its first 128
// slots.
void Runner_ResetGlobals();

// Which starts find a value at its initial state.
enum RunnerGlobalScope : uint8_t {
    // Every start: the process's first, each game of an -exit chain, game_restart.
    RUNNER_GLOBAL_EVERY_START,
    // The process's first start and each game of an -exit chain (a
    // game_restart keeps the game's data, and with it the rooms' cameras,
    // and the random generator's state).
    RUNNER_GLOBAL_EACH_GAME,
    // The process's first start only (objects that outlive a run keep their
    // registry slots).
    RUNNER_GLOBAL_PROCESS_START,
};

// One entry of the table of initial values: what a start finds, read
// through the object's owner.
struct RunnerGlobalValue {
    const char* name;
    int64_t initial;
    int64_t (*read)();
    RunnerGlobalScope scope;
};
std::span<const RunnerGlobalValue> Runner_GlobalTable();
