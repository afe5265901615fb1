// Small constructors for values runner code hands to game code: new structs,
// new method objects, and members set by name.
#pragma once

#include <cstdint>

class OVObjectBase;
struct RValue;

// The value is overwritten without being released.
void RValue_SetNewStruct(RValue* value);
void RValue_SetNewScriptRef(RValue* value);

// Each does nothing unless the object is extensible; the flags word holds the
// member's attributes.
void OVObjectBase_SetMemberObject(OVObjectBase* object, const char* name, OVObjectBase* member, uint32_t flags);
