// Replaced by a later wave's time sources: until then none exists.
#include "runner/clock/time_sources.h"

bool TimeSource_Exists(int32_t /*index*/) { return false; }
