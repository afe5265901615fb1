// Puts the shell's run-time state back as a fresh process has it, and the
// whole runner's through every subsystem's reset.
#pragma once

// The run flags (game running, room to go to, exit code, caption), the room
// index and transition, frame and tick counts, pacing, the window's record,
// pointer records and shared block, the game options and the driver's
// settings, and a fatal game-data error ending the process. The command-line
// options, whose texts it owns, are put back by Runner_ResetOptions; the
// loaded game by GameData_Release.
void Shell_Reset();

// Every subsystem's reset, highest layer first: the state a fresh process
// has, for tests to start and end with. It frees no loaded game, table or
// object that a test may keep across a suite; it leaves the pointers to what
// it does not own (the current room, the link record) null, so it runs after
// their owners have freed them.
void Runner_ResetForTests();
