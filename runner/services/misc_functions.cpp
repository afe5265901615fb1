/*
 * Fills the miscellaneous built-in group by calling four registrars in turn: event, debug-message,
 * GIF-writer and garbage-collector functions.
 */
#include "runner/services/misc_functions.h"

#include "runner/debug/debug_message.h"
#include "runner/gfx/gif_builtins.h"
#include "runner/services/event_functions.h"
#include "runner/services/gc_functions.h"

void InitMiscFunctions()
{
    EventFunctions_Register();
    DebugMessage_RegisterFunctions();
    GifWriter_RegisterBuiltins();
    GCFunctions_Register();
}
