/*
 * Reads and writes a value either whole or at one index, sending property objects to their getter
 * or setter on the way. An indexed write first makes sure the target holds a record it may change,
 * then hands over to the element write. A chained write such as a[i][j] first gets a pointer to
 * element i through Value_GetIndexed and then works on that element. Failed indices are left in
 * one global record, which the caller has to look at and clear.
 */
#include "runner/core/array/indexed_access.h"

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/property_object.h"
#include "runner/core/value/value_text_hooks.h"
#include "runner/core/variable_names.h"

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
    // A tag of 0 means no scope has claimed the record yet. The first scope to reach it becomes
    // its owner and can write in place even when others hold it, while an existing tag is kept.
    if (array->m_ownerTag == 0) array->m_ownerTag = g_CurrentArrayOwner;
}

void SetPointerTo(RValue* dest, RValue* element)
{
    // The pointer is borrowed and takes no count, so it is good only until the array's items move
    // or are freed.
    RValue_Release(dest);
    dest->ptr = element;
    dest->flags = 0;
    dest->kind = VALUE_PTR;
}

bool OutOfRange(RValue* dest, int32_t index, int32_t length)
{
    // Answers false so that callers can return the result directly.
    IndexOutOfRange_Note(index, length);
    RValue_AssignReal(dest, 0.0);
    return false;
}

// A counted copy of a value for the life of a scope.
struct HeldCopy {
    RValue value;
    explicit HeldCopy(const RValue* source) { RValue_CopyConstruct(&value, source); }
    ~HeldCopy() { RValue_Release(&value); }
    HeldCopy(const HeldCopy&) = delete;
    HeldCopy& operator=(const HeldCopy&) = delete;
};

}  // namespace

void Value_Get(RValue* dest, const RValue* source, OVObjectBase* self, int32_t index)
{
    // A property's value comes from its getter, which also receives the index. Other values are
    // copied whole and the index plays no part.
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

bool Value_GetIndexed(RValue* dest, RValue* source, OVObjectBase* self, int32_t index, bool forWrite, bool grow)
{
    if (index == ARRAY_INDEX_NO_INDEX) {
        // Claimed before the copy adds a holder, so the current scope goes on writing in place,
        // while a write from another scope makes its own copy.
        if (g_ArrayCopyOnWrite && RValue_HoldsArrayRecord(source)) ClaimUntagged(source->arr);
        Value_Get(dest, source, self, index);
        return true;
    }

    if (RValue_Kind(source) != VALUE_ARRAY) {
        if (!forWrite) {
            // Reading a plain value with an index is reported, yet dest still gets the whole value
            // and the answer is true. A property is no error, since its getter takes the index.
            if (!HoldsProperty(source)) Error_Show("trying to index a variable which is not an array");
            Value_Get(dest, source, self, index);
            return true;
        }
        Array_ReplaceWithNew(source, ReadContainer());
    } else if (source->arr == nullptr) {
        // An array value without a record counts as having length 0, so no index can be read from
        // it.
        if (!forWrite) return OutOfRange(dest, index, 0);
        Array_ReplaceWithNew(source, ReadContainer());
    }

    RefArray* array = source->arr;
    ClaimUntagged(array);
    if (forWrite) {
        // Tested before copying, because a copy would not carry the flag. The refusal uses the
        // out-of-range answer, even when the index lies within the array.
        if (Array_IsImmutable(array)) {
            Array_ReportImmutable();
            return OutOfRange(dest, index, array->m_length);
        }
        // Copied before it grows: the other holders keep their length too.
        if (Array_MustCopyBeforeWrite(array)) {
            Array_ReplaceWithCopy(source, ReadContainer());
            array = source->arr;
        }
        // With length 3 and index 5, grow makes the length 6. Without it the next check fails and
        // notes index 5 and length 3. A negative index never grows the array and fails there too.
        if (grow && index >= array->m_length) Array_GrowToInclude(array, index);
    }
    if (index < 0 || index >= array->m_length) return OutOfRange(dest, index, array->m_length);

    RValue* element = &array->m_pItems[index];
    if (!forWrite) {
        Value_Get(dest, element, self, index);
        return true;
    }
    // An element that is no array loses its old content here, since the caller is about to index
    // into it. The container is this array's owner, because the element lives in its record.
    if (!RValue_HoldsArrayRecord(element)) Array_ReplaceWithNew(element, array->m_pOwner);
    SetPointerTo(dest, element);
    return true;
}

void Value_SetIndexed(RValue* target, const RValue* source, OVObjectBase* self, int32_t index)
{
    // A property target goes to its setter with or without an index. A whole-value write to a
    // target that is no array has no record to look after and is a plain assignment.
    if (HoldsProperty(target) || (index == ARRAY_INDEX_NO_INDEX && RValue_Kind(target) != VALUE_ARRAY)) {
        Value_Set(target, source, self, index);
        return;
    }
    if (index == ARRAY_INDEX_NO_INDEX) {
        // The source is claimed before both values share it, for the same reason as in a
        // whole-value read.
        if (RValue_HoldsArrayRecord(source)) ClaimUntagged(source->arr);
        RValue_Assign(target, source);
        return;
    }

    // The second call gets the address of the held copy, which differs from the target, so this
    // goes one level deep at most.
    if (source == target) {
        // x[i] = x: the target is about to change, so the element gets what it held before.
        HeldCopy before(source);
        Value_SetIndexed(target, &before.value, self, index);
        return;
    }
    // An immutable record is not copied here but left for Array_SetElement to refuse. The target
    // is converted or copied before the index is looked at, so this happens for a negative index
    // too.
    if (!RValue_HoldsArrayRecord(target))
        Array_ReplaceWithNew(target, Array_WriteContainer());
    else if (!Array_IsImmutable(target->arr) && Array_MustCopyBeforeWrite(target->arr))
        Array_ReplaceWithCopy(target, Array_WriteContainer());
    ClaimUntagged(target->arr);
    Array_SetElement(target->arr, source, self, index);
}

void Array_ReadElementForText(const RefArray* array, int32_t index, RValue* out)
{
    RValue_InitUndefined(out);
    // Checked here first so that a bad index leaves out undefined and the global out-of-range
    // record untouched, where Value_GetIndexed would give the real 0 and fill the record.
    if (index < 0 || index >= array->m_length) return;
    RValue holder;
    // The holder only borrows the record: it takes no count and is not released. The const is cast
    // away because the read may still claim an untagged record.
    holder.arr = const_cast<RefArray*>(array);
    holder.flags = 0;
    holder.kind = VALUE_ARRAY;
    Value_GetIndexed(out, &holder, nullptr, index, false, false);
}
