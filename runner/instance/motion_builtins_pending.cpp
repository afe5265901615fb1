// Replaced by a later wave's paths: until then the path table has no slots,
// so every path reference is out of range and there is nothing to release.
#include "runner/instance/motion_builtins_services.h"

int32_t Path_Count() { return 0; }

void PathTable_Release() {}
