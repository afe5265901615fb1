// Grid built-ins over rectangles, disks and other grids.
#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_builtins_internal.h"
#include "runner/collections/ds_grid.h"
#include "runner/script/argument_getters.h"

namespace {

// Two opposite corners just as the script gave them, in either order and possibly outside the
// grid. Columns and Rows sort and clip them later.
struct Rect {
    int32_t x1, y1, x2, y2;
};

// Reads arguments 1 to 4, since argument 0 is the grid. It suits only built-ins with that layout;
// GridRegionOp has a second grid at 1 and reads its corners itself.
Rect RectArg(const RValue* args)
{
    return {Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4)};
}

// The centre and radius stay real numbers, so a disk may be centred between cells, for example at
// (2.5, 2.5).
struct Disk {
    double x, y, radius;
};

// Reads arguments 1 to 3, which leaves argument 4 for the value in the calls that take one.
Disk DiskArg(const RValue* args) { return {Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3)}; }

void RegionOp(RValue* args, int32_t op)
{
    CDS_Grid* grid = DsGrid_FromArg(args, 0);
    if (grid == nullptr) return;
    const Rect r = RectArg(args);
    // The operand comes after the four corners, hence index 5.
    grid->OpRegion(op, r.x1, r.y1, r.x2, r.y2, &args[5]);
}

void DiskOp(RValue* args, int32_t op)
{
    CDS_Grid* grid = DsGrid_FromArg(args, 0);
    if (grid == nullptr) return;
    const Disk d = DiskArg(args);
    // A disk takes one argument fewer than a rectangle, so the operand is at index 4.
    grid->OpDisk(op, d.x, d.y, d.radius, &args[4]);
}

// Applies op from cells of one grid to cells of another. Arguments 2 to 5 are the rectangle in the
// source, and 6 and 7 say where it lands in the destination. Both grids must exist, and they may
// be the same one.
void GridRegionOp(RValue* args, int32_t op)
{
    CDS_Grid* destination = DsGrid_FromArg(args, 0);
    const CDS_Grid* source = DsGrid_FromArg(args, 1);
    if (destination == nullptr || source == nullptr) return;
    const int32_t x1 = Arg_GetInt32(args, 2);
    const int32_t y1 = Arg_GetInt32(args, 3);
    const int32_t x2 = Arg_GetInt32(args, 4);
    const int32_t y2 = Arg_GetInt32(args, 5);
    const int32_t xpos = Arg_GetInt32(args, 6);
    const int32_t ypos = Arg_GetInt32(args, 7);
    // The position is that of the first source cell left after clipping: with source columns -2 to
    // 3 and xpos 5, column 0 lands in column 5.
    destination->OpGridRegion(op, source, x1, y1, x2, y2, xpos, ypos);
}

// Selects which part of a search's outcome a built-in hands back.
enum class Found { Exists, X, Y };

// Turns one search outcome into the kind of result asked for: a flag, or a real coordinate that is
// -1 when nothing matched. As -1 is never a cell's coordinate, scripts can tell the two apart.
void Answer(RValue& result, bool found, int32_t x, int32_t y, Found what)
{
    switch (what) {
    case Found::Exists: DsResult_Flag(result, found); break;
    case Found::X: DsResult_Real(result, found ? x : -1); break;
    case Found::Y: DsResult_Real(result, found ? y : -1); break;
    }
}

// The exists, x and y built-ins each run the whole search anew. They agree on the cell because the
// visiting order is fixed, as long as the grid is not changed between the calls.
void SearchRegion(RValue& result, RValue* args, Found what)
{
    const CDS_Grid* grid = DsGrid_FromArg(args, 0);
    if (grid == nullptr) return;
    const Rect r = RectArg(args);
    int32_t x = -1;
    int32_t y = -1;
    // The value sought follows the four corners. x and y come back as -1 when there is no match.
    const bool found = grid->FindInRegion(r.x1, r.y1, r.x2, r.y2, &args[5], &x, &y);
    Answer(result, found, x, y, what);
}

void SearchDisk(RValue& result, RValue* args, Found what)
{
    const CDS_Grid* grid = DsGrid_FromArg(args, 0);
    if (grid == nullptr) return;
    const Disk d = DiskArg(args);
    int32_t x = -1;
    int32_t y = -1;
    // The value sought follows centre and radius, at index 4.
    const bool found = grid->FindInDisk(d.x, d.y, d.radius, &args[4], &x, &y);
    Answer(result, found, x, y, what);
}

}  // namespace

