// The script built-ins: script_exists, script_get_name, script_execute and
// script_execute_ext.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// The registry's tables in runner/bindings name these handlers.
void F_ScriptExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ScriptGetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ScriptExecute(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ScriptExecuteExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
