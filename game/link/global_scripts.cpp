/*
 * Wraps a compiled routine as a method of the global object and stores it there under the row's
 * id.
 */
#include "game/link/global_scripts.h"

#include "runner/compiled_code/compiled_code.h"
#include "runner/script/script_methods.h"

namespace game {

void BindGlobalFunction(const OVCVarRow& row, CompiledScriptRoutine routine)
{
    qwl::Value method;
    RValue_SetNewMethod(method.get(), routine, g_pGlobalObject);
    qwl::StoreMember(g_pGlobalObject, row.id, *method.get());
}

}  // namespace game
