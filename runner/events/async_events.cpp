// The asynchronous events: a queue of finished results, each with its data
// map, handed to game code once per step.
#include "runner/events/async_events.h"

#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/step_phases_internal.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/room/room.h"

namespace {

// Bit (subtype - 60) for each subtype objects receive: 60 to 64, 66 to 75 and 80.
constexpr uint32_t kDispatchedSubtypes = 0x10FFDF;

bool DispatchedToObjects(int32_t subtype)
{
    if (subtype < EVENT_OTHER_ASYNC_FIRST || subtype > EVENT_OTHER_ASYNC_LAST) return false;
    return (kDispatchedSubtypes >> (subtype - EVENT_OTHER_ASYNC_FIRST) & 1u) != 0;
}

}  // namespace

void AsyncEvent_ProcessRequests()
{
    // What the events post now waits for the next step.
    const size_t due = g_AsyncEventQueue.size();
    for (size_t i = 0; i < due; ++i) {
        const PostedAsyncEvent event = g_AsyncEventQueue[i];
        g_AsyncEventCurrentMap = event.map;
        AsyncEvent_Dispatch(event.subtype);
        g_AsyncEventCurrentMap = -1;
        DsMap_DestroyIndex(event.map);
    }
    g_AsyncEventQueue.erase(g_AsyncEventQueue.begin(), g_AsyncEventQueue.begin() + static_cast<std::ptrdiff_t>(due));
}

void AsyncEvent_Dispatch(int32_t subtype)
{
    if (!DispatchedToObjects(subtype)) return;
    LayerSequence_PerformRoomEvent(g_RunRoom, EVENT_OTHER, subtype);
    const uint64_t serial = g_EventSerial++;
    StepPhase_ForEachListed(EVENT_OTHER, subtype, serial, [subtype](CInstance* instance) {
        // Without the room-change check: the results arrived whatever the game does next.
        try {
            PerformEventNoCheck(instance, instance, instance->i_objectindex, EVENT_OTHER, subtype);
        } catch (OVQWLException& exception) {
            VM_UncaughtException(&exception.value);
        }
    });
}
