// Time line moments: run like events, but the current event names the time
// line and the moment's time, and the dispatch depth is not counted.
#include "runner/core/error/error_context.h"
#include "runner/core/run_flags.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_scopes.h"
#include "runner/instance/events/timeline.h"
#include "runner/script/script.h"

void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t momentIndex)
{
    if (g_NewRoomCode != -1) return;
    const CTimeLine* timeline = TimeLine_Get(timelineIndex);
    if (timeline == nullptr) return;
    const uintptr_t entry = TimeLine_GetMomentEvent(timeline, momentIndex);
    if (entry == 0) return;

    CurrentEventScope current(EVENT_TYPE_TIMELINE_MOMENT, TimeLine_GetMomentTime(timeline, momentIndex), timelineIndex);
    if ((entry & 1) != 0) {
        DiscardedResult result;
        Script_Execute(static_cast<int32_t>(entry >> 1), self, other, 0, result.get(), nullptr);
    } else {
        Event_RunCode(reinterpret_cast<const CEvent*>(entry), self, other);
    }
}
