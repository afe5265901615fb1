// After the main loop: the run is finished, every subsystem shut down in
// order, an in-process restart prepared when -exit named a next game, and
// the per-run state freed. Everything freed here is made again by the next
// cycle's start-up.
#pragma once

// Input recording or playback closed, the profiler's last dump.
void Runner_FinishRun();
void Runner_Shutdown();
// With an -exit file: the next cycle's command line becomes -game "<file>",
// the restart flag is set and the -exit file forgotten.
void Runner_PrepareGameChange();
void Runner_FreeRunState();

// game_change's part in the shell: the window out of exclusive fullscreen
// into a borderless one that covers the monitor, and the end of this process
// once the new game has taken over (or failed to): what the process's end
// would lose is finished first.
void Runner_LeaveExclusiveFullscreen();
[[noreturn]] void Runner_EndAfterGameChange(int status);
