// The start-up sequence: what the runner brings up, in order, before the
// first frame, with the log line of each step. Step names go to the start-up
// console (visible with -debugoutput); the preparation lines and "Entering
// main loop." go to the output console.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

struct GameLoadResult;
struct OVCLinkRecord;

// Once per cycle of the restart loop, before the game file is read: clocks,
// tables, the built-in variable rows and the per-run values. True unless a
// script exception escapes, which ends the process.
bool Runner_InitOnce();
// Hands the room's table the variable families other subsystems own (input,
// audio, os); before any registration of the global rows.
void Runner_HandOverVariableFamilies();
// Fills the resource counts debug_event reports from the subsystems that keep
// them beside or above it (motion grids, audio emitters, particle systems,
// types and emitters, fonts), and what game_change releases (audio).
void Runner_InstallResourceCounts();
// What the window and the debugger's wait reach of the shell
// (window_hooks.cpp): the game options' pointer and Alt+Enter settings, the
// message pump and bringing the window to the front.
void Runner_InstallWindowHooks();
// What the request list needs of higher layers: the HTTP threads' reaping
// and the freeing of buffers posted with an event.
void Runner_InstallRequestHooks();
// What the system services need of the layers beside them: the highscore
// table's text drawing, and the input the file pickers clear.
void Runner_InstallServiceHooks();
// What the sequences need of the layers beside them (sequence_hooks.cpp):
// their elements' instances, audio emitters and voices, particle systems.
void Runner_InstallSequenceHooks();

// The rest: error form, banner, the game file read (the path given, as data.win
// beside the program or -game named it; null for none), the header pass,
// window, graphics, input, the chunk pass, preparation and the first room. A
// failure ends the sequence early, with the running flag clear.
void Runner_StartUp(const char* gameFile);

// The load route's first step for the -game path (or the game data linked
// into the program): finds the file, reads options.ini beside it, and reads
// the file into memory. A missing or unreadable file ends the process with
// status 1, so what returns has been read.
GameLoadResult RunnerLoadGame(const char* gameFile);
bool Runner_InitGraphics();
// Audio, scripts, timelines, objects, rooms and sequences prepared; false
// after a step failed (its message shown).
bool PrepareGame();
// Enters the first room and the main loop's timing.
void Run_Start();

// The compiled game the runner binds at every load; null for none.
using GameLinkFunction = void (*)(OVCLinkRecord* record);
void Runner_SetGameLink(GameLinkFunction link);

// Seconds since 1970 when the game file was read.
extern int64_t g_GameStartTime;

// The "qwl_release_mode" switch: runner/display/release_mode.h.

// The per-run values rooms and captions start each cycle from, and the
// "Score: ", "Lives: " and "Health: " caption strings.
void Runner_InitCaptionStrings();
void Runner_FreeCaptionStrings();
