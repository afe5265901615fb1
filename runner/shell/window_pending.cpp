// Stands in for the game window and its message pump until they exist:
// there is no window, no message ever arrives, and the window counts as active.
#include "runner/shell/startup_services.h"

bool Shell_CreateWindow(int32_t /*width*/, int32_t /*height*/) { return true; }
void Shell_DestroyWindow() {}
void Shell_FocusWindow() {}
void Shell_CopyPointerRecords() {}
void Shell_PumpMessages() {}
void Shell_PostQuit() {}
bool Shell_WindowIsActive() { return true; }
