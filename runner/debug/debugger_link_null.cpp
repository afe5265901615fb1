// Replaced by a later wave's debugger link: until then no restart is ever
// asked for and no event line is kept.
#include "runner/debug/debugger_link.h"

bool DebuggerLink_RestartPending() { return false; }
void Debug_AddEvent(const char* /*text*/, int32_t /*category*/) {}
