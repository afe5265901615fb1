/*
 * Answers from the forced value first, then the options, then the window layer, and only last from
 * the environment, where one non-empty display variable is enough and an empty one counts as
 * unset.
 */
#include "runner/system/display_presence.h"

#include <cstdlib>

#include "platform/window/game_window.h"
#include "runner/core/command_line.h"

namespace {
int s_override = -1;

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}
}  // namespace

bool System_HasDisplay()
{
    if (s_override >= 0) return s_override != 0;
    if (g_RunnerOptions.headless) return false;
    if (!Desktop_HasScreen()) return false;
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

void System_SetDisplayOverride(int present) { s_override = present < 0 ? -1 : present != 0; }
