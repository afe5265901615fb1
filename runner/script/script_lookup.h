// Lookups of the script table that the rest of the runner makes, and the
// fields of a script record it reads. Answers for compiled routines and code
// indexes are cached, misses too, until the table changes.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class CScript;
class OVObjectBase;

// The index of the script with exactly that name, -1 when none; the last of
// equal names wins.
int32_t Script_FindIndex(const char* name);
// The id of the script named so, with or without the "qwl_Script_" prefix; -1 when none.
int32_t Script_FindIdByName(const char* name);
// Whether a script with that index or id exists.
bool Script_Exists(int32_t indexOrId);
// The record of the script with that index, null when none.
CScript* Script_Get(int32_t index);
// The name without a leading "qwl_Script_"; "<undefined>" when there is no such script.
const char* Script_GetName(int32_t indexOrId);
// The script whose compiled routine this is, null when none.
CScript* Script_FindByFunction(CompiledScriptRoutine routine);
// The script with that code index (bit 31 ignored), null when none.
CScript* Script_FindByCode(int32_t codeIndex);

// A negative code index marks a struct constructor.
int32_t CScript_GetCodeIndex(const CScript* script);
const char* CScript_GetName(const CScript* script);
// The struct shared as statics by the script's methods and as prototype by
// what its constructor makes; null until someone makes it.
OVObjectBase* CScript_GetPrototype(const CScript* script);
void CScript_SetPrototype(CScript* script, OVObjectBase* prototype);

// Forgets every cached answer; the table calls it whenever it changes.
void ScriptLookup_ClearCaches();
