// Replaced when the runner's resource pack lands (W2.10): until then no data
// lies in the pack.
#include "runner/gfx/texture_services.h"

bool RunnerResources_Contains(const void* /*data*/) { return false; }
