// game_change: starts another game in a new process of this program, hands
// it the window through the shared runner block, and ends this one once the
// new one shows its first frame.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// What game_change releases before this process ends, in subsystems this
// one cannot call; filled at start-up. A null entry is skipped.
struct GameChangeHooks {
    void (*releaseAudio)() = nullptr;
};
extern GameChangeHooks g_GameChangeHooks;

// How long game_change waits for the new game's first frame.
constexpr int32_t kGameChangeWaitMilliseconds = 30000;

// Starts `program` (empty or null: this program) with the parameters, split
// into arguments as a command line is (no shell sees them), working in the
// working folder joined with `folder`, then waits until the child moves the
// block's frame counter. True when it did; false when the start failed, the
// child ended first or the wait timed out (each reported on the debug
// console): this game then goes on.
bool GameChange_Launch(const char* program, const char* parameters, const char* folder, int32_t timeoutMilliseconds);

// game_change(working folder, parameters): ends this process when the new
// game has taken over.
void F_GameChange(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
