// The options' window settings as the window code reads them.
#include "runner/shell/game_options.h"

bool Options_CursorVisible() { return g_GameOptions.showCursor; }
bool Options_AllowFullscreenSwitching() { return g_GameOptions.altEnterTogglesFullscreen; }
