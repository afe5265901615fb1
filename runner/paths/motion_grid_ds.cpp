// Copies between motion-planning grids and data-structure grids.
#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_proxy.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/paths/motion_grid.h"

// Copies whole grids cell by cell in either direction, once both are found and their sizes match.
// Towards the ds grid a blocked cell becomes -1 and any other 0; the other way, a cell's value or
// a caller's function decides. That function can destroy or replace the grids, so that direction
// looks them up again as it goes and may stop partway, leaving the cells already written.
void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid)
{
    const CGrid* grid = MotionGrid_Get(id);
    CDS_Grid* destination = DsGrid_Slot(dsGrid);
    if (grid == nullptr || destination == nullptr) {
        Error_Show("Invalid source or destination grid");
        return;
    }
    if (destination->Width() != grid->m_hcells || destination->Height() != grid->m_vcells) {
        Error_Show("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
        return;
    }
    for (int32_t y = 0; y < grid->m_vcells; ++y) {
        for (int32_t x = 0; x < grid->m_hcells; ++x) {
            RValue* cell = destination->Cell(x, y);
            if (cell == nullptr) continue;
            DS_GCProxy* proxy = destination->Proxy();
            // The push and the pop below hang on the same test, so they stay balanced for each
            // cell.
            if (proxy != nullptr) GCContext_Push(proxy);
            // Must precede the write: released afterwards, it would act on the new number and not
            // the old value.
            RValue_Release(cell);
            RValue_InitReal(cell, grid->Cell(x, y) < 0 ? -1.0 : 0.0);
            if (proxy != nullptr) GCContext_Pop(1);
        }
    }
}

void MotionGrid_FromDsGrid(int32_t id, int32_t dsGrid, const RValue* function)
{
    CGrid* grid = MotionGrid_Get(id);
    const CDS_Grid* source = DsGrid_Slot(dsGrid);
    if (grid == nullptr || source == nullptr) {
        Error_Show("ds_grid_to_mp_grid :: Invalid source or destination grid");
        return;
    }
    const int32_t width = grid->m_hcells;
    const int32_t height = grid->m_vcells;
    if (source->Width() != width || source->Height() != height) {
        Error_Show("ds_grid_to_mp_grid :: Error, grid sizes do not match");
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The function may destroy either grid: both are looked up again
            // for every cell.
            grid = MotionGrid_Get(id);
            source = DsGrid_Slot(dsGrid);
            // The size is checked again because the id may now name a new, smaller grid in the
            // same slot.
            if (grid == nullptr || source == nullptr || !grid->Inside(x, y)) return;
            const RValue* value = source->Cell(x, y);
            if (value == nullptr) return;
            bool blocked = false;
            if (function == nullptr) {
                // Any value other than zero blocks, so 0.5 and -3 both give -1.
                blocked = RValue_ToReal(value) != 0.0;
            } else {
                RValue args[3];
                // The function gets its own copy, since it may change or destroy the cell that
                // value points to.
                RValue_CopyConstruct(&args[0], value);
                RValue_InitReal(&args[1], x);
                RValue_InitReal(&args[2], y);
                RValue result;
                RValue_InitUndefined(&result);
                Method_CallValueEx(nullptr, nullptr, &result, function, 3, args);
                blocked = RValue_ToBool(&result);
                RValue_Release(&result);
                // Released before the lookup below, so its early return leaves nothing held.
                for (RValue& arg : args) RValue_Release(&arg);
                // The pointer from before the call may be stale by now; source is not read again
                // for this cell.
                grid = MotionGrid_Get(id);
                if (grid == nullptr || !grid->Inside(x, y)) return;
            }
            grid->Cell(x, y) = blocked ? -1 : 0;
        }
    }
}
