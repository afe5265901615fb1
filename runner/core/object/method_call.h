// Calling method objects from runner code, whatever their code is.
#pragma once

#include <cstdint>

class CInstance;
class CScriptRef;
class OVObjectBase;
struct RValue;

// Runs the method with its bound self, when it has one, in place of self:
// bytecode through the bytecode machine, a built-in routine with the
// arguments as they are, a compiled routine with pointers to them. A method
// without code does nothing and nothing is reported. The result is written
// as the routine writes it (callers pass an initialised value). 0, or 2 when
// a bytecode handler took a script exception and the machine must resume.
int32_t Method_Invoke(OVObjectBase* self, OVObjectBase* other, RValue* result, CScriptRef* method, int32_t argc,
                      RValue* args);

// The calls built-ins make for callbacks: Method_Invoke when the value holds a
// method object (other = self in the first form), else 1.
int32_t Method_CallValue(OVObjectBase* self, RValue* result, const RValue* value, int32_t argc, RValue* args);
int32_t Method_CallValueEx(OVObjectBase* self, OVObjectBase* other, RValue* result, const RValue* value, int32_t argc,
                           RValue* args);

// The variable id of a method's "length" member, looked up once a game (-1
// while the name tables have none). The collector's shutdown forgets it: the
// next game brings name tables of its own.
int32_t Method_LengthVariableId();
void Method_ForgetLengthVariableId();
// The method's declared argument count: its own "length" member when that
// holds a number, else 0.
int32_t Method_DeclaredLength(const CScriptRef* method);

// True for method objects (object kind 3).
bool OVObjectBase_IsMethod(const OVObjectBase* object);

// Finds a member by name on the object or its prototypes whose value is a
// method object; copies that value (no reference taken) into out. Never adds
// the name to the name tables.
bool Object_FindMethodMember(OVObjectBase* object, const char* name, RValue* out);

// The unbound method of a built-in index or a script id, as the method
// built-in makes it: the same cached object on every call for an id. An id
// naming nothing gives undefined, or a null object for a missing script. The
// value is raw storage.
void Method_NewUnbound(RValue* out, int32_t callableId, CInstance* self, CInstance* other);
