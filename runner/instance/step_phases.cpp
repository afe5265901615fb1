// The Step and Alarm phases, and the list update that follows every phase.
#include "runner/instance/step_phases.h"

#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/step_phases_internal.h"

void HandleStep(int32_t kind)
{
    const uint64_t serial = g_EventSerial++;
    StepPhase_ForEachListed(EVENT_STEP, kind, serial, [kind](CInstance* instance) {
        Instance_PerformEvent(instance, instance, EVENT_STEP, kind);
    });
}

void HandleAlarm()
{
    // One serial for all twelve alarms: an instance created by alarm 0's
    // event has none of its alarms counted in this step.
    const uint64_t serial = g_EventSerial++;
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; ++alarm) {
        StepPhase_ForEachListed(EVENT_ALARM, alarm, serial, [alarm](CInstance* instance) {
            int32_t& timer = instance->timer[alarm];
            if (timer < 0) return;
            // An alarm set to 0 becomes -1 without firing.
            --timer;
            if (timer == 0) Instance_PerformEvent(instance, instance, EVENT_ALARM, alarm);
        });
    }
}

void (*g_UpdateActiveListsTail)() = nullptr;
void (*g_UpdateActiveListsAudioStep)() = nullptr;

void UpdateActiveLists()
{
    CInstanceWorld* room = g_RunWorld;
    if (room != nullptr)
        room->UpdateActiveLists();
    else
        g_ActivationChangeList.Clear();
    Instance_ApplyRelinkList();
    if (room != nullptr)
        for (int32_t i = 0; i < g_DepthChangeList.count; ++i) room->SyncInstanceDepth(g_DepthChangeList.items[i]);
    g_DepthChangeList.Clear();
    if (g_UpdateActiveListsTail != nullptr) g_UpdateActiveListsTail();
    if (g_UpdateActiveListsAudioStep != nullptr) g_UpdateActiveListsAudioStep();
}
