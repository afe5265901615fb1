// array_create, array_create_ext, array_copy, array_delete, array_insert,
// array_push, array_pop, array_shift and array_resize.
#include <climits>
#include <cstring>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/lang/array_builtins_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// A length no record can hold ends the game as a failed allocation would.
int32_t CheckedLength(int64_t length)
{
    // Callers must add in 64 bits before calling; a sum made in 32 bits would already have
    // overflowed.
    if (length > INT32_MAX) MemoryManager::ReportAllocFailure(sizeof(RValue) * static_cast<uint64_t>(length));
    return static_cast<int32_t>(length);
}

void MoveElements(RefArray* array, int32_t to, int32_t from, int32_t count)
{
    // The ranges may overlap, hence memmove. The bytes move without any change to reference
    // counts, so whatever the target slots held must be released first, and source slots left
    // behind must not be released as well.
    if (count > 0)
        std::memmove(static_cast<void*>(array->m_pItems + to), array->m_pItems + from,
                     sizeof(RValue) * static_cast<size_t>(count));
}

// Counted copies of a range of an array's elements, released however the
// scope ends (a property setter may throw).
class RangeSnapshot {
public:
    RangeSnapshot(const RefArray* array, const ArrayRange& range) : m_count(range.count)
    {
        m_values = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(m_count)));
        // Copies are stored in walk order, so At(k) is the element of step k even when the range
        // runs downward.
        for (int32_t k = 0; k < m_count; ++k) RValue_CopyConstruct(&m_values[k], &array->m_pItems[range.Position(k)]);
    }
    ~RangeSnapshot()
    {
        for (int32_t k = 0; k < m_count; ++k) RValue_Release(&m_values[k]);
        MM_Free(m_values);
    }
    // A copy would share m_values, and both destructors would release the same elements and free
    // the same block.
    RangeSnapshot(const RangeSnapshot&) = delete;
    RangeSnapshot& operator=(const RangeSnapshot&) = delete;

    const RValue* At(int32_t k) const { return &m_values[k]; }

private:
    RValue* m_values;
    int32_t m_count;
};

// Writes args[first..argc) at position, position + 1, ..., the last value
// first, into an array already long enough to hold them.
void WriteValues(RValue* arrayValue, CInstance* self, int32_t argc, RValue* args, int32_t first, int32_t position)
{
    // The swap covers the whole loop and is undone when the scope ends, also when a write throws.
    ArrayOwnerSwap swap(arrayValue->arr);
    // For an insert at position 1 of two values, first is 2 and argc is 4: args[3] goes to index
    // 2, then args[2] to index 1.
    for (int32_t j = argc - first - 1; j >= 0; --j)
        Value_SetIndexed(arrayValue, &args[first + j], ArrayBuiltins_Object(self), position + j);
}

}  // namespace

void F_ArrayCreate(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RefArray* array = ArrayBuiltins_NewResult(result, 0);
    if (argc < 1) return;
    const int32_t size = Arg_GetInt32(args, 0);
    // A size below 1 leaves the empty array made above.
    if (size < 1) return;
    ArrayStorage_SetLength(array, size);
    // Without a value argument the elements stay the real 0 that ArrayStorage_SetLength gives
    // them.
    if (argc < 2) return;
    GCContextScope context(array->m_pOwner);
    // The new slots hold nothing that needs releasing, so the value can be constructed straight
    // into them.
    for (int32_t i = size - 1; i >= 0; --i) RValue_CopyConstruct(&array->m_pItems[i], &args[1]);
}

void F_ArrayCreateExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RefArray* array = ArrayBuiltins_NewResult(result, 0);
    ArrayCallback callback;
    if (!ArrayCallback_FromArgument(&callback, self, other, args, 1)) return;
    const int32_t size = Arg_GetInt32(args, 0);
    if (size < 1) return;
    // The full length is set before the first call, so each answer has its slot, and elements not
    // reached read as the real 0.
    ArrayStorage_SetLength(array, size);
    for (int32_t i = 0; i < size; ++i) {
        HeldValue answer;
        CallArguments<1> arguments;
        arguments.Real(0, i);
        const bool goOn = callback.Call(answer.get(), 1, arguments.get());
        ArrayBuiltins_Store(array, i, answer.get());
        // The answer is stored before the walk ends on a script exception. The array keeps its
        // requested length.
        if (!goOn) return;
    }
}

void F_ArrayCopy(RValue& /*result*/, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc != 5) {
        Error_Show("array_copy :: takes 5 arguments");
        return;
    }
    RefArray* dest = Arg_GetArray(args, 0, true);
    if (dest == nullptr) return;
    const RefArray* source = Arg_GetArray(args, 2);
    if (source == nullptr) return;
    const ArrayRange range = ArrayRange_Make(source->m_length, &args[3], &args[4]);
    if (range.count == 0) return;

    const int32_t m = dest->m_length;
    int32_t d = Arg_GetInt32(args, 1);
    // A negative index counts from the end and stops at the start: in an array of 5, -2 becomes 3,
    // and -9 becomes -5 and then 0. An index past the end is kept and lengthens the array.
    if (d < -m) d = -m;
    if (d < 0) d += m;
    if (dest == source) {
        // Within one array the whole range is read before anything is
        // written, so overlapping ranges copy what the array held.
        const RangeSnapshot held(source, range);
        // The element of step k goes to d + k, so a range that runs downward arrives reversed.
        // With d 3 and 4 elements, length 7 is checked and index 6 reserved. Copying the first
        // three elements of [1, 2, 3, 4] to index 1 gives [1, 1, 2, 3].
        ArrayStorage_Reserve(dest, CheckedLength(static_cast<int64_t>(d) + range.count) - 1);
        for (int32_t k = range.count - 1; k >= 0; --k)
            Array_SetElement(dest, held.At(k), ArrayBuiltins_Object(self), d + k);
        return;
    }
    ArrayStorage_Reserve(dest, CheckedLength(static_cast<int64_t>(d) + range.count) - 1);
    // From the last element of the range back, each source element read just
    // before its write.
    for (int32_t k = range.count - 1; k >= 0; --k) {
        const int32_t from = range.Position(k);
        if (from >= source->m_length) continue;  // a property setter shortened the source
        Array_SetElement(dest, &source->m_pItems[from], ArrayBuiltins_Object(self), d + k);
    }
}

