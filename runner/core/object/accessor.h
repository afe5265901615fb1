// Accessor objects: a getter and a setter method standing in for a member.
// A member holding one has the value kind VALUE_ACCESSOR; the object (kind 2)
// keeps the getter in slot 0 and the setter in slot 1, each a method tagged
// with VALUE_ACCESSOR, or unset.
#pragma once

#include <cstdint>

class CInstance;
class OVObjectBase;
struct RValue;

// A getter or setter that is neither bytecode nor a routine of its own can
// carry one of these as the pointer member "[[Call_Cpp_Builtin]]".
using CppBuiltinAccessorRoutine = void (*)(CInstance* self, int32_t argc, RValue* value);

// result (raw storage) becomes an accessor value over a new accessor object.
// Values that hold no method leave their slot unset.
void Accessor_Create(RValue* result, const RValue* getter, const RValue* setter);

bool Accessor_IsAccessor(const RValue* value);
bool Accessor_HasSetter(const RValue* accessor);

// out (raw storage) receives the getter's result for self; undefined when the
// value is no accessor or has no getter.
void Accessor_Get(OVObjectBase* self, RValue* out, const RValue* accessor);
// Runs the setter with the value as its one argument. Without a setter the
// accessor value itself becomes undefined.
void Accessor_Set(OVObjectBase* self, const RValue* value, RValue* accessor);
