// The variable and struct built-ins: variables read, written, listed and
// removed by name on the global object, on instances and on structs; deep
// copies of values; the static structs of functions.
//
// A target is a struct or instance value, used as it is, or a number read as
// an instance target (-1 self, -2 other, -3 all, -5 the global object, an
// instance id, or an object index, which names its first instance). A target
// that names nothing makes each built-in a no-op with its neutral result.
#pragma once

#include "runner/core/routines.h"

using VariableBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Globals by name.
VariableBuiltin F_VariableGlobalExists, F_VariableGlobalGet, F_VariableGlobalSet;
// One routine serves the variable_instance_, variable_struct_ and struct_ names of an operation.
VariableBuiltin F_VariableExists, F_VariableGet, F_VariableSet, F_VariableGetNames, F_VariableNamesCount,
    F_VariableRemove;
VariableBuiltin F_VariableStructSetPre, F_VariableStructSetPost;
VariableBuiltin F_StructGetFromHash, F_StructSetFromHash, F_VariableGetHash;
VariableBuiltin F_StructForeach, F_StaticGet, F_StaticSet;
VariableBuiltin F_VariableClone;
