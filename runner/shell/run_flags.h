// Process-wide flags of the running game that other subsystems read.
#pragma once

// Set from entering the main loop until the game ends.
extern bool g_GameRunning;
