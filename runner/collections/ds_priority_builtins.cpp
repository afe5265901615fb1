// Priority-queue built-ins, their text forms included.
#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_builtins_internal.h"
#include "runner/collections/ds_priority.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/script/argument_getters.h"

namespace {

// Turns an argument into a live queue, or null when the slot has none. The slot number is written
// to id in either case, so callers use it only after checking the queue.
CDS_Priority* PriorityArg(const RValue* args, int32_t index, int32_t* id = nullptr)
{
    const int32_t priority =
        Arg_GetRefInRange(args, index, REFTYPE_DS_PRIORITY, g_DsPriorities.count, g_DsPriorities.slots);
    if (id != nullptr) *id = priority;
    return DsPriority_Slot(priority);
}

void ReturnValueAt(RValue& result, const CDS_Priority* queue, int32_t i)
{
    // An empty queue gives position -1 and the result stays as it was. The deleting forms differ:
    // they write the real 0 first.
    if (i >= 0) DsValue_Return(&result, &queue->m_pValues[i]);
}

}  // namespace

// The slot number becomes a typed reference, which PriorityArg later resolves against the same
// table.
void F_DsPriorityCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    const int32_t id = DsSlotTable_Reserve(&g_DsPriorities);
    g_DsPriorities.slots[id] = new CDS_Priority();
    RValue_InitRefTyped(&result, REFTYPE_DS_PRIORITY, id);
}

void F_DsPriorityDestroy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    if (CDS_Priority* queue = PriorityArg(args, 0, &id)) {
        // The slot is emptied before the delete, so the table does not point at a queue being torn
        // down. The destructor then frees the arrays and detaches the proxy through Clear.
        g_DsPriorities.slots[id] = nullptr;
        delete queue;
    }
}

void F_DsPriorityClear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Priority* queue = PriorityArg(args, 0)) queue->Clear();
}

void F_DsPriorityCopy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Priority* destination = PriorityArg(args, 0);
    const CDS_Priority* source = PriorityArg(args, 1);
    // If either argument fails to resolve, the destination is left alone; Copy's clearing on a
    // null source is not reached from here.
    if (destination != nullptr && source != nullptr) destination->Copy(source);
}

void F_DsPrioritySize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Priority* queue = PriorityArg(args, 0)) DsResult_Real(result, queue->Size());
}

void F_DsPriorityEmpty(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Priority* queue = PriorityArg(args, 0)) DsResult_Flag(result, queue->Empty());
}

void F_DsPriorityAdd(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Priority* queue = PriorityArg(args, 0)) queue->Add(&args[1], &args[2]);
}

// Only the first entry with the value changes. If "a" is stored with priorities 1 and 5, setting 9
// leaves 9 and 5.
void F_DsPriorityChangePriority(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Priority* queue = PriorityArg(args, 0)) queue->ChangePriority(&args[1], &args[2]);
}

void F_DsPriorityFindPriority(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CDS_Priority* queue = PriorityArg(args, 0);
    if (queue == nullptr) return;
    // A value that is not in the queue gives null, and the result is then left unwritten.
    if (const RValue* priority = queue->FindPriority(&args[1])) DsValue_Return(&result, priority);
}

void F_DsPriorityDeleteValue(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Priority* queue = PriorityArg(args, 0)) queue->DeleteValue(&args[1]);
}

// With (a, 3), (b, 1), (c, 2) the result is b, and c moves into position 1 beside its priority.
void F_DsPriorityDeleteMin(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Priority* queue = PriorityArg(args, 0)) queue->DeleteMin(&result);
}

void F_DsPriorityFindMin(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Priority* queue = PriorityArg(args, 0)) ReturnValueAt(result, queue, queue->FindMinIndex());
}

void F_DsPriorityDeleteMax(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Priority* queue = PriorityArg(args, 0)) queue->DeleteMax(&result);
}

// Reads without removing, so repeated calls give the same entry until the queue changes.
void F_DsPriorityFindMax(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Priority* queue = PriorityArg(args, 0)) ReturnValueAt(result, queue, queue->FindMaxIndex());
}

void F_DsPriorityWrite(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Priority* queue = PriorityArg(args, 0)) DsResult_Text(result, queue->WriteText());
}

void F_DsPriorityRead(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CDS_Priority* queue = PriorityArg(args, 0);
    if (queue == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // The third argument is read only when exactly three were passed; with two the test stops at
    // argc and the text is read as not legacy.
    queue->ReadText(text, argc == 3 && Arg_GetBool(args, 2));
}
