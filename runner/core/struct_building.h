// Small constructors for values runner code hands to game code: new structs,
// new method objects and method values, members set by name, and the statics
// of scripts.
//
// What is made here belongs to the collector from the start; a caller that
// keeps it only in a native variable across a collection must root it.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class OVObjectBase;
struct RValue;

// The value is overwritten without being released.
void RValue_SetNewStruct(RValue* value);
// A null object value when no memory is left.
void RValue_SetNewScriptRef(RValue* value);

// A method value running the compiled routine, bound to self when one is
// given. When the routine is a script's, the method shares the script's
// statics (made on first use) and is a constructor when the script is one.
// The value is overwritten without being released.
void RValue_SetNewMethod(RValue* value, CompiledScriptRoutine routine, OVObjectBase* self);
// The same into raw storage.
void RValue_InitMethod(RValue* value, CompiledScriptRoutine routine, OVObjectBase* self);

// Each does nothing unless the object is extensible; the flags word holds the
// member's attributes.
void OVObjectBase_SetMemberObject(OVObjectBase* object, const char* name, OVObjectBase* member, uint32_t flags);
// A private copy of the text; a null text gives a string record without text.
void OVObjectBase_SetMemberString(OVObjectBase* object, const char* name, const char* text, uint32_t flags);
// A counted copy of the value, its flags replaced by the given ones.
void OVObjectBase_SetMemberValue(OVObjectBase* object, const char* name, const RValue* value, uint32_t flags);
void OVObjectBase_SetMemberInt(OVObjectBase* object, const char* name, int32_t integer, uint32_t flags);  // a real
void OVObjectBase_SetMemberReal(OVObjectBase* object, const char* name, double real, uint32_t flags);
void OVObjectBase_SetMemberInt64(OVObjectBase* object, const char* name, int64_t integer, uint32_t flags);
void OVObjectBase_SetMemberBool(OVObjectBase* object, const char* name, bool flag, uint32_t flags);
void OVObjectBase_SetMemberPointer(OVObjectBase* object, const char* name, void* pointer, uint32_t flags);

// The statics struct of a script id, or null (ids below 100000, and ids with
// neither a script nor a bytecode unit). Answers are cached for good, nulls too.
OVObjectBase* Script_GetStatics(int32_t scriptId);
