// The options' window settings as the window code reads them.
#include "runner/shell/game_options.h"
#include "runner/shell/window_input_services.h"

bool Options_CursorVisible() { return g_GameOptions.showCursor; }
bool Options_AllowFullscreenSwitching() { return g_GameOptions.altEnterTogglesFullscreen; }
