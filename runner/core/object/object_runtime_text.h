// Structs and methods as text: what their inherited "toString" members give.
#pragma once

#include <cstdint>

class CInstance;
class OVObjectBase;
struct RValue;

// result (an initialised value) becomes "{ name : value, ... }": the struct's
// own members in the order of its variable map, then the property objects
// of its prototypes read through their getters. Unset members, the hidden
// static-initialisation marker and names beginning "@@" are left out; a
// struct met again inside itself shows as a quoted warning.
void Struct_ToString(RValue* result, OVObjectBase* object);
// "function", followed by a blank and the method's name when it has one.
void Method_ToString(RValue* result, OVObjectBase* method);

// The same as built-in routines rendering self: the routines of the
// "toString" members of the root prototypes.
void Struct_ToStringBuiltin(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void Method_ToStringBuiltin(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
