// How compiled code reaches a variable of an object by id: reads go along the
// prototype chain, writes go to the object's own variable.
#pragma once

#include <cstdint>

#include "runner/core/object/object_base.h"

inline RValue* Compiled_GetVarRef(CInstanceBase* object, int32_t id) { return object->FindOrCreateVar(id); }
inline RValue* Compiled_GetOwnVarRef(CInstanceBase* object, int32_t id) { return object->GetOrCreateOwnVar(id); }
