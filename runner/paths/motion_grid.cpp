// The grid table and the cell and rectangle marking.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/paths/motion_grid.h"
#include "runner/paths/motion_grid_queue.h"

namespace {

// Keeps the motion-planning grids in a table of owned pointers, where a grid's id is its slot and
// a destroyed grid's slot is used again. The functions taking an id look the grid up, then mark
// cells with -1 or clear them to 0, singly, by room rectangle or all at once. Path requests pass
// on to the grid's own search. Sizes are checked at creation, because the cell arithmetic
// afterwards is 32-bit.
std::vector<CGrid*> s_grids;

}  // namespace

// Relies on MotionGrid_Create having checked that hcells * vcells fits in 32 bits. It cannot
// report a failed allocation: m_cells is then null, and the caller must test for it.
CGrid::CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight)
    : m_left(left),
      m_top(top),
      m_cellWidth(cellWidth),
      m_cellHeight(cellHeight),
      m_hcells(hcells),
      m_vcells(vcells),
      // Zeroed pages of a large grid are only touched when a cell is used.
      m_cells(static_cast<int32_t*>(std::calloc(static_cast<size_t>(hcells) * static_cast<size_t>(vcells), 4))),
      m_cellCount(hcells * vcells)
{}

// The cells come from calloc, so they go back through free, which also accepts the null of a
// failed allocation.
CGrid::~CGrid() { std::free(m_cells); }

void CGrid::ClearAll() { std::fill(m_cells, m_cells + m_cellCount, 0); }

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value)
{
    // Integer division truncates toward zero, so a rectangle ending less than
    // a cell before the grid still reaches its first column or row.
    // Room coordinates far outside the grid would overflow in 32 bits.
    const auto span = [](int64_t a, int64_t b, int64_t origin, int64_t size, int32_t count, int32_t* first,
                         int32_t* last) {
        *first = static_cast<int32_t>(std::max<int64_t>((std::min(a, b) - origin) / size, 0));
        *last = static_cast<int32_t>(std::min<int64_t>((std::max(a, b) - origin) / size, count - 1));
    };
    int32_t firstColumn, lastColumn, firstRow, lastRow;
    // With left 0, cells 32 wide and 10 columns, x from 40 to 100 covers columns 1 to 3. For x
    // from 400 to 500 first is 12 and last is cut to 9, so the loop below does nothing.
    span(x1, x2, m_left, m_cellWidth, m_hcells, &firstColumn, &lastColumn);
    span(y1, y2, m_top, m_cellHeight, m_vcells, &firstRow, &lastRow);
    for (int32_t x = firstColumn; x <= lastColumn; ++x)
        for (int32_t y = firstRow; y <= lastRow; ++y) Cell(x, y) = value;
}

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                          int32_t cellHeight)
{
    // The cell count and every cell index are 32-bit.
    if (cellWidth < 1 || cellHeight < 1 || hcells < 0 || vcells < 0 ||
        int64_t{hcells} * int64_t{vcells} > INT32_MAX) {
        Error_Show("mp_grid_create :: invalid grid of %d x %d cells of %d x %d pixels", hcells, vcells, cellWidth,
                   cellHeight);
        return -1;
    }
    auto* grid = new CGrid(left, top, hcells, vcells, cellWidth, cellHeight);
    // calloc may return null for zero bytes, so a grid without cells is not taken for a failed
    // allocation.
    if (grid->m_cells == nullptr && grid->m_cellCount > 0) {
        delete grid;
        Error_Show("mp_grid_create :: no memory for a grid of %d x %d cells", hcells, vcells);
        return -1;
    }
    const auto empty = std::find(s_grids.begin(), s_grids.end(), nullptr);
    if (empty != s_grids.end()) {
        *empty = grid;
        return static_cast<int32_t>(empty - s_grids.begin());
    }
    s_grids.push_back(grid);
    return static_cast<int32_t>(s_grids.size()) - 1;
}

// The table keeps ownership; the pointer is good until the grid is destroyed.
CGrid* MotionGrid_Get(int32_t id)
{
    if (id < 0 || id >= static_cast<int32_t>(s_grids.size())) return nullptr;
    return s_grids[static_cast<size_t>(id)];
}

void MotionGrid_Destroy(int32_t id)
{
    CGrid* grid = MotionGrid_Get(id);
    if (grid == nullptr) return;
    // The slot is emptied before the delete, so the table never holds a pointer to a freed grid.
    s_grids[static_cast<size_t>(id)] = nullptr;
    delete grid;
}

// x and y are cell indices here, whereas the rectangle functions take room coordinates.
void MotionGrid_AddCell(int32_t id, int32_t x, int32_t y)
{
    CGrid* grid = MotionGrid_Get(id);
    if (grid != nullptr && grid->Inside(x, y)) grid->Cell(x, y) = -1;
}

void MotionGrid_ClearCell(int32_t id, int32_t x, int32_t y)
{
    CGrid* grid = MotionGrid_Get(id);
    if (grid != nullptr && grid->Inside(x, y)) grid->Cell(x, y) = 0;
}

// The -1 for a missing grid or an outside cell equals that of a blocked cell, so callers cannot
// tell them apart.
int32_t MotionGrid_GetCell(int32_t id, int32_t x, int32_t y)
{
    const CGrid* grid = MotionGrid_Get(id);
    return grid != nullptr && grid->Inside(x, y) ? grid->Cell(x, y) : -1;
}

void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (CGrid* grid = MotionGrid_Get(id)) grid->SetRectangle(x1, y1, x2, y2, -1);
}

void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (CGrid* grid = MotionGrid_Get(id)) grid->SetRectangle(x1, y1, x2, y2, 0);
}

void MotionGrid_ClearAll(int32_t id)
{
    if (CGrid* grid = MotionGrid_Get(id)) grid->ClearAll();
}

bool MotionGrid_Path(int32_t id, CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal,
                     bool diagonals)
{
    CGrid* grid = MotionGrid_Get(id);
    return grid != nullptr && grid->ComputePath(path, xstart, ystart, xgoal, ygoal, diagonals);
}

// Both pointers are written without a null test, so the caller must supply them. Slots {A, null,
// B} give 2 live, highest 2 and slotCount 3.
int32_t MotionGrid_Count(int32_t* highest, int32_t* slotCount)
{
    int32_t live = 0;
    *highest = -1;
    for (size_t i = 0; i < s_grids.size(); ++i) {
        if (s_grids[i] == nullptr) continue;
        ++live;
        *highest = static_cast<int32_t>(i);
    }
    *slotCount = static_cast<int32_t>(s_grids.size());
    return live;
}

void MotionGrid_FreeAll()
{
    for (CGrid* grid : s_grids) delete grid;
    // Swapping with an empty vector releases the table's storage, which clear alone would keep.
    std::vector<CGrid*>().swap(s_grids);
    MotionGridQueue_Free();
}
