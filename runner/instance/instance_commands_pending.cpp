// Stands in for the debugger link until it is built: it never asks for a
// restart and keeps no event lines.
#include "runner/instance/instance_commands_services.h"

int32_t g_CurrentRoomIndex = 0;
int32_t g_TransitionKind = 0;

bool DebuggerLink_RestartPending() { return false; }
void Debug_AddEvent(const char* /*text*/, int32_t /*category*/) {}
