// Stands in for the game options and the window built-ins until they are
// built: the cursor shows, switching to fullscreen is allowed, and a switch
// only records the wish in the shared block.
#include "runner/shell/window_input_services.h"
#include "runner/shell/window_shared_block.h"

bool Options_CursorVisible() { return true; }
bool Options_AllowFullscreenSwitching() { return true; }
void Window_SetFullscreen(bool fullscreen) { SharedRunnerBlock_Get()->fullscreenWanted = fullscreen ? 1 : 0; }
