// Replaced by W2.11's debug overlay and a later wave's debugger:
// until then each entry does nothing and no debugger waits.
#include "runner/debug/debug_link.h"

void Debug_InitRemoteInterface() {}
void DataWatch_Reset() {}
void Debug_TickLink() {}
void Debug_ResetCodeBuffers() {}
bool Debug_WaitingForDebugger() { return false; }
void DebugOverlay_InvalidateDeviceObjects() {}
