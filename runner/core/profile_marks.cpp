/*
 * Defines the profiler's flag, clear at start, and its hooks, null at start.
 */
#include "runner/core/profile_marks.h"

bool g_ProfilerActive = false;
constinit ProfileMarkHooks g_ProfileMarkHooks;
