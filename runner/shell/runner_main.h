// The runner's entry: the process start-up code calls RunnerMain once and
// exits with its result. It parses the command line, runs the start-up
// sequence, drives the main loop and shuts down, and runs the whole cycle
// again in the same process when the game ended with an -exit file to run next.
#pragma once

#include <cstdint>

// Reads the command line set with Runner_SetCommandLine (or from the
// process's arguments); returns the exit status.
int32_t RunnerMain();

// Set by Runner_PrepareGameChange: the restart loop runs another cycle.
extern bool g_RunnerRestart;

// Set by a program whose process ends once RunnerMain returns (the game's
// and the drive's main): the last shut-down then leaves to the process's end
// what that end takes anyway and is slow to let go, the audio output.
extern bool g_RunnerProcessEndsAfterRun;

// Moves every plain file of the folder whose name holds '@' into
// sub-folders: each '@' stands for a folder separator, and the folders are
// made as needed. Hidden files (a leading '.'), read-only files and anything
// but regular files are left alone.
void Runner_MoveAtFiles(const char* folder);

// The test driver's hold on the main loop: after this many frames the loop
// ends as if the window had been closed (0: no limit); `atStart`, when set,
// runs as each game of the process starts, before its file is read, and
// `afterMainLoop` after the main loop and before shut-down. With `pixelsDiscarded`
// the frames are drawn through every call but leave no pixel (for runs that
// check what the game does, not what it shows).
struct RunnerDriveSettings {
    uint64_t frameLimit = 0;
    void (*atStart)() = nullptr;
    void (*afterMainLoop)() = nullptr;
    bool pixelsDiscarded = false;
};
extern RunnerDriveSettings g_RunnerDrive;
