/*
 * Defines the flag, false until a game starts running.
 */
#include "runner/shell/run_flags.h"

bool g_GameRunning = false;