// clang-format off
void F_DsGridSetRegion(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { RegionOp(args, DS_GRID_SET); }
void F_DsGridAddRegion(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { RegionOp(args, DS_GRID_ADD); }
void F_DsGridMultiplyRegion(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { RegionOp(args, DS_GRID_MULTIPLY); }
void F_DsGridSetDisk(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { DiskOp(args, DS_GRID_SET); }
void F_DsGridAddDisk(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { DiskOp(args, DS_GRID_ADD); }
void F_DsGridMultiplyDisk(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { DiskOp(args, DS_GRID_MULTIPLY); }
void F_DsGridSetGridRegion(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { GridRegionOp(args, DS_GRID_SET); }
void F_DsGridAddGridRegion(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { GridRegionOp(args, DS_GRID_ADD); }
void F_DsGridMultiplyGridRegion(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { GridRegionOp(args, DS_GRID_MULTIPLY); }

// The six search built-ins differ only in the area walked and in the part of the answer they keep.
void F_DsGridValueExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) { SearchRegion(result, args, Found::Exists); }
void F_DsGridValueX(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) { SearchRegion(result, args, Found::X); }
void F_DsGridValueY(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) { SearchRegion(result, args, Found::Y); }
void F_DsGridValueDiskExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) { SearchDisk(result, args, Found::Exists); }
void F_DsGridValueDiskX(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) { SearchDisk(result, args, Found::X); }
void F_DsGridValueDiskY(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) { SearchDisk(result, args, Found::Y); }
// clang-format on

void F_DsGridGetMax(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Grid* grid = DsGrid_FromArg(args, 0)) {
        const Rect r = RectArg(args);
        // The grid writes result itself, because the largest cell may hold a string as well as a
        // number. If the rectangle covers no cells, result is not touched. The name is used only
        // in the mixed-kind warning.
        grid->GetMax(&result, r.x1, r.y1, r.x2, r.y2, "ds_grid_get_max");
    }
}

void F_DsGridGetMin(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Grid* grid = DsGrid_FromArg(args, 0)) {
        const Rect r = RectArg(args);
        grid->GetMin(&result, r.x1, r.y1, r.x2, r.y2, "ds_grid_get_min");
    }
}

void F_DsGridGetSum(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Grid* grid = DsGrid_FromArg(args, 0)) {
        const Rect r = RectArg(args);
        // A rectangle that covers no cells gives 0.
        DsResult_Real(result, grid->GetSum(r.x1, r.y1, r.x2, r.y2));
    }
}

void F_DsGridGetMean(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Grid* grid = DsGrid_FromArg(args, 0)) {
        const Rect r = RectArg(args);
        // The mean takes in real cells only, while the sum above reads every cell as a number, so
        // the two can rest on different cells.
        DsResult_Real(result, grid->GetMean(r.x1, r.y1, r.x2, r.y2));
    }
}

void F_DsGridGetDiskMax(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Grid* grid = DsGrid_FromArg(args, 0)) {
        const Disk d = DiskArg(args);
        grid->GetDiskMax(&result, d.x, d.y, d.radius, "ds_grid_get_max");
    }
}

void F_DsGridGetDiskMin(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Grid* grid = DsGrid_FromArg(args, 0)) {
        const Disk d = DiskArg(args);
        grid->GetDiskMin(&result, d.x, d.y, d.radius, "ds_grid_get_disk_min");
    }
}

void F_DsGridGetDiskSum(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Grid* grid = DsGrid_FromArg(args, 0)) {
        const Disk d = DiskArg(args);
        // Unlike the rectangle sum, this one skips cells that are not real.
        DsResult_Real(result, grid->GetDiskSum(d.x, d.y, d.radius));
    }
}

void F_DsGridGetDiskMean(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (const CDS_Grid* grid = DsGrid_FromArg(args, 0)) {
        const Disk d = DiskArg(args);
        // A disk without any real cell gives 0.
        DsResult_Real(result, grid->GetDiskMean(d.x, d.y, d.radius));
    }
}
