#include "runner/shell/runner_globals.h"

#include "runner/core/random.h"

void Runner_ResetGlobals() { Random_ResetToInitial(); }
