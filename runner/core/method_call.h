// Calling method and function values from runner code.
#pragma once

#include <cstdint>

class OVObjectBase;
struct RValue;

class CScriptRef;
// Runs a method object: its compiled routine (with its bound self when it has
// one), or its native routine. Arguments are a contiguous array. 0, or 2 when
// a script exception is left pending.
int32_t Method_Invoke(OVObjectBase* self, OVObjectBase* other, RValue* result, CScriptRef* method, int32_t argc,
                      RValue* args);

// Calls a method value with the object as self (and other); the result is
// written into result. Arguments are a contiguous array. 1 when the value is
// not a method object, else 0.
int32_t Method_CallValue(OVObjectBase* self, RValue* result, const RValue* value, int32_t argc, RValue* args);

// Finds a member by name on the object or its prototypes whose value is a
// callable method object; copies that value (no reference taken) into out.
bool Object_FindMethodMember(OVObjectBase* object, const char* name, RValue* out);

class CInstance;
// A new method value, bound to nothing, for a built-in index or a script id
// (100000 + script index). The value is raw storage.
void Method_NewUnbound(RValue* out, int32_t callableId, CInstance* self, CInstance* other);
