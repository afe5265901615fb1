// Array records and their elements: element pointers for reads and writes,
// growth, the private copy a shared array gets before it is written, and
// copies of element ranges.
//
// A write never changes a record that another holder still sees: with
// copy-on-write on, a record tagged by another scope and held more than once
// is copied first. Immutable records refuse every write.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class OVObjectBase;

// No checks: the caller keeps i within the length.
inline RValue* RefArray_Element(RefArray* array, int32_t i) { return &array->m_pItems[i]; }
inline int32_t RefArray_Length(const RefArray* array) { return array->m_length; }

inline bool RValue_HoldsArrayRecord(const RValue* value)
{
    return RValue_Kind(value) == VALUE_ARRAY && value->arr != nullptr;
}

// The element for a built-in's read: null unless the value is an array with a
// record and i lies within it. An unset value is reported.
RValue* Array_ElementPtr(const RValue* value, int32_t i);

// The element for a read by compiled code. Outside the array: reported, null.
// A value that is no array: reported, and the value itself is answered.
RValue* RValue_ArrayElement(RValue* value, int32_t i);

// The element for a write: a value holding no array becomes a new one, a
// shared array is copied, an index at or past the end grows the array to
// i + 1. Null for a negative index, and for an immutable array (reported).
RValue* Array_ElementForWrite(RValue* value, int32_t i);

// The same, leaving the array's owner on the GC context stack as the
// container of the store that follows. Unless a refused write throws, it
// pushes exactly one entry, which the caller pops after the store, also when
// null is answered.
RValue* RValue_ArrayElementForWrite(RValue* value, int32_t i);

// Writes a copy of source into element i of the record itself (no
// copy-on-write), growing it when i is at or past the end; an element holding
// a property runs its setter. A negative i writes nothing and fills the
// out-of-range record.
void Array_SetElement(RefArray* array, const RValue* source, OVObjectBase* self, int32_t i);

// Takes all elements from start on.
constexpr int32_t ARRAY_COPY_ALL = 0x7fffffff;

// A new record holding counted copies of count elements of the source from
// start on, tagged ownerTag. The caller's reference moves to the copy: with
// copy-on-write on the source's count drops by one. The caller keeps the
// range within the source.
RefArray* Array_CopyRange(RefArray* source, uint64_t ownerTag, int32_t start, int32_t count);

// --- the steps the element writes share --------------------------------------------

// Grows the record to index + 1 elements; the new ones read as the real 0.
void Array_GrowToInclude(RefArray* array, int32_t index);

inline bool Array_IsImmutable(const RefArray* array) { return (array->m_flags & RefArray::FLAG_IMMUTABLE) != 0; }
// Reports "Unable to write to immutable array".
void Array_ReportImmutable();

// Whether a write must copy the record first: copy-on-write is on, another
// scope's tag is on the record and it has more than one holder.
inline bool Array_MustCopyBeforeWrite(const RefArray* array)
{
    return g_ArrayCopyOnWrite && array->m_ownerTag != g_CurrentArrayOwner && array->m_refCount != 1;
}

// The value's content is released and it becomes a new, empty array tagged by
// the current scope, made reachable from the container. Member attributes in
// the value's flags stay.
void Array_ReplaceWithNew(RValue* value, OVObjectBase* container);
// The value's record is replaced by a private copy tagged by the current
// scope, made reachable from the container.
void Array_ReplaceWithCopy(RValue* value, OVObjectBase* container);

// The container of a write's barrier: the top of the GC context stack, the
// global object when the stack is empty.
OVObjectBase* Array_WriteContainer();
