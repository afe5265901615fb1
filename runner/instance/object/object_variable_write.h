// A variable write on an object: the form the bytecode machine's writes by
// target end in, and the one instance commands write through.
#pragma once

#include <cstdint>

class OVObjectBase;
struct RValue;

// Built-in setters and, during a rollback session, the guards of managed
// instances apply. A refused write changes nothing and answers true. index is
// ARRAY_INDEX_NO_INDEX for the whole variable.
bool Variable_SetOnObject(OVObjectBase* object, int32_t id, int32_t index, RValue* value);

// The object's name for messages: "(null)" for an object without one.
const char* Variable_ObjectNameOrNull(int32_t objectIndex);
