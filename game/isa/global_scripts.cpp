/*
 * Stores a compiled routine in a global variable as a method bound to the global object.
 */
#include "game/isa/global_scripts.h"

#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/script/script_methods.h"

namespace game {

void BindGlobalFunction(const OVCVarRow& row, CompiledScriptRoutine routine)
{
    OVObjectBase* global = g_pGlobalObject;
    RValue* variable = global->GetOrCreateOwnVar(row.id);
    // The global object stays pushed as the GC context until the method has been assigned.
    GCContext_Push(global);
    RValue method;
    RValue_InitUndefined(&method);
    RValue_SetNewMethod(&method, routine, global);
    RValue_Assign(variable, &method);
    GCContext_Pop(1);
    RValue_Release(&method);
}

}  // namespace game
