// The message pump: the window's queued events drained and handed to the
// window's handlers, and the quit message that ends the main loop.
#pragma once

// Runner_ProcessMessages becomes the pump of precise waits and of the error
// dialog, Runner_PostQuit the error path's way to end the game; the calling
// thread becomes the only one that pumps. Window_Create calls it: nothing
// else sets those hooks, so a run without a window (headless) leaves them
// empty and its waits pump nothing.
void MessagePump_Install();
// A quit message was seen.
extern bool g_RunnerQuitSeen;
// One pass: every queued event to the window's handlers (g_WindowHooks.proc). A quit (the
// process asked to end, or Runner_PostQuit once the queue is empty) clears
// the running flag, sets g_RunnerQuitSeen and ends the pass. Does nothing on
// any thread but the main one.
void Runner_ProcessMessages();
// Asks the next pass to quit.
void Runner_PostQuit();
// Forgets a quit seen or posted.
void Runner_ClearQuit();
