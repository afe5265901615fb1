// Stands in for the runner's resource pack until it is built: no data lies
// in the pack.
#include "runner/gfx/texture_services.h"

bool RunnerResources_Contains(const void* /*data*/) { return false; }
