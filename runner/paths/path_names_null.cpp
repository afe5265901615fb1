// Replaced by the later work on path assets: until then no path has a name.
#include "runner/paths/path.h"

const char* Path_GetName(int32_t /*index*/) { return nullptr; }
