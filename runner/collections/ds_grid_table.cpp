// The grid kind's slots: creation, destruction, freeing them all, and the
// switch between the checked and fast single-cell built-ins.
#include <memory>

#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/error/error.h"
#include "runner/script/builtin_table.h"

namespace {

bool s_checked = true;

}  // namespace

CDS_Grid* DsGrid_Slot(int32_t index) { return static_cast<CDS_Grid*>(g_DsGrids.Live(index)); }

RValue DsGrid_Create(int32_t width, int32_t height)
{
    RValue reference;
    RValue_InitRefTyped(&reference, REFTYPE_DS_GRID, -1);
    if (width < 0 || height < 0) {
        Error_Show("ds_grid_create :: invalid ds_grid size (%d, %d)", width, height);
        return reference;
    }
    // The cells first: a failed allocation that throws leaves no slot taken.
    auto grid = std::make_unique<CDS_Grid>();
    if (!grid->SetSize(width, height)) return reference;
    const int32_t id = DsSlotTable_Reserve(&g_DsGrids);
    g_DsGrids.slots[id] = grid.release();
    RValue_InitRefTyped(&reference, REFTYPE_DS_GRID, id);
    return reference;
}

void DsGrid_DestroyAt(int32_t index)
{
    CDS_Grid* grid = DsGrid_Slot(index);
    if (grid == nullptr) return;
    g_DsGrids.slots[index] = nullptr;
    delete grid;
}

void DsGrid_FreeAll()
{
    for (int32_t i = 0; i < g_DsGrids.count; ++i) DsGrid_DestroyAt(i);
}

bool DsGrid_Checked() { return s_checked; }

void DS_SetGridAccessors(bool checked)
{
    s_checked = checked;
    Builtin_Replace("ds_grid_set", checked ? F_DsGridSet : F_DsGridSetFast);
    Builtin_Replace("ds_grid_get", checked ? F_DsGridGet : F_DsGridGetFast);
}
