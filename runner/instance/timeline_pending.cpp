// Replaced by a later wave's time lines: until then no time line exists.
#include "runner/instance/event_services.h"

CTimeLine* TimeLine_Get(int32_t /*index*/) { return nullptr; }
uintptr_t TimeLine_GetMomentEvent(const CTimeLine* /*timeline*/, int32_t /*moment*/) { return 0; }
int32_t TimeLine_GetMomentTime(const CTimeLine* /*timeline*/, int32_t /*moment*/) { return 0; }
