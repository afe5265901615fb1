/*
 * Reads and writes script values with or without an index, and passes the access to a property
 * object where the value holds one. Value_Get and Value_Set act on the value itself; the indexed
 * forms first find the array element, turning a non-array into an array when writing, and use
 * those two for the final copy. An index outside the array is noted in g_IndexOutOfRange.
 */
#include "runner/core/indexed_access.h"

#include <cstddef>

#include "runner/core/array_thing.h"
#include "runner/core/error.h"
#include "runner/core/gc.h"
#include "runner/core/memory_manager.h"
#include "runner/core/object_base.h"
#include "runner/core/property_object.h"
#include "runner/script/variable_names.h"

IndexOutOfRangeRecord g_IndexOutOfRange = {false, 0, 0};
OVObjectBase* g_pVariableReadContainer = nullptr;

namespace {

// Only a value whose kind word is exactly 6 stands for a property.
bool HoldsProperty(const RValue* value)
{
    return value->kind == VALUE_OBJECT && value->obj != nullptr && value->obj->m_objectKind == OBJECT_KIND_PROPERTY;
}

OVObjectBase* ReadContainer()
{
    return g_pVariableReadContainer != nullptr ? g_pVariableReadContainer : g_pGlobalObject;
}

void ClaimUntagged(RefArray* array)
{
    if (array->m_ownerTag == 0) array->m_ownerTag = g_CurrentArrayOwner;
}

// The value's content is released and it becomes a new empty array, kept
// reachable from the container. The member attributes in its flags stay.
void BecomeNewArray(RValue* value, OVObjectBase* container)
{
    // The release comes first, while the value still names its old content; the barrier comes
    // last, once the new array is in place.
    RValue_Release(value);
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    value->arr = array;
    value->kind = VALUE_ARRAY;
    GC_WriteBarrier(container != nullptr ? container : g_pGlobalObject, array->m_pOwner);
}

// New elements read as the real 0: the reallocation zero-fills.
void Grow(RefArray* array, int32_t length)
{
    // Element pointers taken earlier may dangle after this. Callers pass only lengths above the
    // current one.
    array->m_pItems = static_cast<RValue*>(MM_ReAlloc(array->m_pItems, sizeof(RValue) * static_cast<uint64_t>(length)));
    array->m_length = length;
}

void NoteOutOfRange(int32_t index, int32_t length)
{
    // Successful accesses leave the record alone, so it keeps describing the latest failure.
    g_IndexOutOfRange.flag = true;
    g_IndexOutOfRange.index = index;
    g_IndexOutOfRange.length = length;
}

}  // namespace

void Value_Get(RValue* dest, const RValue* source, OVObjectBase* self, int32_t index)
{
    if (HoldsProperty(source))
        Property_Get(source->obj, self, index, dest);
    else
        RValue_Assign(dest, source);
}

void Value_Set(RValue* slot, const RValue* source, OVObjectBase* self, int32_t index)
{
    if (HoldsProperty(slot))
        Property_Set(slot->obj, self, index, source);
    else
        RValue_Assign(slot, source);
}

// With an index, a read puts the element's value in dest, while a write request puts a pointer to
// the element there, good only until the array grows or is freed. False means an out-of-range
// index, with dest set to 0.
bool Value_GetIndexed(RValue* dest, RValue* source, OVObjectBase* self, int32_t index, bool forWrite, bool grow)
{
    if (index == ARRAY_INDEX_NO_INDEX) {
        if (g_ArrayCopyOnWrite && RValue_Kind(source) == VALUE_ARRAY && source->arr != nullptr)
            ClaimUntagged(source->arr);
        Value_Get(dest, source, self, index);
        return true;
    }

    if (RValue_Kind(source) != VALUE_ARRAY || source->arr == nullptr) {
        if (!forWrite) {
            if (HoldsProperty(source)) {
                Property_Get(source->obj, self, index, dest);
                return true;
            }
            Error_Show("trying to index a variable which is not an array");
            RValue_Assign(dest, source);
            return true;
        }
        BecomeNewArray(source, ReadContainer());
    }

    RefArray* array = source->arr;
    ClaimUntagged(array);
    // Index 4 on a length of 2 grows the array to 5, with elements 2 to 4 reading 0; without grow
    // the same request fails below.
    if (forWrite && grow && index >= array->m_length) Grow(array, index + 1);
    if (index < 0 || index >= array->m_length) {
        NoteOutOfRange(index, array->m_length);
        RValue_AssignReal(dest, 0.0);
        return false;
    }

    RValue* element = &array->m_pItems[index];
    if (!forWrite) {
        Value_Get(dest, element, self, index);
        return true;
    }
    // The caller indexes or stores into the element itself (a[i][j] = v).
    if (RValue_Kind(element) != VALUE_ARRAY) BecomeNewArray(element, array->m_pOwner);
    RValue_Release(dest);
    dest->ptr = element;
    dest->flags = 0;
    dest->kind = VALUE_PTR;
    return true;
}

void Value_SetIndexed(RValue* target, const RValue* source, OVObjectBase* self, int32_t index)
{
    // A property receives the write even when an index is given, so its slot is not turned into an
    // array.
    if (HoldsProperty(target) || (index == ARRAY_INDEX_NO_INDEX && RValue_Kind(target) != VALUE_ARRAY)) {
        Value_Set(target, source, self, index);
        return;
    }
    if (index == ARRAY_INDEX_NO_INDEX) {
        if (RValue_Kind(source) == VALUE_ARRAY && source->arr != nullptr) ClaimUntagged(source->arr);
        RValue_Assign(target, source);
        return;
    }

    if (RValue_Kind(target) != VALUE_ARRAY || target->arr == nullptr) BecomeNewArray(target, GCContext_Top());
    RefArray* array = target->arr;
    ClaimUntagged(array);
    if (index < 0) {
        NoteOutOfRange(index, array->m_length);
        return;
    }
    if (index >= array->m_length) {
        // The source may be one of the elements the growth moves.
        const RValue* items = array->m_pItems;
        // For a[5] = a[1] on a length of 3, at is 1, and source is then pointed at element 1 of
        // the reallocated block.
        const bool inside = items != nullptr && source >= items && source < items + array->m_length;
        const ptrdiff_t at = inside ? source - items : 0;
        Grow(array, index + 1);
        if (inside) source = array->m_pItems + at;
    }
    // Puts the array's own object on top of the context stack, so a reference stored in the
    // element is recorded against it and not against the outer container.
    GCContextScope scope(array->m_pOwner);
    Value_Set(&array->m_pItems[index], source, self, index);
}
