// Replaced by the later work on time sources: until then none exists.
#include "runner/clock/time_sources.h"

bool TimeSource_Exists(int32_t /*index*/) { return false; }
