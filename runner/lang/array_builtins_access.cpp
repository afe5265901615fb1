// Lengths, the first and last element, array_get and array_get_2D, and the
// owner tag of new arrays.
#include "runner/core/array/array_access.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/lang/array_builtins_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// The read shared by array_get and Array_GetElement; target holds a record.
void ReadElement(RValue* out, RValue* target, OVObjectBase* self, int32_t index, bool forWrite)
{
    // The out-of-range record is shared by indexed reads, so it is cleared first; the message
    // below then takes its index and length from this read.
    IndexOutOfRange_Clear();
    if (!Value_GetIndexed(out, target, self, index, forWrite, false))
        Error_Show("array_get :: Index [%d] out of range [%d]", g_IndexOutOfRange.index, g_IndexOutOfRange.length);
}

void AssignLength(RValue& result, const RValue* value)
{
    RValue_AssignReal(&result, RValue_HoldsArrayRecord(value) ? value->arr->m_length : 0);
}

}  // namespace

void F_ArrayLength(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    AssignLength(result, &args[0]);
}

// Gives the length of one row: for [[1, 2], [3]] row 0 gives 2 and row 1 gives 1. A bad index, or
// a row that is no array, gives 0 without a message.
void F_ArrayLength2D(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    RValue_AssignReal(&result, 0);
    if (!RValue_HoldsArrayRecord(&args[0])) return;
    const int32_t index = Arg_GetInt32(args, 1);
    const RefArray* array = args[0].arr;
    if (index < 0 || index >= array->m_length) return;
    AssignLength(result, &array->m_pItems[index]);
}

// The height is the outer array's length; with an argument count other than 1 it stays 0.
void F_ArrayHeight2D(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, 0);
    if (argc == 1) AssignLength(result, &args[0]);
}

void F_ArrayFirst(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const RefArray* array = Arg_GetArray(args, 0);
    // An empty array leaves the result as the caller passed it in.
    if (array != nullptr && array->m_length > 0) RValue_Assign(&result, &array->m_pItems[0]);
}

void F_ArrayLast(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const RefArray* array = Arg_GetArray(args, 0);
    if (array != nullptr && array->m_length > 0) RValue_Assign(&result, &array->m_pItems[array->m_length - 1]);
}

void Array_GetElement(RValue* out, RValue* value, int32_t index, bool forWrite)
{
    RValue* target = ArrayBuiltins_Follow(value);
    if (!RValue_HoldsArrayRecord(target)) {
        // out arrives initialised, so its old value is released before undefined is written over
        // it.
        RValue_Release(out);
        RValue_InitUndefined(out);
        return;
    }
    ReadElement(out, target, nullptr, index, forWrite);
}

void F_ArrayGet(RValue& result, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RValue* target = ArrayBuiltins_Follow(&args[0]);
    if (RValue_Kind(target) != VALUE_ARRAY) {
        Error_Show("array_get :: argument 0 is not an array %d(%08x)", static_cast<int32_t>(target->kind),
                   target->kind);
        return;
    }
    // An array value without a record passes the kind test above, so it needs its own check before
    // the element read.
    if (target->arr == nullptr) {
        Error_Show("array_get :: takes 2 arguments");
        return;
    }
    const bool forWrite = argc > 2 && Arg_GetBool(args, 2);
    ReadElement(&result, target, ArrayBuiltins_Object(self), Arg_GetInt32(args, 1), forWrite);
}

void F_ArrayGet2D(RValue& result, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RValue* target = argc >= 1 ? ArrayBuiltins_Follow(&args[0]) : nullptr;
    // With no arguments target is null, but the count test fails first and keeps it from being
    // examined.
    if (argc != 3 || !RValue_HoldsArrayRecord(target)) {
        // A wrong kind is reported ahead of a wrong count: two arguments with a number first give
        // the "not an array" message.
        if (target != nullptr && RValue_Kind(target) != VALUE_ARRAY)
            Error_Show("array_get_2D :: argument 0 is not an array");
        else
            Error_Show("array_get_2D :: takes 3 arguments");
        return;
    }
    OVObjectBase* object = ArrayBuiltins_Object(self);
    const int32_t rowIndex = Arg_GetInt32(args, 1);
    const int32_t index = Arg_GetInt32(args, 2);
    // One clear serves both reads; the flag is tested once at the end and reports a miss in either
    // the row or the column.
    IndexOutOfRange_Clear();
    // Holds the row until the column has been read from it.
    HeldValue row;
    {
        // The braces end the swap before the column read, so it covers only the row read.
        ArrayOwnerSwap swap(target->arr);
        Value_GetIndexed(row.get(), target, object, rowIndex, false, false);
    }
    if (!RValue_HoldsArrayRecord(row.get()))
        Error_Show("array_get_2D :: first referenced entry is not an array");
    else
        Value_GetIndexed(&result, row.get(), object, index, false, false);
    if (g_IndexOutOfRange.flag)
        Error_Show("array_get_2d :: variable Index [%d] out of range [%d]", g_IndexOutOfRange.index,
                   g_IndexOutOfRange.length);
}

void F_ArraySetOwner(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    // Arrays built from here on are stamped with this tag, as ArrayToRValue does through
    // m_ownerTag; existing arrays keep theirs. A negative argument keeps its bit pattern in the
    // unsigned tag.
    g_CurrentArrayOwner = static_cast<uint64_t>(Arg_GetInt64(args, 0));
}
