/*
 * Keeps function values, each with one argument, in s_queue until the asynchronous pass moves them
 * to s_running and calls them in order. The collector cannot see into these vectors, so one
 * registered object, s_holder, marks the values in both. The values are released when the drain
 * ends or when the queue is dropped.
 */
#include "runner/events/overlay_callbacks.h"

#include <cstdlib>
#include <vector>

#include <json-c/json.h>

#include "runner/collections/async_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/json/json_convert.h"
#include "runner/script/calls.h"

namespace {

struct QueuedCallback {
    RValue function;
    RValue argument;
};

// A callback that queues another adds it here, so the list being walked never grows.
std::vector<QueuedCallback> s_queue;
// The callbacks of the drain that runs now.
std::vector<QueuedCallback> s_running;

// Keeps the queued values alive for the collector: a static root, which
// the collector's shut-down clears with the run's objects.
class QueueHolder final : public OVObjectBase {
public:
    QueueHolder() : OVObjectBase(0, VALUE_UNSET)
    {
        m_objectKind = OBJECT_KIND_CONTAINER;
        OVObjectBase_Register(this);
    }
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override
    {
        if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
        // Both lists are marked, since the entries sit in s_running if a collection happens during
        // a callback.
        for (const auto* list : {&s_queue, &s_running})
            for (const QueuedCallback& entry : *list) {
                GC_MarkValue(&entry.function, this);
                GC_MarkValue(&entry.argument, this);
            }
        return true;
    }
    // The queued values belong to the lists, so only the holder's own variables are released here.
    void Free(bool keepMap) override
    {
        OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
        delete this;
    }
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override
    {
        OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
        delete this;
    }
};

OVObjectBase* s_holder = nullptr;

// Only object values need the holder, which is made at the first one and again after the collector
// has cleared s_holder.
void Hold(const RValue* value)
{
    if (RValue_Kind(value) != VALUE_OBJECT || value->obj == nullptr) return;
    if (s_holder == nullptr) {
        s_holder = new QueueHolder();
        GC_AddStaticRoot(&s_holder);
    }
    // Storing into a vector tells the collector nothing, so the barrier reports the new reference.
    GC_WriteBarrier(s_holder, value->obj);
}

void Release(std::vector<QueuedCallback>* list)
{
    for (QueuedCallback& entry : *list) {
        RValue_Release(&entry.function);
        RValue_Release(&entry.argument);
    }
    list->clear();
}

// Empties the running list however the drain ends.
struct RunningScope {
    ~RunningScope() { Release(&s_running); }
};

}  // namespace

// The argument is 0 without a text, undefined for a text that gives no value, and otherwise the
// converted JSON.
void DebugOverlay_QueueCallback(const RValue* function, char* jsonText)
{
    QueuedCallback entry;
    RValue_CopyConstruct(&entry.function, function);
    RValue_InitReal(&entry.argument, 0.0);
    if (jsonText != nullptr) {
        // A text that does not parse, or parses to null, leaves no value.
        RValue_InitUndefined(&entry.argument);
        if (json_object* tree = JSON_ParseText(jsonText)) {
            JSON_ToRValue(&entry.argument, nullptr, tree);
            json_object_put(tree);
        }
        std::free(jsonText);
    }
    Hold(&entry.function);
    Hold(&entry.argument);
    s_queue.push_back(entry);
}

void DebugOverlay_RunQueuedCallbacks()
{
    // A non-empty s_running means a drain is under way. A nested call must return, or the swap
    // would exchange the entries being walked.
    if (s_queue.empty() || !s_running.empty()) return;
    // The same order as in AsyncEvent_ProcessRequests; taking the two locks in opposite orders on
    // two threads could deadlock.
    MutexLock requestLock(AsyncRequest_Mutex());
    DsLockScope dsLock;
    // Callbacks queued from now on land in the emptied s_queue and wait for the next drain.
    s_running.swap(s_queue);
    // Declared after the locks, so the values are released while both are still held.
    RunningScope running;
    auto* global = reinterpret_cast<CInstance*>(g_pGlobalObject);
    for (QueuedCallback& entry : s_running) {
        RValue result;
        RValue_InitUndefined(&result);
        RValue* arguments[] = {&entry.argument};
        try {
            // A game exception is caught per callback, so it does not by itself skip the rest.
            Method_Call(global, global, &result, 1, &entry.function, arguments);
        } catch (OVQWLException& exception) {
            RValue_Release(&result);
            VM_UncaughtException(&exception.value);
        }
        RValue_Release(&result);
    }
}

int32_t DebugOverlay_QueuedCallbackCount() { return static_cast<int32_t>(s_queue.size()); }

void DebugOverlay_DropQueuedCallbacks()
{
    Release(&s_queue);
    Release(&s_running);
}
