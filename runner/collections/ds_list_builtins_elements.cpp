// List built-ins: single elements by position and by value.
#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_builtins_internal.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/console.h"
#include "runner/script/argument_getters.h"

namespace {

// The element at the position the second argument names, or null.
RValue* ListElementArg(RValue* args)
{
    // Null covers both an argument that resolves to no list and a position outside the list, so
    // callers cannot tell the two apart.
    const CDS_List* list = DsList_FromArg(args, 0);
    if (list == nullptr) return nullptr;
    return list->Get(Arg_GetInt32(args, 1));
}

void MarkListElement(RValue& result, RValue* args, uint32_t mark)
{
    RValue* element = ListElementArg(args);
    if (element == nullptr) {
        DsResult_Real(result, -1.0);
        return;
    }
    // The mark is a bit set in the stored element's own kind, not in a copy, because Clear and the
    // destructor look there to decide which nested structures to destroy.
    element->kind |= mark;
    DsValue_Return(&result, element);
}

}  // namespace

void F_DsListFindIndex(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // A result of -1 means no element compares equal; with no list, the result is not written at
    // all.
    if (const CDS_List* list = DsList_FromArg(args, 0)) DsResult_Real(result, list->FindIndex(&args[1]));
}

void F_DsListFindValue(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const RValue* element = ListElementArg(args)) DsValue_Return(&result, element);
}

void F_DsListIsMap(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Only the mark is tested, so an element that holds a map's id but was never marked answers
    // false.
    if (const RValue* element = ListElementArg(args)) RValue_InitBool(&result, (element->kind & DS_MARK_MAP) != 0);
}

void F_DsListIsList(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const RValue* element = ListElementArg(args)) RValue_InitBool(&result, (element->kind & DS_MARK_LIST) != 0);
}

void F_DsListMarkAsList(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MarkListElement(result, args, DS_MARK_LIST);
}

void F_DsListMarkAsMap(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MarkListElement(result, args, DS_MARK_MAP);
}

void F_DsListSet(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    CDS_List* list = DsList_FromArg(args, 0, &id);
    if (list == nullptr) return;
    const int32_t position = Arg_GetInt32(args, 1);
    // Unlike the other two set built-ins, this one only tells the console.
    if (position < 0) {
        g_OutputConsole->Output("LIST %d index is negative (%d)\n", id, position);
        return;
    }
    // A position past the end grows the list: setting 10 on a list of 3 elements makes the count
    // 11. The null out drops the old value.
    list->Set(position, &args[2], nullptr);
}

void F_DsListSetPost(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* list = DsList_FromArg(args, 0);
    if (list == nullptr) return;
    // The result receives what the position held before the store; for a negative position Set
    // reports and leaves the result alone.
    list->Set(Arg_GetInt32(args, 1), &args[2], &result);
}

void F_DsListSetPre(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_List* list = DsList_FromArg(args, 0);
    if (list == nullptr) return;
    // Set answers its out argument, so the result has to be passed for success to differ from
    // null, even though the old value it receives is not wanted. That value is released before the
    // newly stored argument is copied over it.
    if (list->Set(Arg_GetInt32(args, 1), &args[2], &result) == nullptr) return;
    RValue_Release(&result);
    RValue_CopyConstruct(&result, &args[2]);
}
