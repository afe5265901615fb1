// Replaced by the later work on time lines: until then no time line exists.
#include "runner/instance/events/timeline.h"

int32_t TimeLine_Count() { return 0; }
CTimeLine* TimeLine_Get(int32_t /*index*/) { return nullptr; }
int32_t TimeLine_GetMomentCount(const CTimeLine* /*timeline*/) { return 0; }
uintptr_t TimeLine_GetMomentEvent(const CTimeLine* /*timeline*/, int32_t /*moment*/) { return 0; }
int32_t TimeLine_GetMomentTime(const CTimeLine* /*timeline*/, int32_t /*moment*/) { return 0; }
