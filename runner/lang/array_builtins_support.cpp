/*
 * Holds what the array built-ins share: turning offset and length arguments into a walk, changing
 * an array's storage, building result arrays and preparing script callbacks. Growth through
 * ArrayStorage_Reserve and resizing through RefArray_Resize both end in ArrayStorage_SetLength,
 * which replaces the element block. New result arrays take their owner tag from the global
 * g_CurrentArrayOwner, which ArrayOwnerSwap replaces for the length of a scope.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/method_call.h"
#include "runner/core/value/conversions.h"
#include "runner/lang/array_builtins_internal.h"
#include "runner/script/argument_getters.h"

// --- ranges ------------------------------------------------------------------------

namespace {

// NaN is refused along with the non-numeric kinds, since it would slip through the comparisons
// that clamp a range.
bool IsNumber(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: return !std::isnan(value->real);
    case VALUE_INT32:
    case VALUE_INT64: return true;
    default: return false;
    }
}

}  // namespace

// The positions of the resulting walk lie within 0 to n - 1. For n = 5, offset -2 and length -3,
// start is 3, step is -1 and count is 3, which visits 3, 2 and 1.
ArrayRange ArrayRange_Make(int32_t n, const RValue* offset, const RValue* length)
{
    const double first = offset != nullptr && IsNumber(offset) ? RValue_ToReal(offset) : 0.0;
    // A negative offset counts from the end: with n = 5, -2 gives 3, -9 gives 0, and 9 gives 5.
    // Clamping happens in double, so a huge offset cannot overflow the cast to int32_t.
    const double start = first >= 0 ? std::min(first, static_cast<double>(n)) : std::max(first + n, 0.0);
    ArrayRange range{static_cast<int32_t>(start), 1, 0};

    double wanted;
    if (length == nullptr) {
        wanted = n;
    } else if (IsNumber(length)) {
        wanted = RValue_ToReal(length);
    } else {
        // A length that is given but is no number walks backward from start to index 0: start 3
        // gives -4, hence four elements.
        wanted = -(static_cast<double>(range.start) + 1);
    }
    double bound;
    if (wanted >= 0) {
        bound = static_cast<double>(n) - range.start;
    } else {
        range.step = -1;
        wanted = -wanted;
        bound = static_cast<double>(range.start) + 1;
    }
    range.count = static_cast<int32_t>(std::min(wanted, bound));

    // A backward walk from just past the end starts at the last element.
    if (range.step < 0 && range.start == n && range.count > 0) {
        // The missing slot past the end uses up one step. With n = 5, offset 5 and length -2, the
        // walk becomes start 4 and count 1. For an empty array the count drops to 0.
        range.start = n - 1;
        --range.count;
    }
    return range;
}

ArrayRange ArrayRange_FromArguments(int32_t n, int32_t argc, const RValue* args, int32_t offsetIndex)
{
    // A null pointer stands for an omitted argument, which ArrayRange_Make treats differently from
    // a length that is present but not numeric.
    return ArrayRange_Make(n, offsetIndex < argc ? &args[offsetIndex] : nullptr,
                           offsetIndex + 1 < argc ? &args[offsetIndex + 1] : nullptr);
}

// --- storage -----------------------------------------------------------------------

void ArrayStorage_SetLength(RefArray* array, int32_t length)
{
    if (length == array->m_length) return;
    // A fresh cleared block rather than a reallocation: a pool block handed
    // back by a reallocation keeps stale bytes past the size asked for, which a
    // later growth within the same block would expose as elements.
    RValue* items = nullptr;
    if (length > 0) {
        items = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(length)));
        const int32_t kept = std::min(length, array->m_length);
        // Elements move as raw bytes with no reference counting, so a caller that shrinks the
        // array must release the dropped elements first, as RefArray_Resize does.
        if (kept > 0)
            std::memcpy(static_cast<void*>(items), array->m_pItems, sizeof(RValue) * static_cast<size_t>(kept));
    }
    // Freed only after the copy. Element pointers taken before this call are stale from here on.
    MM_Free(array->m_pItems);
    array->m_pItems = items;
    array->m_length = length;
}

void ArrayStorage_Reserve(RefArray* array, int32_t index)
{
    // The largest index is left to the element write, which reports that no
    // record can hold it.
    if (Array_IsImmutable(array) || index < array->m_length || index == INT32_MAX) return;
    // Length 3 and index 7 give length 8. Negative indexes never get here, because they are below
    // the current length, and INT32_MAX would overflow the addition.
    ArrayStorage_SetLength(array, index + 1);
}

void RefArray_Resize(RefArray* array, int32_t size)
{
    size = std::max(size, 0);
    // The slots stay part of the array until its length changes, so each is made undefined rather
    // than left holding a released reference.
    for (int32_t i = size; i < array->m_length; ++i) {
        RValue_Release(&array->m_pItems[i]);
        RValue_InitUndefined(&array->m_pItems[i]);
    }
    ArrayStorage_SetLength(array, size);
}

RefArray* ArrayBuiltins_NewResult(RValue& result, int32_t length)
{
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    ArrayStorage_SetLength(array, std::max(length, 0));
    // The fields below are written raw, so the old content must be released first. The result then
    // holds the new array's reference, and the returned pointer is only borrowed.
    RValue_Release(&result);
    result.arr = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    return array;
}

// Does no bounds check: i must already lie within the array's length.
void ArrayBuiltins_Store(RefArray* array, int32_t i, const RValue* value)
{
    GCContextScope context(array->m_pOwner);
    RValue_Assign(&array->m_pItems[i], value);
}

// Follows one level only; a null pointer value comes back unchanged.
RValue* ArrayBuiltins_Follow(RValue* value)
{
    if (RValue_Kind(value) == VALUE_PTR && value->ptr != nullptr) return static_cast<RValue*>(value->ptr);
    return value;
}

ArrayOwnerSwap::ArrayOwnerSwap(const RefArray* array) : m_saved(g_CurrentArrayOwner)
{
    g_CurrentArrayOwner = array->m_ownerTag;
}

ArrayOwnerSwap::~ArrayOwnerSwap() { g_CurrentArrayOwner = m_saved; }

// --- callbacks ---------------------------------------------------------------------

bool ArrayCallback::Call(RValue* out, int32_t argc, RValue* args) const
{
    // False exactly when the call returns 2; any other outcome counts as success.
    return Method_CallValueEx(self, other, out, function, argc, args) != 2;
}

bool ArrayCallback_FromArgument(ArrayCallback* callback, CInstance* self, CInstance* other, RValue* args, int32_t index)
{
    callback->self = ArrayBuiltins_Object(self);
    callback->other = ArrayBuiltins_Object(other);
    callback->function = Arg_GetMethod(args, index, self, other);
    return callback->function != nullptr;
}
