// Lookups of the script table that the rest of the runner makes, and the
// fields of a script record it reads.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class CScript;
class OVObjectBase;

// The index of the script with that name, -1 when none.
int32_t Script_FindIndex(const char* name);
// Whether a script with that index exists.
bool Script_Exists(int32_t index);
// The record of the script with that index, null when none.
CScript* Script_Get(int32_t index);
// The script whose compiled routine this is, null when none.
CScript* Script_FindByFunction(CompiledScriptRoutine routine);

// A negative code index marks a struct constructor.
int32_t CScript_GetCodeIndex(const CScript* script);
const char* CScript_GetName(const CScript* script);
// The struct shared as statics by the script's methods and as prototype by
// what its constructor makes; null until someone makes it.
OVObjectBase* CScript_GetPrototype(const CScript* script);
void CScript_SetPrototype(CScript* script, OVObjectBase* prototype);
