// The built-ins that call a game function over a range: array_foreach,
// array_map(_ext), array_filter(_ext), array_find_index, array_any,
// array_all, array_copy_while and array_reduce.
#include "runner/core/array/array_access.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/lang/array_builtins_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// The array (argument 0) and the function (argument 1) of a walk; false,
// with the getters' reports, when either is missing or unusable.
bool TakeWalkArguments(CInstance* self, CInstance* other, int32_t argc, RValue* args, bool mutableArray,
                       RefArray** array, ArrayCallback* callback)
{
    // Fewer than two arguments fail here without a report, so a built-in that wants a message for
    // that case has to show it before calling, as F_ArrayMap does.
    if (argc < 2) return false;
    *array = Arg_GetArray(args, 0, mutableArray);
    // The function is looked at only once the array has been accepted, so a call with both
    // arguments wrong gets the array's report alone.
    return *array != nullptr && ArrayCallback_FromArgument(callback, self, other, args, 1);
}

// The walk of array_find_index, array_any and array_all: the position of the
// first element whose call answers `wanted`, or -1.
int32_t FindFirst(CInstance* self, CInstance* other, int32_t argc, RValue* args, bool wanted)
{
    RefArray* array;
    ArrayCallback callback;
    if (!TakeWalkArguments(self, other, argc, args, false, &array, &callback)) return -1;
    int32_t found = -1;
    // The range arguments start at index 2, after the array and the function. The range is worked
    // out from the length before the first call and stays fixed, even if a call changes the array.
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 2);
    ArrayCallback_Walk(callback, array, range, [&](int32_t position, const RValue*, const RValue* answer) {
        // A visitor's true means go on. With `wanted` false the search is for the first failing
        // element, which is what F_ArrayAll needs.
        if (RValue_ToBool(answer) != wanted) return true;
        // This is the index in the array, not the step of the walk. In a range that runs downward,
        // the first match met is therefore the one with the highest index.
        found = position;
        return false;
    });
    return found;
}

}  // namespace

void F_ArrayForeach(RValue& /*result*/, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RefArray* array;
    ArrayCallback callback;
    if (!TakeWalkArguments(self, other, argc, args, false, &array, &callback)) return;
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 2);
    // The answers are ignored and the visitor never stops the walk, so it ends early only when a
    // call reports a script exception.
    ArrayCallback_Walk(callback, array, range, [](int32_t, const RValue*, const RValue*) { return true; });
}

void F_ArrayMap(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    // The result becomes an empty array before anything can fail, so each early return below
    // leaves an empty array as the result.
    RefArray* mapped = ArrayBuiltins_NewResult(result, 0);
    if (argc < 2) {
        Error_Show("array_map : requires at least 2 arguments");
        return;
    }
    RefArray* array;
    ArrayCallback callback;
    if (!TakeWalkArguments(self, other, argc, args, false, &array, &callback)) return;
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 2);
    // Room for one answer per step is made up front, because ArrayBuiltins_Store writes only
    // within the length.
    ArrayStorage_SetLength(mapped, range.count);
    int32_t made = 0;
    ArrayCallback_Walk(callback, array, range, [&](int32_t, const RValue*, const RValue* answer) {
        // Answers are packed by their own counter, not by position, so skipped positions leave no
        // gaps. If the first of five calls cuts the array to 3 elements, positions 3 and 4 are
        // skipped and `made` ends at 3.
        ArrayBuiltins_Store(mapped, made++, answer);
        return true;
    });
    // Cuts off the slots reserved for steps that gave no answer.
    RefArray_Resize(mapped, made);
}

void F_ArrayMapExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RefArray* array;
    ArrayCallback callback;
    // The array is requested as mutable because the answers replace its own elements.
    if (!TakeWalkArguments(self, other, argc, args, true, &array, &callback)) return;
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 2);
    int32_t mapped = 0;
    ArrayCallback_Walk(callback, array, range, [&](int32_t position, const RValue*, const RValue* answer) {
        // The call itself may have cut this position off.
        if (position < array->m_length) {
            Array_SetElement(array, answer, ArrayBuiltins_Object(self), position);
            // Counts the elements written, so positions cut off during the walk are missing from
            // the returned number.
            ++mapped;
        }
        return true;
    });
    RValue_AssignReal(&result, mapped);
}

void F_ArrayFilter(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RefArray* kept = ArrayBuiltins_NewResult(result, 0);
    RefArray* array;
    ArrayCallback callback;
    if (!TakeWalkArguments(self, other, argc, args, false, &array, &callback)) return;
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 2);
    // Every element might be kept, so the storage starts at the full range and is trimmed after
    // the walk.
    ArrayStorage_SetLength(kept, range.count);
    int32_t count = 0;
    ArrayCallback_Walk(callback, array, range, [&](int32_t, const RValue* element, const RValue* answer) {
        // What is stored is the element as held from before the call, not the answer. A function
        // that overwrites its own array slot does not change what is kept. For [5, 6, 7, 8] and a
        // test for even numbers, the result is [6, 8].
        if (RValue_ToBool(answer)) ArrayBuiltins_Store(kept, count++, element);
        return true;
    });
    RefArray_Resize(kept, count);
}

