// Process-wide flags of the running game that other subsystems read.
#pragma once

#include <cstdint>

// Set from entering the main loop until the game ends.
extern bool g_GameRunning;

// "-inawindow": the header's fullscreen flag is ignored.
extern bool g_OptionInAWindow;

// The pending room change: -1 none, -100 end, -200 restart, -300 load,
// -400 stop (an aborting error), 0 or more a room. Acted on after the frame.
extern int32_t g_NewRoomCode;
// The exit code the process ends with.
extern int32_t g_ExitCode;
// Frames that reached the scroll block.
extern int64_t g_FrameCounter;
// The window caption (UTF-8); also the title of plain message boxes.
extern const char* g_WindowCaption;

// The game window's size changed: the next update runs the resize event.
extern bool g_WindowResizeEventPending;

// Whether a room is being played (false before the first room starts). The
// rooms subsystem keeps it with its g_RunRoom; the collector asks it.
extern bool g_RoomInPlay;
