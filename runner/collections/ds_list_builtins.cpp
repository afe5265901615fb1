// List built-ins: the list as a whole.
#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_builtins_internal.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/routine_arguments.h"
#include "runner/script/argument_getters.h"

void F_DsListCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // One lock spans taking the id and filling its slot, so no other holder of the lock meets the
    // id between the two steps.
    DsLockScope lock;
    const int32_t id = DsSlotTable_Reserve(&g_DsLists);
    g_DsLists.slots[id] = new CDS_List();
    RValue_InitRefTyped(&result, REFTYPE_DS_LIST, id);
}

void F_DsListDestroy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The index is resolved and destroyed under the same lock, so the list found is still the one
    // in that slot.
    DsLockScope lock;
    DsList_DestroyAt(DsList_IndexArg(args, 0));
}

void F_DsListClear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Clear takes this lock again itself, so the lock has to allow nesting on one thread.
    DsLockScope lock;
    if (CDS_List* list = DsList_FromArg(args, 0)) list->Clear();
}

void F_DsListCopy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* destination = DsList_FromArg(args, 0);
    const CDS_List* source = DsList_FromArg(args, 1);
    // The source is tested here because Copy treats a null source as a request to clear; without
    // the test, a bad source id would empty the destination.
    if (destination != nullptr && source != nullptr) destination->Copy(source);
}

void F_DsListSize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // When the argument resolves to no list, the result is left as the caller set it.
    if (const CDS_List* list = DsList_FromArg(args, 0)) DsResult_Real(result, list->Size());
}

void F_DsListEmpty(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_List* list = DsList_FromArg(args, 0)) DsResult_Flag(result, list->Empty());
}

void F_DsListAdd(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    // The structure is read whether the call passed it or not.
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    CDS_List* list = DsList_FromArg(args, 0);
    if (list == nullptr) return;
    // Index 0 is the list itself, so a call with argc 4 appends three values in argument order,
    // and one with only the list appends none.
    for (int32_t i = 1; i < argc; ++i) list->Add(&args[i]);
}

void F_DsListInsert(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* list = DsList_FromArg(args, 0);
    if (list == nullptr) return;
    // On a list of 3 elements, positions 0 to 3 are taken, 3 being an append; others are dropped
    // without a report.
    list->Insert(Arg_GetInt32(args, 1), &args[2]);
}

void F_DsListReplace(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* list = DsList_FromArg(args, 0);
    if (list == nullptr) return;
    list->Replace(Arg_GetInt32(args, 1), &args[2]);
}

void F_DsListDelete(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* list = DsList_FromArg(args, 0);
    if (list == nullptr) return;
    // Later elements move down by one: deleting position 1 of a, b, c leaves a, c with c at
    // position 1.
    list->Delete(Arg_GetInt32(args, 1));
}

void F_DsListSort(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* list = DsList_FromArg(args, 0);
    if (list == nullptr) return;
    list->Sort(Arg_GetBool(args, 1));
}

void F_DsListShuffle(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // A list of 5 elements makes 40 swaps and so 80 draws; an empty one draws nothing and leaves
    // the random sequence where it was.
    if (CDS_List* list = DsList_FromArg(args, 0)) list->Shuffle();
}
