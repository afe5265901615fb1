// Property objects: a getter and a setter that stand in for a member. A
// property holds its bound self under variable id 0, its getter under id 1 and
// its setter under id 2, each as a pointer value.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class OVObjectBase;
struct RValue;

OVObjectBase* Property_Create(OVObjectBase* boundSelf, BuiltinRoutine getter, BuiltinRoutine setter);

// Reads the property through its getter, with self standing in when it has no
// bound self; the index is ARRAY_INDEX_NO_INDEX for the whole value.
void Property_Get(OVObjectBase* property, OVObjectBase* self, int32_t index, RValue* out);
void Property_Set(OVObjectBase* property, OVObjectBase* self, int32_t index, const RValue* value);

// The property's current value in a temporary that lives until the end of the frame.
RValue* Property_ReadTemporary(const RValue* propertyValue, OVObjectBase* self);
