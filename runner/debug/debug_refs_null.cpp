// Replaced by the later work on the debugger: until then it hands out no references.
#include "runner/debug/debug_refs.h"

int32_t Debug_RefCount() { return 0; }
