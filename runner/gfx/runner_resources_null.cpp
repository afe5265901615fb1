// Replaced when the runner's resource pack lands (W2.10): until then no data
// lies in the pack.
#include "runner/gfx/runner_resources.h"

bool RunnerResources_Contains(const void* /*data*/) { return false; }
