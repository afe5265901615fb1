// Method values of compiled routines and the statics of scripts.
//
// What is made here belongs to the collector from the start; a caller that
// keeps it only in a native variable across a collection must root it.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class CScript;
class OVObjectBase;
struct RValue;

// The script's prototype struct, which is also the statics of its code unit
// and the prototype of what its constructor makes: the script's, else the
// unit's, else a new one named for the script. Both keep it from then on.
OVObjectBase* Script_SharedPrototype(CScript* script);

// A method value running the compiled routine, bound to self when one is
// given. When the routine is a script's, the method shares the script's
// statics (made on first use) and is a constructor when the script is one.
// The value is overwritten without being released.
void RValue_SetNewMethod(RValue* value, CompiledScriptRoutine routine, OVObjectBase* self);
// The same into raw storage.
void RValue_InitMethod(RValue* value, CompiledScriptRoutine routine, OVObjectBase* self);

// The statics struct of a script id, or null (ids below 100000, and ids with
// neither a script nor a bytecode unit). Answers are cached for good, nulls too.
OVObjectBase* Script_GetStatics(int32_t scriptId);
// Empties that cache: the scripts and units its answers belong to are gone.
void Script_ForgetStatics();
