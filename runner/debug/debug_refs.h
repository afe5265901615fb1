// The debugger's references: handles the debugger gives out for values it shows.
#pragma once

#include <cstdint>

// Slots of the debugger's reference table; a reference below it is valid.
int32_t Debug_RefCount();
