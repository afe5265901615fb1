/*
 * Gives hooks that need no work an empty function to call.
 */
#include "runner/core/platform_noop.h"

void Runner_NoOp() {}