void F_ArrayFilterExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RefArray* array;
    ArrayCallback callback;
    if (!TakeWalkArguments(self, other, argc, args, true, &array, &callback)) return;
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 2);
    int32_t kept = 0;
    // Compacting in place works because the number kept never exceeds the steps already walked, so
    // a write never lands on an element still to be read. [5, 6, 7, 8] with a test for even
    // numbers becomes [6, 8, 7, 8] and the result is 2: the array keeps its length, and the caller
    // uses the count to tell where the kept part ends.
    ArrayCallback_Walk(callback, array, range, [&](int32_t, const RValue* element, const RValue* answer) {
        if (!RValue_ToBool(answer)) return true;
        // Kept elements close up from the start of the range, in walk order.
        const int32_t target = range.Position(kept++);
        // The length is checked again because the call may have shortened the array, and a write
        // past the end would grow it back.
        if (target < array->m_length) Array_SetElement(array, element, ArrayBuiltins_Object(self), target);
        return true;
    });
    RValue_AssignReal(&result, kept);
}

void F_ArrayFindIndex(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    // The answer is -1 both when nothing matches and when the arguments are unusable.
    RValue_AssignReal(&result, FindFirst(self, other, argc, args, true));
}

void F_ArrayAny(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    // An empty range gives false, since no position is found.
    RValue_AssignBool(&result, FindFirst(self, other, argc, args, true) >= 0);
}

// Looks for the first element that fails the test and stops there. For [2, 4, 5] and a test for
// even numbers, FindFirst gives 2, so the result is false.
void F_ArrayAll(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    // No walk, or an empty one, leaves it true.
    RValue_AssignBool(&result, FindFirst(self, other, argc, args, false) < 0);
}

void F_ArrayCopyWhile(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RefArray* copied = ArrayBuiltins_NewResult(result, 0);
    RefArray* array;
    ArrayCallback callback;
    if (!TakeWalkArguments(self, other, argc, args, false, &array, &callback)) return;
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 2);
    ArrayStorage_SetLength(copied, range.count);
    int32_t count = 0;
    ArrayCallback_Walk(callback, array, range, [&](int32_t, const RValue* element, const RValue* answer) {
        // The first false answer ends the walk, and its element is left out. [2, 4, 5, 6] with a
        // test for even numbers gives [2, 4], where F_ArrayFilter would also keep the 6.
        if (!RValue_ToBool(answer)) return false;
        ArrayBuiltins_Store(copied, count++, element);
        return true;
    });
    RefArray_Resize(copied, count);
}

// Folds the range into one value with a loop of its own, because the function takes three
// arguments (accumulator, element, index) and each answer feeds the next call. Summing [1, 2, 3]
// without an initial value calls (1, 2, 1) and (3, 3, 2) and gives 6.
void F_ArrayReduce(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RefArray* array;
    ArrayCallback callback;
    if (!TakeWalkArguments(self, other, argc, args, false, &array, &callback)) return;
    // The range arguments start one place later than in the other built-ins, since argument 2 is
    // the initial value.
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 3);
    HeldValue accumulator;
    int32_t k = 0;
    if (argc >= 3) {
        // With an initial value an empty range is no error: the loop does not run and the initial
        // value is the result.
        RValue_Assign(accumulator.get(), &args[2]);
    } else if (range.count == 0) {
        Error_Show("array_reduce :: called with both empty array and no initial value");
        return;
    } else {
        // The first element of the walk seeds the accumulator and is not passed as an element. A
        // range of one element is returned without any call.
        RValue_Assign(accumulator.get(), &array->m_pItems[range.start]);
        k = 1;
    }
    for (; k < range.count; ++k) {
        const int32_t position = range.Position(k);
        if (position >= array->m_length) continue;  // cut off by an earlier call
        HeldValue answer;
        bool goOn;
        {
            // The function gets copies of its own, so overwriting its arguments changes neither
            // the accumulator nor the array. They are released at the end of this block, before
            // the answer is taken over.
            CallArguments<3> arguments;
            arguments.Copy(0, accumulator.get());
            arguments.Copy(1, &array->m_pItems[position]);
            arguments.Real(2, position);
            goOn = callback.Call(answer.get(), 3, arguments.get());
        }
        // After a script exception the result is left unassigned and the partial accumulator is
        // dropped.
        if (!goOn) return;
        RValue_Assign(accumulator.get(), answer.get());
    }
    RValue_Assign(&result, accumulator.get());
}
