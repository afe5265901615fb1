// Queue built-ins, their text forms included.
#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_builtins_internal.h"
#include "runner/collections/ds_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/routine_arguments.h"
#include "runner/script/argument_getters.h"

namespace {

// Resolves an argument to its queue in two steps: the getter turns it into an index, and
// DsQueue_Slot turns that into a pointer, null for an index that is out of range or a free slot.
// Callers test the pointer, not the index; id is for a caller that must also change the slot.
CDS_Queue* QueueArg(const RValue* args, int32_t index, int32_t* id = nullptr)
{
    const int32_t queue = Arg_GetRefInRange(args, index, REFTYPE_DS_QUEUE, g_DsQueues.count, g_DsQueues.slots);
    if (id != nullptr) *id = queue;
    return DsQueue_Slot(queue);
}

}  // namespace

void F_DsQueueCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    const int32_t id = DsSlotTable_Reserve(&g_DsQueues);
    // The reserved slot reads as free until this store, so no other reservation may come between
    // the two lines.
    g_DsQueues.slots[id] = new CDS_Queue();
    RValue_InitRefTyped(&result, REFTYPE_DS_QUEUE, id);
}

void F_DsQueueDestroy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    if (CDS_Queue* queue = QueueArg(args, 0, &id)) {
        // Emptied before the delete, so the id already resolves to null while the destructor runs.
        g_DsQueues.slots[id] = nullptr;
        delete queue;
    }
}

void F_DsQueueClear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Queue* queue = QueueArg(args, 0)) queue->Clear();
}

void F_DsQueueCopy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Queue* destination = QueueArg(args, 0);
    const CDS_Queue* source = QueueArg(args, 1);
    // A null source would make Copy clear the destination, so a source that does not resolve stops
    // here and the destination keeps its values.
    if (destination != nullptr && source != nullptr) destination->Copy(source);
}

void F_DsQueueSize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Queue* queue = QueueArg(args, 0)) DsResult_Real(result, queue->Size());
}

void F_DsQueueEmpty(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Queue* queue = QueueArg(args, 0)) DsResult_Flag(result, queue->Empty());
}

void F_DsQueueEnqueue(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    // The structure is read whether the call passed it or not.
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    CDS_Queue* queue = QueueArg(args, 0);
    if (queue == nullptr) return;
    // Values go in from left to right: with argc 3, args[1] is dequeued before args[2]. With the
    // queue alone the loop does not run.
    for (int32_t i = 1; i < argc; ++i) queue->Enqueue(&args[i]);
}

void F_DsQueueDequeue(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // An empty queue leaves result as the caller set it, since Dequeue returns before releasing
    // it.
    if (CDS_Queue* queue = QueueArg(args, 0)) queue->Dequeue(&result);
}

void F_DsQueueHead(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CDS_Queue* queue = QueueArg(args, 0);
    // The value stays in the queue, unlike with Dequeue, so it is returned through DsValue_Return
    // and not moved out.
    if (queue != nullptr && queue->Head() != nullptr) DsValue_Return(&result, queue->Head());
}

void F_DsQueueTail(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CDS_Queue* queue = QueueArg(args, 0);
    if (queue != nullptr && queue->Tail() != nullptr) DsValue_Return(&result, queue->Tail());
}

void F_DsQueueWrite(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Queue* queue = QueueArg(args, 0)) DsResult_Text(result, queue->WriteText());
}

void F_DsQueueRead(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CDS_Queue* queue = QueueArg(args, 0);
    if (queue == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // The third argument is read only when argc is 3. The outcome of ReadText is dropped, so a
    // text it refuses leaves the queue unchanged without telling the caller.
    queue->ReadText(text, argc == 3 && Arg_GetInt32(args, 2) > 0);
}
