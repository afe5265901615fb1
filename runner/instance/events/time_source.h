// Time sources as the step sees them: three built-in roots, each handing the
// time it gathers to the sources below it. They are still to be built; until
// then time_source_null.cpp has no roots.
#pragma once

#include <cstdint>

class CTimeSource;

// The time sources that exist, the built-in roots not counted.
int32_t TimeSource_Count();
// The time-source module's three built-in roots (0, 1, 2); null when it has none.
CTimeSource* TimeSource_GetBuiltInRoot(int32_t which);
// Adds time to a root's accumulation, in microseconds.
void TimeSource_Accumulate(CTimeSource* root, int64_t microseconds);
// Hands the root's accumulated time to each of its direct children and clears it.
void TimeSource_TickChildren(CTimeSource* root);
void TimeSource_UpdateTree(CTimeSource* root);
