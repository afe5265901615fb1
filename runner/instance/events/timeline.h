// Time lines as the instance code sees them: numbered lists of moments, each
// a time in steps and an event or a script to run. The time lines are still to be
// built; until then timeline_null.cpp finds none.
#pragma once

#include <cstdint>

class CTimeLine;

// The time lines that exist.
int32_t TimeLine_Count();
// The time line with that index; null for none.
CTimeLine* TimeLine_Get(int32_t index);
// The number of moments of the timeline.
int32_t TimeLine_GetMomentCount(const CTimeLine* timeline);
// A moment's entry: a CEvent pointer, or an odd value whose bits above the
// lowest are a script index; 0 when the time line has no such moment.
uintptr_t TimeLine_GetMomentEvent(const CTimeLine* timeline, int32_t moment);
// The moment's time in steps; 0 when there is no such moment.
int32_t TimeLine_GetMomentTime(const CTimeLine* timeline, int32_t moment);
