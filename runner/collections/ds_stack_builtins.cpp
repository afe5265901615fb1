// Stack built-ins, their text forms included.
#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_builtins_internal.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_stack.h"
#include "runner/collections/ds_values.h"
#include "runner/core/routine_arguments.h"
#include "runner/script/argument_getters.h"

namespace {

// Gives the stack an argument names, or null when its index has no live structure, which makes the
// built-ins below do nothing. The optional id receives the index even when the result is null.
CDS_Stack* StackArg(const RValue* args, int32_t index, int32_t* id = nullptr)
{
    const int32_t stack = Arg_GetRefInRange(args, index, REFTYPE_DS_STACK, g_DsStacks.count, g_DsStacks.slots);
    if (id != nullptr) *id = stack;
    return DsStack_Slot(stack);
}

}  // namespace

void F_DsStackCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The id is settled before the stack exists; only the store on the next line makes the slot
    // count as used.
    const int32_t id = DsSlotTable_Reserve(&g_DsStacks);
    g_DsStacks.slots[id] = new CDS_Stack();
    RValue_InitRefTyped(&result, REFTYPE_DS_STACK, id);
}

void F_DsStackDestroy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    if (CDS_Stack* stack = StackArg(args, 0, &id)) {
        // The table lets go of the stack before it is deleted, so no lookup can return a pointer
        // to a stack being destroyed.
        g_DsStacks.slots[id] = nullptr;
        delete stack;
    }
}

void F_DsStackClear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Stack* stack = StackArg(args, 0)) stack->Clear();
}

void F_DsStackCopy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Stack* destination = StackArg(args, 0);
    const CDS_Stack* source = StackArg(args, 1);
    // Both must resolve. Copy treats null as a request to clear, which a bad source id must not
    // trigger. The same id given twice is harmless, as Copy returns at once.
    if (destination != nullptr && source != nullptr) destination->Copy(source);
}

void F_DsStackSize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Stack* stack = StackArg(args, 0)) DsResult_Real(result, stack->Size());
}

void F_DsStackEmpty(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Stack* stack = StackArg(args, 0)) DsResult_Flag(result, stack->Empty());
}

void F_DsStackPush(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    // The structure is read whether the call passed it or not.
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    CDS_Stack* stack = StackArg(args, 0);
    if (stack == nullptr) return;
    // The last argument ends on top: with argc 3, args[2] is popped before args[1]. The loop is
    // bounded by argc, the number of arguments really passed, so none is pushed that the call did
    // not give.
    for (int32_t i = 1; i < argc; ++i) stack->Push(&args[i]);
}

void F_DsStackPop(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // When the stack is empty, Pop returns false without touching result.
    if (CDS_Stack* stack = StackArg(args, 0)) stack->Pop(&result);
}

void F_DsStackTop(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CDS_Stack* stack = StackArg(args, 0);
    // Top points into the stack's own array, so the value is handed over through DsValue_Return
    // while the stack keeps its own.
    if (stack != nullptr && stack->Top() != nullptr) DsValue_Return(&result, stack->Top());
}

void F_DsStackWrite(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Stack* stack = StackArg(args, 0)) DsResult_Text(result, stack->WriteText());
}

void F_DsStackRead(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CDS_Stack* stack = StackArg(args, 0);
    if (stack == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // Checking argc first keeps a two-argument call from reading args[2]. Whether the read
    // succeeded is not passed on to the caller.
    stack->ReadText(text, argc == 3 && Arg_GetInt32(args, 2) > 0);
}
