// No extension package is loaded yet.
#include "runner/services/extension_lookup.h"

int32_t Extension_FindFunction(const char* /*name*/) { return -1; }
