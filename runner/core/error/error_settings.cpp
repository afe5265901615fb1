/*
 * Holds the error path's switches and shell hooks as plain globals, which start at their header
 * defaults and change without any locking.
 */
#include "runner/core/error/error_settings.h"

ErrorSettings g_ErrorSettings;
ErrorShellHooks g_ErrorShellHooks;

void ErrorSettings_SetHeadless(bool headless) { g_ErrorSettings.headless = headless; }
void ErrorSettings_SetDialogEnabled(bool enabled) { g_ErrorSettings.dialogEnabled = enabled; }
void ErrorSettings_SetAllErrorsFatal(bool fatal) { g_ErrorSettings.allErrorsFatal = fatal; }
void ErrorSettings_SetBreakOnError(bool on) { g_ErrorSettings.breakOnError = on; }
