// The debugger link as the game commands see it: a restart it asked for, and
// the event view it keeps. The link is still to be built; until then
// debugger_link_null.cpp never asks and keeps nothing.
#pragma once

#include <cstdint>

// A restart that the debugger link asked for has not happened yet.
bool DebuggerLink_RestartPending();
// Queues a line for the debugger's event view (category 2: game flow).
void Debug_AddEvent(const char* text, int32_t category);
