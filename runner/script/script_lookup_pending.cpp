// The script table is not loaded yet: no script exists, so no record is ever
// handed out and the field readers are never reached.
#include "runner/script/script_lookup.h"

int32_t Script_FindIndex(const char* /*name*/) { return -1; }
bool Script_Exists(int32_t /*index*/) { return false; }
CScript* Script_Get(int32_t /*index*/) { return nullptr; }
CScript* Script_FindByFunction(CompiledScriptRoutine /*routine*/) { return nullptr; }

int32_t CScript_GetCodeIndex(const CScript* /*script*/) { return 0; }
const char* CScript_GetName(const CScript* /*script*/) { return nullptr; }
OVObjectBase* CScript_GetPrototype(const CScript* /*script*/) { return nullptr; }
void CScript_SetPrototype(CScript* /*script*/, OVObjectBase* /*prototype*/) {}
