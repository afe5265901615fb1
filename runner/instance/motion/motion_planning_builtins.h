// The mp_linear_*, mp_potential_* and mp_grid_add_instances built-ins.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

using PlanningBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// One function type declares all ten handlers. A definition with other parameters would be a
// separate overload, leaving the declared name undefined at link time.
PlanningBuiltin F_MpLinearStep, F_MpLinearStepObject, F_MpLinearPath, F_MpLinearPathObject, F_MpPotentialSettings,
    F_MpPotentialStep, F_MpPotentialStepObject, F_MpPotentialPath, F_MpPotentialPathObject, F_MpGridAddInstances;
