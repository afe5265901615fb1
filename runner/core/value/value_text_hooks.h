// What the text form of a value needs from arrays and structs.
#pragma once

#include <cstdint>

class OVObjectBase;
struct RefArray;
struct RValue;

// The element at the index, read as indexed access reads it, into raw storage
// as a counted copy (the caller releases it); undefined past the end.
// Defined with indexed access (indexed_access.cpp).
void Array_ReadElementForText(const RefArray* array, int32_t index, RValue* out);

// Reads the object's "toString" member and, when it is callable, calls it as a
// method with the object as self and no arguments. True with the result in out
// (raw storage, counted; the caller releases it); false when nothing is to be
// appended. Defined with the object runtime's struct text (object_runtime_text.cpp).
bool Struct_ToStringForText(OVObjectBase* object, RValue* out);
