// Reading and writing a value with an optional array index: the one way the
// variable layer reaches the contents of a member, so that property objects
// and array elements are handled in one place. Writes copy a shared array
// first and refuse immutable ones (array_access.h).
#pragma once

#include <cstdint>

class OVObjectBase;
struct RValue;

// An indexed access that failed: the offending index and the valid length,
// left for the caller to report in its own words.
struct IndexOutOfRangeRecord {
    bool flag;
    int32_t index;
    int32_t length;
};
extern IndexOutOfRangeRecord g_IndexOutOfRange;

inline void IndexOutOfRange_Note(int32_t index, int32_t length)
{
    g_IndexOutOfRange.flag = true;
    g_IndexOutOfRange.index = index;
    g_IndexOutOfRange.length = length;
}

inline void IndexOutOfRange_Clear() { g_IndexOutOfRange = {false, 0, 0}; }

// The object whose member is being read: a read that has to create an array
// makes it reachable from here (from the global object when none is set).
extern OVObjectBase* g_pVariableReadContainer;

// index is ARRAY_INDEX_NO_INDEX for the whole value. self is the object the
// code runs on; a property object without a bound self runs with it.

// dest (an initialised value) receives the source, or the property's value.
void Value_Get(RValue* dest, const RValue* source, OVObjectBase* self, int32_t index);
// slot receives a copy of source, or the property's setter runs.
void Value_Set(RValue* slot, const RValue* source, OVObjectBase* self, int32_t index);

// Reads the source or one element of it into dest. forWrite turns a source
// that is no array into a new array, copies a shared one, and turns the
// element into a nested array, answering a pointer value (kind 3) to that
// element for the caller to index or store into (a[i][j]); grow lets a write
// reach past the end. False, with dest the real 0 and the out-of-range record
// filled, for an index out of range.
bool Value_GetIndexed(RValue* dest, RValue* source, OVObjectBase* self, int32_t index, bool forWrite, bool grow);
// Writes source into the target, or into one element of it (the target
// becoming an array when it is none, or a private copy when it is shared,
// and growing to reach the index). A negative index writes nothing and fills
// the out-of-range record.
void Value_SetIndexed(RValue* target, const RValue* source, OVObjectBase* self, int32_t index);
