// Motion-planning grids: a rectangle of the room cut into equal cells, each
// free (0) or blocked (-1), searched breadth first for a path between two
// room points through free cells. During a search cells hold step counts
// from 1 at the start; every one is 0 again before the search returns.
#pragma once

#include <cstdint>

class CPath;
struct RValue;

class CGrid {
public:
    CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);
    virtual ~CGrid();
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    bool Inside(int32_t x, int32_t y) const { return x >= 0 && x < m_hcells && y >= 0 && y < m_vcells; }
    // Column-major: cell (x, y) is element x * vcells + y.
    int32_t& Cell(int32_t x, int32_t y) { return m_cells[x * m_vcells + y]; }
    int32_t Cell(int32_t x, int32_t y) const { return m_cells[x * m_vcells + y]; }
    void ClearAll();
    // Sets every cell the room rectangle covers (corners in any order).
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    // Writes the path from (xstart, ystart) through cell centres to
    // (xgoal, ygoal); false, leaving the path as it was, when there is none.
    bool ComputePath(CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal, bool diagonals);

    int32_t m_left;
    int32_t m_top;
    int32_t m_cellWidth;
    int32_t m_cellHeight;
    int32_t m_hcells;
    int32_t m_vcells;
    int32_t* m_cells;
    int32_t m_cellCount;

private:
    bool Search(int32_t start, int32_t goal, bool diagonals);
    void Trace(int32_t start, int32_t goal, bool diagonals);
};

// A new grid with every cell free, in the lowest empty slot; -1 after a
// message for a cell size below 1, a negative count, more cells than a 32-bit
// count holds, or cells there is no memory for.
int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                          int32_t cellHeight);
// The grid in the slot, or null.
CGrid* MotionGrid_Get(int32_t id);
// The rest ignore a missing grid.
void MotionGrid_Destroy(int32_t id);
void MotionGrid_AddCell(int32_t id, int32_t x, int32_t y);
void MotionGrid_ClearCell(int32_t id, int32_t x, int32_t y);
// -1 for a cell outside the grid or a missing grid.
int32_t MotionGrid_GetCell(int32_t id, int32_t x, int32_t y);
void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_ClearAll(int32_t id);
// False for a missing grid.
bool MotionGrid_Path(int32_t id, CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal,
                     bool diagonals);
// Copies between a grid and a data-structure grid of the same size; a
// missing grid or another size is reported and changes nothing. From a ds
// grid, a cell is blocked where the value is not 0, or, with a function,
// where the function called with (value, x, y) answers true.
void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid);
void MotionGrid_FromDsGrid(int32_t id, int32_t dsGrid, const RValue* function);
// Live grids; highest is -1 when none.
int32_t MotionGrid_Count(int32_t* highest, int32_t* slotCount);
// Destroys every grid and frees the table (and the search queue).
void MotionGrid_FreeAll();
