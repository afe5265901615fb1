// The timeline and time-source phases.
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/time_source.h"
#include "runner/instance/events/timeline.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/step_phases.h"
#include "runner/instance/step_phases_internal.h"

namespace {

// The first moment whose time is at least the position; the count when none is.
int32_t FirstMomentFrom(const TimelineMoments& moments, double position)
{
    for (int32_t moment = 0; moment < moments.count; ++moment)
        if (static_cast<double>(moments.timeOf(moments.context, moment)) >= position) return moment;
    return moments.count;
}

void RunForward(const TimelineMoments& moments, double from, double to)
{
    const int32_t end = FirstMomentFrom(moments, to);
    for (int32_t moment = FirstMomentFrom(moments, from); moment < end; ++moment) moments.run(moments.context, moment);
}

// Every moment with from < time <= to, the latest first.
void RunBackward(const TimelineMoments& moments, double from, double to)
{
    for (int32_t moment = moments.count - 1; moment >= 0; --moment) {
        const auto time = static_cast<double>(moments.timeOf(moments.context, moment));
        if (time > from && time <= to) moments.run(moments.context, moment);
    }
}

struct RunningTimeline {
    CInstance* instance;
    int32_t index;
};

// The timeline is looked up again for every moment: a moment's code may clear
// or delete it.
int32_t MomentTime(void* context, int32_t moment)
{
    return TimeLine_GetMomentTime(TimeLine_Get(static_cast<RunningTimeline*>(context)->index), moment);
}

void RunMoment(void* context, int32_t moment)
{
    const auto* running = static_cast<RunningTimeline*>(context);
    PerformTimelineMoment(running->instance, running->instance, running->index, moment);
}

}  // namespace

void Timeline_StepInstance(CInstance* instance, const TimelineMoments& moments)
{
    InstancePathRecord* record = instance->pPath;
    if (record == nullptr || moments.count <= 0) return;
    const float position = record->i_timelineposition;
    const float speed = record->i_timelinespeed;
    // The advance, in the record's own precision.
    const float advanced = position + speed;

    if (speed > 0.0f)
        RunForward(moments, position, advanced);
    else if (speed == 0.0f)
        RunForward(moments, record->i_timelineprevposition, position);
    else
        RunBackward(moments, advanced, position);

    // A moment that set the position itself keeps what it set.
    if (speed != 0.0f && record->i_timelineposition == position) record->i_timelineposition = advanced;
    record->i_timelineprevposition = position;

    if ((instance->m_Instflags & INSTANCE_TIMELINE_LOOPS) == 0) return;
    const auto last = static_cast<float>(moments.timeOf(moments.context, moments.count - 1));
    if (speed >= 0.0f && record->i_timelineposition > last)
        record->i_timelineposition = 0.0f;
    else if (speed < 0.0f && record->i_timelineposition < 0.0f)
        record->i_timelineposition = last;
}

void HandleTimelines()
{
    CInstanceWorld* room = g_RunWorld;
    if (room == nullptr) return;
    const uint64_t serial = g_EventSerial++;
    for (CInstance* instance = room->m_Active.first; instance != nullptr;) {
        CInstance* next = instance->m_pNext;
        const InstancePathRecord* record = instance->pPath;
        if (StepPhase_TakesPart(instance, serial) && (instance->m_Instflags & INSTANCE_TIMELINE_RUNNING) != 0 &&
            record != nullptr && record->i_timelineindex >= 0) {
            RunningTimeline running{instance, record->i_timelineindex};
            const int32_t count = TimeLine_GetMomentCount(TimeLine_Get(running.index));
            if (count > 0) Timeline_StepInstance(instance, {count, MomentTime, RunMoment, &running});
        }
        instance = next;
    }
}

void HandleTimeSources(int64_t frameDelta)
{
    // The first two roots count their own time; the third runs on the frame's.
    CTimeSource* roots[3];
    for (int32_t which = 0; which < 3; ++which) roots[which] = TimeSource_GetBuiltInRoot(which);
    if (roots[2] != nullptr) TimeSource_Accumulate(roots[2], frameDelta);
    for (CTimeSource* root : roots)
        if (root != nullptr) TimeSource_TickChildren(root);
    for (CTimeSource* root : roots)
        if (root != nullptr) TimeSource_UpdateTree(root);
}
