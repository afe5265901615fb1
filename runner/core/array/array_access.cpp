/*
 * Finds, writes, grows and copies the elements of array records. A write through a value first
 * settles which record it may touch: a new one, a private copy or the one already held, with
 * immutable records refused. Only then is the record grown and the element reached. Writes
 * straight to a record skip the copying step, so their callers must have done it. Each record is
 * known to the collector through its owner object, which the write barriers name.
 */
#include "runner/core/array/array_access.h"

#include <climits>
#include <cstddef>

#include "runner/core/array/array_thing.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"

RValue* Array_ElementPtr(const RValue* value, int32_t i)
{
    if (RValue_Kind(value) == VALUE_UNSET) {
        Error_Show("ARRAY argument is unset");
        return nullptr;
    }
    if (!RValue_HoldsArrayRecord(value) || i < 0 || i >= value->arr->m_length) return nullptr;
    return &value->arr->m_pItems[i];
}

RValue* RValue_ArrayElement(RValue* value, int32_t i)
{
    if (!RValue_HoldsArrayRecord(value)) {
        Error_Show("trying to index variable that is not an array");
        return value;
    }
    RefArray* array = value->arr;
    if (i < 0 || i >= array->m_length) {
        Error_Show("index out of bounds request %d maximum size is %d", i, array->m_length);
        return nullptr;
    }
    return &array->m_pItems[i];
}

RValue* Array_ElementForWrite(RValue* value, int32_t i)
{
    if (!RValue_HoldsArrayRecord(value)) {
        Array_ReplaceWithNew(value, Array_WriteContainer());
    } else if (Array_IsImmutable(value->arr)) {
        // Checked before any copy: a copy would carry no flag and take the write.
        Array_ReportImmutable();
        return nullptr;
    } else if (Array_MustCopyBeforeWrite(value->arr)) {
        Array_ReplaceWithCopy(value, Array_WriteContainer());
    }
    // Read again here because both replacements put a different record into the value.
    RefArray* array = value->arr;
    // This test comes after the replacements, so a negative index still leaves the value turned
    // into an array or given its own copy.
    if (i < 0) return nullptr;
    if (i >= array->m_length) Array_GrowToInclude(array, i);
    return &array->m_pItems[i];
}

RValue* RValue_ArrayElementForWrite(RValue* value, int32_t i)
{
    RValue* element = Array_ElementForWrite(value, i);
    // The value holds a record now, whatever it held before.
    GCContext_Push(value->arr->m_pOwner);
    return element;
}

void Array_SetElement(RefArray* array, const RValue* source, OVObjectBase* self, int32_t i)
{
    if (Array_IsImmutable(array)) {
        Array_ReportImmutable();
        return;
    }
    if (i < 0) {
        IndexOutOfRange_Note(i, array->m_length);
        return;
    }
    if (i >= array->m_length) {
        // The source may be one of the elements the growth moves.
        const RValue* items = array->m_pItems;
        const bool inside = items != nullptr && source >= items && source < items + array->m_length;
        // For a source at element 2 of 3 and i = 5, at is 2, and after the growth source points to
        // element 2 of the moved items. A source outside the record is left as it is.
        const ptrdiff_t at = inside ? source - items : 0;
        Array_GrowToInclude(array, i);
        if (inside) source = array->m_pItems + at;
    }
    // Makes the array's owner the current container for the store, since the element lives in that
    // owner's record.
    GCContextScope context(array->m_pOwner);
    Value_Set(&array->m_pItems[i], source, self, i);
}

RefArray* Array_CopyRange(RefArray* source, uint64_t ownerTag, int32_t start, int32_t count)
{
    // With length 5 and start 2 this gives 3 elements. A count of zero or less yields an empty
    // record without an item block.
    if (count == ARRAY_COPY_ALL) count = source->m_length - start;
    RefArray* copy = Array_Create();
    copy->m_ownerTag = ownerTag;
    if (count > 0) {
        copy->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
        copy->m_length = count;
        GCContextScope context(copy->m_pOwner);
        for (int32_t i = 0; i < count; ++i) RValue_CopyConstruct(&copy->m_pItems[i], &source->m_pItems[start + i]);
    }
    // If two holders share a record and one writes, the copy starts with count 1 and the source
    // falls to 1, so the other holder's next write needs no copy. Reaching 0 frees nothing here,
    // as the record belongs to its owner object.
    if (g_ArrayCopyOnWrite) --source->m_refCount;
    return copy;
}

// The index must be at or past the length: a smaller one would cut the record short without
// releasing the lost items. The items may move, so element pointers taken earlier are stale.
void Array_GrowToInclude(RefArray* array, int32_t index)
{
    // Computed in 64 bits, since 2147483647 + 1 does not fit in the 32-bit length.
    const int64_t length = static_cast<int64_t>(index) + 1;
    const uint64_t bytes = sizeof(RValue) * static_cast<uint64_t>(length);
    // Index 0x7fffffff would need a length no record can hold.
    if (length > INT32_MAX) MemoryManager::ReportAllocFailure(bytes);
    array->m_pItems = static_cast<RValue*>(MM_ReAlloc(array->m_pItems, bytes));
    array->m_length = static_cast<int32_t>(length);
}

void Array_ReportImmutable() { Error_Show("Unable to write to immutable array"); }

void Array_ReplaceWithNew(RValue* value, OVObjectBase* container)
{
    RValue_Release(value);
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    value->arr = array;
    value->kind = VALUE_ARRAY;
    // The collector tracks owner objects rather than records, so the barrier gets the record's
    // owner.
    GC_WriteBarrier(container, array->m_pOwner);
}

void Array_ReplaceWithCopy(RValue* value, OVObjectBase* container)
{
    // The old record is not released afterwards, because Array_CopyRange has already taken this
    // value's count off it.
    RefArray* copy = Array_CopyRange(value->arr, g_CurrentArrayOwner, 0, ARRAY_COPY_ALL);
    value->arr = copy;
    GC_WriteBarrier(container, copy->m_pOwner);
}

OVObjectBase* Array_WriteContainer()
{
    OVObjectBase* top = GCContext_Top();
    return top != nullptr ? top : g_pGlobalObject;
}
