// The asynchronous phase: the walk over the request list that hands
// finished results, and the progress of HTTP bodies, to game code.
#include "runner/events/async_events.h"

#include <memory>

#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/events/overlay_callbacks.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/step_phases_internal.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/room/room.h"

namespace {

constexpr int32_t kHttpEvent = 62;

// Bit (subtype - 60) for each subtype objects receive: 60 to 64, 66 to 75 and 80.
constexpr uint32_t kDispatchedSubtypes = 0x10FFDF;

bool DispatchedToObjects(int32_t subtype)
{
    if (subtype < EVENT_OTHER_ASYNC_FIRST || subtype > EVENT_OTHER_ASYNC_LAST) return false;
    return (kDispatchedSubtypes >> (subtype - EVENT_OTHER_ASYNC_FIRST) & 1u) != 0;
}

// Destroys the event map and puts async_load back, also when game code throws.
class CurrentMapScope {
public:
    CurrentMapScope() { g_AsyncEventCurrentMap = -1; }
    ~CurrentMapScope()
    {
        if (g_AsyncEventCurrentMap >= 0) DsMap_DestroyIndex(g_AsyncEventCurrentMap);
        g_AsyncEventCurrentMap = -1;
    }
    CurrentMapScope(const CurrentMapScope&) = delete;
    CurrentMapScope& operator=(const CurrentMapScope&) = delete;
};

// An HTTP body still arriving: where it stands, as event 62 with status 1.
void RaiseProgressEvent(const HTTP_REQ_CONTEXT& request)
{
    CurrentMapScope scope;
    const DsMapPair pairs[] = {
        {"id", static_cast<double>(request.id), nullptr},
        {"status", 1.0, nullptr},
        {"url", 0.0, request.name},
        {"contentLength", static_cast<double>(request.contentLength.load()), nullptr},
        {"sizeDownloaded", static_cast<double>(request.dataLength.load()), nullptr},
    };
    g_AsyncEventCurrentMap = DsMap_CreateFromPairArray(pairs, 5);
    AsyncEvent_Dispatch(kHttpEvent);
}

// A completed record, already unlinked: its event, its cleanup, its end.
void Deliver(HTTP_REQ_CONTEXT* request)
{
    const std::unique_ptr<HTTP_REQ_CONTEXT> owned(request);
    struct Cleanup {
        HTTP_REQ_CONTEXT* request;
        ~Cleanup()
        {
            if (request->cleanup != nullptr) request->cleanup(request);
        }
    } cleanup{request};
    CurrentMapScope scope;
    if (request->process == nullptr) return;
    const int32_t subtype = request->process(request, request->userData, &g_AsyncEventCurrentMap);
    if (subtype >= EVENT_OTHER_ASYNC_FIRST) AsyncEvent_Dispatch(subtype);
}

}  // namespace

void AsyncEvent_ProcessRequests()
{
    // Finished transfer threads are reaped before any lock is taken.
    AsyncRequestHooks_UpdateThreads();
    // Both held while game code runs; both re-entrant, so that code may make
    // requests and use maps. The lock order is always this one.
    MutexLock requestLock(AsyncRequest_Mutex());
    DsLockScope dsLock;
    DebugOverlay_RunQueuedCallbacks();
    // A record that game code posts from its event joins the list and, as
    // the walk starts again from the head after each delivery, arrives in
    // this same walk.
    HTTP_REQ_CONTEXT* previous = nullptr;
    HTTP_REQ_CONTEXT* current = AsyncRequest_Head();
    while (current != nullptr) {
        HTTP_REQ_CONTEXT* const next = current->next;
        if (current->active == 0) {
            previous = current;
            current = next;
            continue;
        }
        if (current->poll != nullptr) current->poll(current);
        const int32_t state = current->state;
        if (state == ASYNC_STATE_RECEIVING) {
            if (current->process != nullptr) RaiseProgressEvent(*current);
        } else if (state == ASYNC_STATE_COMPLETED) {
            AsyncRequest_Unlink(current, previous);
            Deliver(current);
            // Delivery may have changed the list: start again from its head.
            previous = nullptr;
            current = AsyncRequest_Head();
            continue;
        }
        previous = current;
        current = next;
    }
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
