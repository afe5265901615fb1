// Replaced by the later work on the debugger link: until then no restart is ever
// asked for and no event line is kept.
#include "runner/debug/debugger_link.h"

bool DebuggerLink_RestartPending() { return false; }
void Debug_AddEvent(const char* /*text*/, int32_t /*category*/) {}
