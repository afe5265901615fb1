// Gesture events: their records, the instances they target, and running
// them with the event's map as event_data.
#include <algorithm>

#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/value/conversions.h"
#include "runner/input/gesture_internal.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/step_phases_internal.h"
#include "runner/room/camera/view_regions.h"

namespace {

// Holds the gesture events of a step between recognition and the scripts. Recognisers collect
// target ids, build a map and hand both to Gesture_Raise; Gesture_DispatchEvents then runs the
// records in the order they were raised, and Gesture_ClearEvents destroys the maps. The list owns
// the maps from the raise on, so clearing has to come after dispatch.
std::vector<GestureEventRecord> s_events;

}  // namespace

void Gesture_Raise(const CGesture& gesture, int32_t eventKind, int32_t map)
{
    // The targets are copied, so the record stays valid when the gesture changes its own list or
    // is deleted.
    s_events.push_back({eventKind, map, gesture.targets});
}

void Gesture_WindowToRoom(int32_t view, float x, float y, float* roomX, float* roomY)
{
    int32_t rx = 0, ry = 0;
    // With a view the point is cut to whole room pixels; without one, or when the view cannot
    // convert it, the window mapping below decides.
    if (view != -1 && View_WindowToRoom(view, Real_TruncateToInt32(x), Real_TruncateToInt32(y), &rx, &ry)) {
        *roomX = static_cast<float>(rx);
        *roomY = static_cast<float>(ry);
        return;
    }
    *roomX = x;
    *roomY = y;
    Window_MouseToRoom(Real_TruncateToInt32(x), Real_TruncateToInt32(y), roomX, roomY);
}

void Gesture_CollectTargets(int32_t subtype, float x, float y, std::vector<int32_t>& targets, bool append)
{
    float roomX = x, roomY = y;
    Window_MouseToRoom(Real_TruncateToInt32(x), Real_TruncateToInt32(y), &roomX, &roomY);
    if (!append) targets.clear();
    StepPhase_ForEachListed(EVENT_GESTURE, subtype, g_EventSerial, [&](CInstance* instance) {
        if (!Instance_CollisionPoint(instance, roomX, roomY, true)) return;
        // One instance may have events for several of the subtypes: [5, 9] with hits on 9 and 12
        // becomes [5, 9, 12].
        if (append && std::find(targets.begin(), targets.end(), instance->i_id) != targets.end()) return;
        targets.push_back(instance->i_id);
    });
}

void Gesture_DispatchEvents()
{
    for (const GestureEventRecord& record : s_events) {
        const uint64_t pass = g_EventSerial++;
        Event_SetCurrentDataMap(record.map);
        for (const int32_t id : record.targets) {
            // Targets are ids, since an instance may have gone between the raise and now, or
            // through an earlier event here.
            CInstance* instance = Instance_FindById(id);
            if (instance == nullptr || !StepPhase_TakesPart(instance, pass)) continue;
            // Targets were collected for several subtypes together, so one of them may lack an
            // event for this kind.
            if (Object_FindEvent(Object_Get(instance->i_objectindex), EVENT_GESTURE, record.kind) == nullptr) continue;
            Instance_PerformEvent(instance, instance, EVENT_GESTURE, record.kind);
        }
        // The global form goes to the instances listed for it, wherever the finger is.
        const int32_t global = Gesture_SubtypeForKind(record.kind, true);
        const uint64_t globalPass = g_EventSerial++;
        StepPhase_ForEachListed(EVENT_GESTURE, global, globalPass, [global](CInstance* instance) {
            Instance_PerformEvent(instance, instance, EVENT_GESTURE, global);
        });
        Event_SetCurrentDataMap(-1);
    }
}

void Gesture_ClearEvents()
{
    // Held for the whole loop, so the maps go under one lock.
    DsLockScope lock;
    for (const GestureEventRecord& record : s_events) DsMap_DestroyIndex(record.map);
    s_events.clear();
}
