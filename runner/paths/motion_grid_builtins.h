// The mp_grid_* built-ins and ds_grid_to_mp_grid. mp_grid_add_instances lives
// with the instances (runner/instance/motion), mp_grid_draw with the shapes.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

using MotionGridBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

MotionGridBuiltin F_MpGridCreate, F_MpGridDestroy, F_MpGridClearAll, F_MpGridClearCell, F_MpGridClearRectangle,
    F_MpGridAddCell, F_MpGridAddRectangle, F_MpGridGetCell, F_MpGridPath, F_MpGridToDsGrid, F_DsGridToMpGrid;
