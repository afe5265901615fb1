// array_set and array_set_2D with their pre- and post-assignment forms.
#include "runner/core/array/array_access.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/lang/array_builtins_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// The checks of the element writes: the exact count and, after a pointer is
// followed, an array with a record. Null, reported, otherwise.
RValue* CheckedTarget(int32_t argc, RValue* args, int32_t wanted, const char* name)
{
    RValue* target = argc >= 1 ? ArrayBuiltins_Follow(&args[0]) : nullptr;
    if (argc == wanted && RValue_HoldsArrayRecord(target)) return target;
    if (target != nullptr && RValue_Kind(target) != VALUE_ARRAY)
        Error_Show("%s :: argument 0 is not an array", name);
    else
        Error_Show("%s :: takes %d arguments", name, wanted);
    return nullptr;
}

// Writes the value at index of the record itself, growing it for an index
// past the end. True when nothing was reported.
bool WriteElement(RefArray* array, const RValue* value, OVObjectBase* self, int32_t index, const char* name)
{
    const bool immutable = Array_IsImmutable(array);
    ArrayStorage_Reserve(array, index);
    Array_SetElement(array, value, self, index);
    if (g_IndexOutOfRange.flag) {
        Error_Show("%s :: variable Index [%d] out of range [%d]", name, g_IndexOutOfRange.index,
                   g_IndexOutOfRange.length);
        return false;
    }
    return !immutable;
}

void Set(RValue& result, CInstance* self, int32_t argc, RValue* args, const char* name, bool answerValue)
{
    RValue* target = CheckedTarget(argc, args, 3, name);
    if (target == nullptr) return;
    IndexOutOfRange_Clear();
    const bool written = WriteElement(target->arr, &args[2], ArrayBuiltins_Object(self), Arg_GetInt32(args, 1), name);
    if (written && answerValue) RValue_Assign(&result, &args[2]);
}

enum class Answer { Nothing, Value, Previous };

struct Set2DNames {
    const char* name;     // of the count, kind and index messages
    const char* rowName;  // of the row message, spelt with a capital D
};

void Set2D(RValue& result, CInstance* self, int32_t argc, RValue* args, Set2DNames names, Answer answer)
{
    RValue* target;
    if (answer == Answer::Nothing) {
        // The plain form checks the count first and passes over an array
        // value without a record in silence.
        if (argc != 4) {
            Error_Show("%s :: takes 4 arguments", names.name);
            return;
        }
        target = ArrayBuiltins_Follow(&args[0]);
        if (RValue_Kind(target) != VALUE_ARRAY) {
            Error_Show("%s :: argument 0 is not an array", names.name);
            return;
        }
        if (target->arr == nullptr) return;
    } else {
        target = CheckedTarget(argc, args, 4, names.name);
        if (target == nullptr) return;
    }

    OVObjectBase* object = ArrayBuiltins_Object(self);
    const int32_t rowIndex = Arg_GetInt32(args, 1);
    const int32_t index = Arg_GetInt32(args, 2);
    IndexOutOfRange_Clear();
    HeldValue fetched;
    {
        ArrayOwnerSwap swap(target->arr);
        ArrayStorage_Reserve(target->arr, rowIndex);
        Value_GetIndexed(fetched.get(), target, object, rowIndex, true, true);
    }
    RValue* row = RValue_Kind(fetched.get()) == VALUE_PTR ? static_cast<RValue*>(fetched.get()->ptr) : nullptr;
    if (row == nullptr || !RValue_HoldsArrayRecord(row)) {
        Error_Show("%s :: first referenced entry is not an array", names.rowName);
        return;
    }
    // The row's slot may move if a property getter below changes the outer
    // array; its record does not.
    RefArray* rowArray = row->arr;
    if (answer == Answer::Previous) Value_GetIndexed(&result, row, object, index, false, false);
    const bool written = WriteElement(rowArray, &args[3], object, index, names.name);
    if (written && answer == Answer::Value) RValue_Assign(&result, &args[3]);
}

}  // namespace

void F_ArraySet(RValue& result, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    Set(result, self, argc, args, "array_set", false);
}

void F_ArraySetPre(RValue& result, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    Set(result, self, argc, args, "array_set_pre", true);
}

void F_ArraySetPost(RValue& result, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RValue* target = ArrayBuiltins_Follow(&args[0]);
    OVObjectBase* object = ArrayBuiltins_Object(self);
    const int32_t index = Arg_GetInt32(args, 1);
    IndexOutOfRange_Clear();
    if (!Value_GetIndexed(&result, target, object, index, false, false)) {
        Error_Show("array_set_post :: variable Index [%d] out of range [%d]", g_IndexOutOfRange.index,
                   g_IndexOutOfRange.length);
        return;
    }
    // A value that is no array was refused by the read.
    if (RValue_HoldsArrayRecord(target)) Array_SetElement(target->arr, &args[2], object, index);
}

void F_ArraySet2D(RValue& result, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    Set2D(result, self, argc, args, {"array_set_2d", "array_set_2D"}, Answer::Nothing);
}

void F_ArraySet2DPre(RValue& result, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    Set2D(result, self, argc, args, {"array_set_2d_pre", "array_set_2D_pre"}, Answer::Value);
}

void F_ArraySet2DPost(RValue& result, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    Set2D(result, self, argc, args, {"array_set_2d_post", "array_set_2D_post"}, Answer::Previous);
}
