// CDS_Grid: a table of values, width columns by height rows, cell (x, y) at
// y * width + x.
//
// The numbers a resize gives are kept as they are, also below 1; a grid
// with either size below 1 holds no cells. Every access is checked against
// the cells the grid really holds, so no size reaches memory outside them.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class DS_GCProxy;
class OVObjectBase;

// The cell operations of the set, add and multiply built-ins.
enum DsGridOp : int32_t {
    DS_GRID_SET = 1,
    DS_GRID_ADD = 2,
    DS_GRID_MULTIPLY = 3,
};

// An inclusive range of columns or rows; empty when first > last.
struct DsGridSpan {
    int32_t first;
    int32_t last;
};

class CDS_Grid {
public:
    CDS_Grid() = default;
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    // Releases every cell; sizes below 1 leave no cells, others give cells
    // of real 0. The numbers are stored as given. Cells the memory manager
    // cannot give (it reports that) leave the grid as it was: false.
    bool SetSize(int32_t width, int32_t height);
    // Keeps the cells both sizes share, at the same place; the rest is 0.
    // Cells that cannot be had leave the grid as it was.
    void Resize(int32_t width, int32_t height);
    // Becomes a copy of the source; a copy onto itself changes nothing.
    void Copy(const CDS_Grid* source);
    void SetAll(const RValue* value);

    // The cell, or null outside the cells the grid holds.
    RValue* Cell(int32_t x, int32_t y) const;
    bool Inside(int32_t x, int32_t y) const { return Cell(x, y) != nullptr; }

    void ApplyOp(int32_t op, RValue* cell, const RValue* value);
    // The checked single-cell operation: outside the grid it prints the
    // bounds line (grid id for the message) and changes nothing.
    bool OpAt(int32_t id, int32_t op, int32_t x, int32_t y, const RValue* value);
    void OpRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void OpDisk(int32_t op, double cx, double cy, double radius, const RValue* value);
    void OpGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xpos,
                      int32_t ypos);

    // Statistics: max and min leave result alone when no cell is visited.
    // warning names the built-in in the mixed-kind line (null: none).
    void GetMax(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* warning) const;
    void GetMin(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* warning) const;
    double GetSum(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    double GetMean(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMax(RValue* result, double cx, double cy, double radius, const char* warning) const;
    void GetDiskMin(RValue* result, double cx, double cy, double radius, const char* warning) const;
    double GetDiskSum(double cx, double cy, double radius) const;
    double GetDiskMean(double cx, double cy, double radius) const;
    // The first match in visiting order: false when none.
    bool FindInRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value, int32_t* x,
                      int32_t* y) const;
    bool FindInDisk(double cx, double cy, double radius, const RValue* value, int32_t* x, int32_t* y) const;

    void Shuffle();
    // direction 1 ascending, -1 descending; a column outside the grid does nothing.
    void Sort(int32_t column, int32_t direction);

    void MarkValues(OVObjectBase* proxy) const;

    // The hexadecimal text form (MM_Free it), and reading one back: false,
    // changing nothing, for another kind's text or sizes the data cannot hold.
    char* WriteText() const;
    bool ReadText(const char* text, bool legacy);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int64_t CellCount() const { return m_cellCount; }
    RValue* Cells() const { return m_pCells; }
    DS_GCProxy* Proxy() const { return m_pProxy; }

    // The clipped, normalised columns and rows of a rectangle.
    DsGridSpan Columns(int32_t x1, int32_t x2) const;
    DsGridSpan Rows(int32_t y1, int32_t y2) const;

private:
    void ReleaseCells();
    void AttachProxyFor(const RValue* value);

    RValue* m_pCells = nullptr;
    int64_t m_cellCount = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    DS_GCProxy* m_pProxy = nullptr;
};

// The live grid in that slot, or null.
CDS_Grid* DsGrid_Slot(int32_t index);
// A new grid in a free slot, as a ds_grid reference. A negative size raises
// "ds_grid_create :: invalid ds_grid size (%d, %d)"; it, and cells the
// memory manager cannot give, give a reference with index -1.
RValue DsGrid_Create(int32_t width, int32_t height);
// Destroys the grid in that slot and frees the slot; a free slot does nothing.
void DsGrid_DestroyAt(int32_t index);
// Whether the single-cell built-ins check their bounds (on at start).
bool DsGrid_Checked();
// Stores the text as a new string in cell (x, y), releasing the old value;
// nothing for a null grid or text or a cell outside the grid.
void DsGrid_SetCellString(CDS_Grid* grid, int32_t x, int32_t y, const char* text);
