// What the init routines of the global script files share.
#pragma once

#include "runner/core/error/stack_trace.h"
#include "runner/core/routines.h"
#include "runner/core/value/value.h"
#include "runner/script/link_record.h"

namespace game {

// global.<name> = the function as a method bound to the global object.
void BindGlobalFunction(const OVCVarRow& row, CompiledScriptRoutine routine);

}  // namespace game
