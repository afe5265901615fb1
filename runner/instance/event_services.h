// What event dispatch and the event built-ins use of subsystems built
// elsewhere: time lines and scripts. Time lines
// land later; timeline_pending.cpp stands in for them and finds none.
#pragma once

#include <cstdint>

class CInstance;
class CTimeLine;
struct RValue;

// The time line with that index; null for none.
CTimeLine* TimeLine_Get(int32_t index);
// A moment's entry: a CEvent pointer, or an odd value whose bits above the
// lowest are a script index; 0 when the time line has no such moment.
uintptr_t TimeLine_GetMomentEvent(const CTimeLine* timeline, int32_t moment);
// The moment's time in steps; 0 when there is no such moment.
int32_t TimeLine_GetMomentTime(const CTimeLine* timeline, int32_t moment);

// Runs the script with that index; false when there is none. arguments holds
// argc values (null for none).
bool Script_Execute(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* result,
                    RValue* arguments);
