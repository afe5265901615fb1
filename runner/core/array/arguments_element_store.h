// The element store of Arguments and "Array" objects: an object without
// prototype whose slots are the elements. Slots past the element count, up to
// the slot capacity, are kept unset.
#pragma once

#include <cstdint>

class OVObjectBase;
struct RValue;

// A store of count undefined elements.
OVObjectBase* ElementStore_Create(int32_t count);
// Makes the store the object's member 1.
void ElementStore_Attach(OVObjectBase* object, OVObjectBase* store);
// Element i receives a counted copy of the value with the attributes,
// growing the store as ArrayObject_SetElement describes. False for a negative i.
bool ElementStore_Set(OVObjectBase* store, int32_t i, const RValue* value, uint32_t attributes);
