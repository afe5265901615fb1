// Grid built-ins: the grid as a whole and its single cells.
#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_builtins_internal.h"
#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/script/argument_getters.h"

namespace {

// The fast forms index the cells without the bounds test, yet never leave
// the cells the grid holds: an index outside them reads and writes nothing.
RValue* FastCell(const CDS_Grid* grid, int32_t x, int32_t y)
{
    // The product is taken in 64 bits, so a large y cannot wrap. Only the final index is tested,
    // not x against the width: in a grid 4 wide and at least 2 high, (5, 0) gives index 5, which
    // is cell (1, 1).
    const int64_t index = static_cast<int64_t>(y) * grid->Width() + x;
    return index >= 0 && index < grid->CellCount() ? &grid->Cells()[index] : nullptr;
}

void ReportOutside(int32_t id, const CDS_Grid* grid, int32_t x, int32_t y)
{
    g_OutputConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y, grid->Width(),
                            grid->Height());
}

// set_pre and set_post: the cell set, and the new or the old value returned.
void SetAndReturn(RValue& result, RValue* args, bool returnNew)
{
    // The id is filled in by the lookup and is needed only for the bounds message.
    int32_t id = -1;
    CDS_Grid* grid = DsGrid_FromArg(args, 0, &id);
    if (grid == nullptr) return;
    const int32_t x = Arg_GetInt32(args, 1);
    const int32_t y = Arg_GetInt32(args, 2);
    // Outside the grid nothing is written and result keeps what the caller put there.
    RValue* cell = grid->Cell(x, y);
    if (cell == nullptr) {
        ReportOutside(id, grid, x, y);
        return;
    }
    // The old value has to go out before ApplyOp overwrites the cell. With 3 in the cell and 7 to
    // set, returnNew false answers 3 and returnNew true answers 7, read back from the cell after
    // the set.
    if (!returnNew) DsValue_Return(&result, cell);
    grid->ApplyOp(DS_GRID_SET, cell, &args[3]);
    if (returnNew) DsValue_Return(&result, cell);
}

// Shared body of the checked set, add and multiply: the bounds test and its message are left to
// OpAt, which is why the id goes along with the coordinates.
void CellOp(RValue* args, int32_t op)
{
    int32_t id = -1;
    if (CDS_Grid* grid = DsGrid_FromArg(args, 0, &id))
        grid->OpAt(id, op, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &args[3]);
}

}  // namespace

void F_DsGridCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Both sizes are read before result is released and replaced.
    const int32_t width = Arg_GetInt32(args, 0);
    const int32_t height = Arg_GetInt32(args, 1);
    RValue_Release(&result);
    // A size that is refused still stores a reference, with index -1, so a script can test what it
    // got.
    result = DsGrid_Create(width, height);
}

void F_DsGridDestroy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    // The grid is destroyed through its slot number, not its pointer, because the slot must be
    // freed along with it. An argument that names no grid does nothing.
    if (DsGrid_FromArg(args, 0, &id) != nullptr) DsGrid_DestroyAt(id);
}

void F_DsGridCopy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Grid* destination = DsGrid_FromArg(args, 0);
    const CDS_Grid* source = DsGrid_FromArg(args, 1);
    // Both lookups must succeed before anything is changed. The same grid given twice is harmless,
    // as Copy leaves it alone.
    if (destination != nullptr && source != nullptr) destination->Copy(source);
}

void F_DsGridResize(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Grid* grid = DsGrid_FromArg(args, 0);
    if (grid == nullptr) return;
    const int32_t width = Arg_GetInt32(args, 1);
    const int32_t height = Arg_GetInt32(args, 2);
    // Sizes below 1 are kept and leave no cells.
    grid->Resize(width, height);
}

void F_DsGridWidth(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // This is the stored number, not a count of usable columns: a grid resized to a width of -3
    // answers -3. With no grid, result is left alone.
    if (const CDS_Grid* grid = DsGrid_FromArg(args, 0)) DsResult_Real(result, grid->Width());
}

void F_DsGridHeight(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Grid* grid = DsGrid_FromArg(args, 0)) DsResult_Real(result, grid->Height());
}

void F_DsGridClear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Grid* grid = DsGrid_FromArg(args, 0)) grid->SetAll(&args[1]);
}

void F_DsGridSet(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { CellOp(args, DS_GRID_SET); }

void F_DsGridSetFast(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Grid* grid = DsGrid_FromArg(args, 0);
    if (grid == nullptr) return;
    // Unlike the checked set, an index outside the cells prints nothing. The value is the fourth
    // argument, as in the other single-cell forms.
    if (RValue* cell = FastCell(grid, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)))
        grid->ApplyOp(DS_GRID_SET, cell, &args[3]);
}

void F_DsGridSetPre(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) { SetAndReturn(result, args, true); }

void F_DsGridSetPost(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // False asks for the value the cell held before the set.
    SetAndReturn(result, args, false);
}

void F_DsGridAdd(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { CellOp(args, DS_GRID_ADD); }

void F_DsGridMultiply(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { CellOp(args, DS_GRID_MULTIPLY); }

void F_DsGridGet(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t id = -1;
    const CDS_Grid* grid = DsGrid_FromArg(args, 0, &id);
    if (grid == nullptr) return;
    const int32_t x = Arg_GetInt32(args, 1);
    const int32_t y = Arg_GetInt32(args, 2);
    // Only a cell that exists writes to result; otherwise the bounds line is the sole effect.
    if (const RValue* cell = grid->Cell(x, y))
        DsValue_Return(&result, cell);
    else
        ReportOutside(id, grid, x, y);
}

void F_DsGridGetFast(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CDS_Grid* grid = DsGrid_FromArg(args, 0);
    if (grid == nullptr) return;
    if (const RValue* cell = FastCell(grid, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)))
        DsValue_Return(&result, cell);
}

void F_DsGridShuffle(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Grid* grid = DsGrid_FromArg(args, 0)) grid->Shuffle();
}

void F_DsGridSort(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Grid* grid = DsGrid_FromArg(args, 0);
    if (grid == nullptr) return;
    const int32_t column = Arg_GetInt32(args, 1);
    // The script's flag becomes the direction Sort expects: true gives 1, ascending, and false
    // gives -1, descending.
    grid->Sort(column, Arg_GetBool(args, 2) ? 1 : -1);
}
