// game_change: starts another game in a new process of this program, hands
// it the window through the shared runner block, releases this game's
// devices and memory, and ends this process once the new game shows its
// first frames. The two games are never on the screen together: this one
// waits for the new one however long it takes to show a frame, and ends with
// status 0 then (1 when the new game ended without showing one).
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// What game_change needs of subsystems above this one; the start-up fills
// them. A null entry is skipped (endProcess: the process exits at once).
struct GameChangeHooks {
    // The window out of exclusive fullscreen into a borderless window that
    // covers the monitor, so that the new game starts fullscreen.
    void (*leaveExclusiveFullscreen)() = nullptr;
    void (*releaseAudio)() = nullptr;
    void (*releaseGraphics)() = nullptr;
    // Finishes what must not be lost when the process ends (recordings, the
    // temporary folder) and ends it with the status.
    void (*endProcess)(int status) = nullptr;
};
extern GameChangeHooks g_GameChangeHooks;

// The new game, started and running: its process id and the block's
// presented-frames counter before it started. process -1: it could not be
// started (reported on the debug console), and this game goes on.
struct GameChangeChild {
    int process = -1;
    uint32_t framesBefore = 0;
};
// Records the window in the block, starts `program` (empty or null: this
// program) with the parameters, split into arguments as a command line is
// (no shell sees them), working in the working folder joined with `folder`,
// holds it before it runs until the block is ready for it, then lets it go.
GameChangeChild GameChange_Start(const char* program, const char* parameters, const char* folder);

// The whole change: start, release, wait (SharedRunnerBlock_WaitForChild),
// end. Returns only when the new game could not be started.
void GameChange_Launch(const char* program, const char* parameters, const char* folder);

// game_change(working folder, parameters).
void F_GameChange(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
