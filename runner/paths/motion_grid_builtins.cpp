#include "runner/paths/motion_grid_builtins.h"

#include "runner/core/routine_arguments.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/paths/motion_grid.h"
#include "runner/paths/path.h"
#include "runner/script/argument_getters.h"

namespace {

int32_t Int(const RValue* args, int32_t index) { return Arg_GetInt32(args, index); }

// A ds grid argument: a ds grid reference or a plain number.
int32_t DsGridArg(const RValue* args, int32_t index)
{
    return static_cast<int32_t>(Arg_GetRef(args, index, REFTYPE_DS_GRID, true));
}

// Read as numbers and truncated: a reference gives its index, whatever its
// type, and a value that is no number is reported by the getter.
int32_t TruncatedArg(const RValue* args, int32_t index) { return Real_TruncateToInt32(Arg_GetReal(args, index)); }

}  // namespace

void F_MpGridCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(
        &result, MotionGrid_Create(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4), Int(args, 5)));
}

void F_MpGridDestroy(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { MotionGrid_Destroy(Int(args, 0)); }

void F_MpGridClearAll(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { MotionGrid_ClearAll(Int(args, 0)); }

void F_MpGridClearCell(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    MotionGrid_ClearCell(Int(args, 0), Int(args, 1), Int(args, 2));
}

void F_MpGridClearRectangle(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    MotionGrid_ClearRectangle(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4));
}

void F_MpGridAddCell(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    MotionGrid_AddCell(Int(args, 0), Int(args, 1), Int(args, 2));
}

void F_MpGridAddRectangle(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    MotionGrid_AddRectangle(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4));
}

void F_MpGridGetCell(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, MotionGrid_GetCell(Int(args, 0), Int(args, 1), Int(args, 2)));
}

void F_MpGridPath(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = Int(args, 0);
    const int32_t path = Int(args, 1);
    const int32_t xstart = Int(args, 2), ystart = Int(args, 3), xgoal = Int(args, 4), ygoal = Int(args, 5);
    const bool diagonals = Arg_GetBool(args, 6);
    if (!Path_Exists(path)) {
        Error_Show("Trying to assign to a non-existing path.");
        return;
    }
    const bool found = MotionGrid_Path(id, Path_Get(path), xstart, ystart, xgoal, ygoal, diagonals);
    RValue_AssignReal(&result, found ? 1.0 : 0.0);
}

void F_MpGridToDsGrid(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    // Registered for one argument though it reads two: the second reads as
    // undefined when the call leaves it out.
    const RoutineArguments read(given, argc, 2);
    RValue* const args = read.Values();
    MotionGrid_ToDsGrid(Int(args, 0), DsGridArg(args, 1));
}

void F_DsGridToMpGrid(RValue&, CInstance* self, CInstance* other, int32_t argc, RValue* given)
{
    // Both grids are read, as undefined when the call leaves them out.
    const RoutineArguments read(given, argc, 2);
    RValue* const args = read.Values();
    const int32_t dsGrid = TruncatedArg(args, 0);
    const int32_t id = TruncatedArg(args, 1);
    const RValue* function = argc > 2 ? Arg_GetMethod(args, 2, self, other) : nullptr;
    MotionGrid_FromDsGrid(id, dsGrid, function);
}
