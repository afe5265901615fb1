// Replaced by the debug subsystem's later work (the overlay's device objects and
// the remote debugger): until then each entry does nothing and no debugger waits.
#include "runner/debug/debug_link.h"

void Debug_InitRemoteInterface() {}
void DataWatch_Reset() {}
void Debug_TickLink() {}
void Debug_ResetCodeBuffers() {}
bool Debug_WaitingForDebugger() { return false; }
