// Lookups of extension functions that the rest of the runner makes.
#pragma once

#include <cstdint>

// The index of the extension function with that name, -1 when no package has one.
int32_t Extension_FindFunction(const char* name);