void F_ArrayDelete(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc < 3) {
        Error_Show("array_delete :: takes 3 arguments.");
        return;
    }
    RefArray* array = Arg_GetArray(args, 0, true);
    if (array == nullptr) return;
    const ArrayRange range = ArrayRange_Make(array->m_length, &args[1], &args[2]);
    if (range.count == 0) return;
    // A range that runs downward covers the same block of positions, so the deletion works from
    // its lowest index upward.
    const int32_t low = range.Lowest();
    const int32_t end = low + range.count;
    for (int32_t i = low; i < end; ++i) {
        // The deleted values must be released here, because the move below overwrites their slots
        // without releasing them.
        RValue_Release(&array->m_pItems[i]);
        RValue_InitUndefined(&array->m_pItems[i]);
    }
    // Deleting 2 elements at index 1 of 6 gives low 1 and end 3: the three elements from index 3
    // move to index 1, and the length becomes 4.
    MoveElements(array, low, end, array->m_length - end);
    // The slots past the new length may still hold the bytes of elements that moved down.
    // ArrayStorage_SetLength releases nothing, so those elements keep their references.
    ArrayStorage_SetLength(array, array->m_length - range.count);
}

void F_ArrayInsert(RValue& /*result*/, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc >= 1 && Arg_GetArray(args, 0, true) == nullptr) return;
    if (argc < 3) {
        Error_Show("array_insert :: takes at least 3 arguments.");
        return;
    }
    RefArray* array = args[0].arr;
    const int32_t n = array->m_length;
    int32_t position = Arg_GetInt32(args, 1);
    if (position < -n) position = -n;
    if (position < 0) position += n;
    const int32_t added = argc - 2;
    // A position past the end leaves a gap that reads as the real 0: with 3 elements, position 5
    // and 2 values, the length becomes 7 and indices 3 and 4 are the gap.
    ArrayStorage_SetLength(array, CheckedLength(static_cast<int64_t>(position > n ? position : n) + added));
    if (position < n) {
        MoveElements(array, position + added, position, n - position);
        // After the move the opened slots may still hold the bytes of elements that now live
        // further up. Clearing them keeps the writes below from releasing those elements. With 4
        // elements, position 1 and 2 values, indices 1 to 3 move to 3 to 5 and slots 1 and 2 are
        // cleared.
        std::memset(static_cast<void*>(array->m_pItems + position), 0, sizeof(RValue) * static_cast<size_t>(added));
    }
    WriteValues(&args[0], self, argc, args, 2, position);
}

void F_ArrayPush(RValue& /*result*/, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    RefArray* array = Arg_GetArray(args, 0, true);
    if (array == nullptr || argc < 2) return;
    const int32_t n = array->m_length;
    // The array grows once for all values, since WriteValues needs the room to be there. With 3
    // elements and 2 values, the length becomes 5 and indices 4 and 3 are written in that order.
    ArrayStorage_SetLength(array, CheckedLength(static_cast<int64_t>(n) + argc - 1));
    WriteValues(&args[0], self, argc, args, 1, n);
}

void F_ArrayPop(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    RefArray* array = Arg_GetArray(args, 0, true);
    // An empty array leaves the result as it was.
    if (array == nullptr || array->m_length == 0) return;
    RValue* last = &array->m_pItems[array->m_length - 1];
    // The result takes its own reference before the slot gives up its one; the other way round,
    // the value could be freed before it is copied.
    RValue_Assign(&result, last);
    RValue_Release(last);
    RValue_InitUndefined(last);
    // Shrinking releases nothing, which is why the slot was emptied first.
    ArrayStorage_SetLength(array, array->m_length - 1);
}

void F_ArrayShift(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    RefArray* array = Arg_GetArray(args, 0, true);
    if (array == nullptr || array->m_length == 0) return;
    RValue* first = &array->m_pItems[0];
    RValue_Assign(&result, first);
    RValue_Release(first);
    RValue_InitUndefined(first);
    // Each remaining element moves down one place, so the work grows with the length, unlike in
    // F_ArrayPop. The first slot has to be released before this, as the move overwrites it.
    MoveElements(array, 0, 1, array->m_length - 1);
    ArrayStorage_SetLength(array, array->m_length - 1);
}

void F_ArrayResize(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    RefArray* array = Arg_GetArray(args, 0, true);
    if (array == nullptr) return;
    // The size is read only after the array has been accepted.
    RefArray_Resize(array, Arg_GetInt32(args, 1));
}
