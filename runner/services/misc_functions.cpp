#include "runner/services/misc_functions.h"

#include "runner/debug/debug_message.h"

void InitMiscFunctions() { DebugMessage_RegisterFunctions(); }
