// Replaced by the later work on extension packages: until then none is loaded.
#include "runner/system/extension_lookup.h"

int32_t Extension_FindFunction(const char* /*name*/) { return -1; }
