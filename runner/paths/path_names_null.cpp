// Replaced by a later wave's path assets: until then no path has a name.
#include "runner/paths/path.h"

const char* Path_GetName(int32_t /*index*/) { return nullptr; }
