// Small constructors for values runner code hands to game code: new structs,
// new method objects and members set by name (method values of compiled
// routines and the statics of scripts are script_methods.h's).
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
