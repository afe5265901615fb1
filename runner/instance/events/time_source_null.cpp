// Replaced by the later work on time sources: until then there are none, and
// each entry point does nothing.
#include "runner/instance/events/time_source.h"

int32_t TimeSource_Count() { return 0; }
CTimeSource* TimeSource_GetBuiltInRoot(int32_t /*which*/) { return nullptr; }
void TimeSource_Accumulate(CTimeSource* /*root*/, int64_t /*microseconds*/) {}
void TimeSource_TickChildren(CTimeSource* /*root*/) {}
void TimeSource_UpdateTree(CTimeSource* /*root*/) {}
