// Rectangles, disks and transfers between grids: the cells they visit and
// what the statistics and searches make of them.
#include <algorithm>
#include <cmath>
#include <functional>

#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_proxy.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/console.h"
#include "runner/script/argument_getters.h"

namespace {

// A disk's candidate range on one axis: floor(c - r) to ceil(c + r), clipped
// to 0..size-1 while still a double so that no conversion overflows.
DsGridSpan DiskSpan(double centre, double radius, int32_t size)
{
    // The range is rounded outwards and may be too wide; InDisk makes the exact choice. Centre 2.5
    // with radius 1 and size 10 gives floor(1.5) = 1 to ceil(3.5) = 4, though only 2 and 3 are
    // within reach.
    const double low = std::max(0.0, std::floor(centre - radius));
    const double high = std::min(static_cast<double>(size) - 1.0, std::ceil(centre + radius));
    // A size of 0 makes high -1, and a disk wholly past an edge also puts low above high. Both
    // give the empty span, so the callers' loops do not run.
    if (!(low <= high)) return {0, -1};  // NaN included
    return {static_cast<int32_t>(low), static_cast<int32_t>(high)};
}

bool InDisk(int32_t x, int32_t y, double cx, double cy, double radius)
{
    // Squared distances are compared, so no square root is needed, and a cell exactly on the edge
    // counts: centre (0, 0) and radius 5 take in (3, 4), as 25 >= 25. A NaN makes the comparison
    // false and leaves the cell out.
    const double dx = x - cx;
    const double dy = y - cy;
    return radius * radius >= dx * dx + dy * dy;
}

// Visits the cells of a rectangle or disk column by column, top to bottom,
// until visit answers false.
template <typename Visit>
void EachInRegion(const CDS_Grid& grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit)
{
    const DsGridSpan columns = grid.Columns(x1, x2);
    const DsGridSpan rows = grid.Rows(y1, y2);
    // last is at most the size less 1, so the counters can step past it without overflowing. The
    // return leaves both loops at once, which is how a search stops at its first match.
    for (int32_t x = columns.first; x <= columns.last; ++x)
        for (int32_t y = rows.first; y <= rows.last; ++y)
            if (RValue* cell = grid.Cell(x, y); cell != nullptr && !visit(cell, x, y)) return;
}

// The same walk for a disk. The distance test stands before visit in the condition, so a visitor
// is never called for a cell that is in the bounding box but outside the disk.
template <typename Visit>
void EachInDisk(const CDS_Grid& grid, double cx, double cy, double radius, Visit visit)
{
    const DsGridSpan columns = DiskSpan(cx, radius, grid.Width());
    const DsGridSpan rows = DiskSpan(cy, radius, grid.Height());
    for (int32_t x = columns.first; x <= columns.last; ++x)
        for (int32_t y = rows.first; y <= rows.last; ++y)
            if (RValue* cell = grid.Cell(x, y); cell != nullptr && InDisk(x, y, cx, cy, radius) && !visit(cell, x, y))
                return;
}

// The best cell for max (sign -1: take a cell the best compares below) or
// min (sign 1: take one it compares above); the mixed-kind line when asked.
class Extreme {
public:
    Extreme(bool takeGreater, const char* warning) : m_takeGreater(takeGreater), m_warning(warning) {}

    // Keeps a pointer to the best cell so far and goes on to the end. Ties keep the earlier cell:
    // for 3, 7, 7, 2 the maximum is the first 7.
    bool operator()(RValue* cell, int32_t, int32_t)
    {
        if (m_best == nullptr) {
            m_best = cell;
            return true;
        }
        // Comparing with the best alone finds any mix: until the first mismatch, all cells seen,
        // the best included, are on the same side of the string test.
        if ((m_best->kind == VALUE_STRING) != (cell->kind == VALUE_STRING)) m_mixed = true;
        const int32_t order = DsValue_Compare(m_best, cell);
        // A maximum replaces the best on any negative order, a minimum only on exactly 1; any
        // other answer keeps the cell already held.
        if (m_takeGreater ? order < 0 : order == 1) m_best = cell;
        return true;
    }

    // Must be called after the walk, while the grid still holds the cells, because m_best points
    // into them. With no cell visited, result is left alone. The warning also depends on the
    // bounds-check setting.
    void Finish(RValue* result) const
    {
        if (m_best != nullptr) DsValue_Return(result, m_best);
        if (m_mixed && m_warning != nullptr && DsGrid_Checked())
            g_OutputConsole->Output("Warning:: %s called on grid with mix of strings and numerical values\n",
                                    m_warning);
    }

private:
    bool m_takeGreater;
    const char* m_warning;
    // Null until the first cell is visited.
    RValue* m_best = nullptr;
    // Once set it stays set, so the warning is printed once per call rather than once per
    // mismatch.
    bool m_mixed = false;
};

// Sum and count of the cells whose whole kind word is the real one.
struct RealTotal {
    double sum = 0.0;
    int64_t count = 0;
    bool operator()(RValue* cell, int32_t, int32_t)
    {
        // Other kinds add to neither field, so they do not pull the mean down: 2, a string and 4
        // give sum 6, count 2 and mean 3.
        if (cell->kind == VALUE_REAL) {
            sum += cell->real;
            ++count;
        }
        return true;
    }
    // The count is tested first so that an area with no real cells gives 0 and not 0 / 0.
    double Mean() const { return count > 0 ? sum / static_cast<double>(count) : 0.0; }
};

// A visitor that stops at the first equal cell. It borrows the value, and its coordinates stay -1
// until there is a match, which doubles as the answer for none.
struct Search {
    const RValue* value;
    int32_t x = -1;
    int32_t y = -1;
    bool operator()(RValue* cell, int32_t cx, int32_t cy)
    {
        // True means carry on; the false below ends the walk, so later matches cannot overwrite
        // the position.
        if (DsValue_Compare(cell, value) != 0) return true;
        x = cx;
        y = cy;
        return false;
    }
};

}  // namespace

// The corners may come in either order. For 7 and -2 in a grid 5 wide, first is max(-2, 0) = 0 and
// last is min(7, 4) = 4.
DsGridSpan CDS_Grid::Columns(int32_t x1, int32_t x2) const
{
    return {std::max(std::min(x1, x2), 0), std::min(std::max(x1, x2), m_width - 1)};
}

// A range wholly outside comes out reversed, which is the empty span: rows 8 to 9 at height 5 give
// first 8 and last 4.
DsGridSpan CDS_Grid::Rows(int32_t y1, int32_t y2) const
{
    return {std::max(std::min(y1, y2), 0), std::min(std::max(y1, y2), m_height - 1)};
}

void CDS_Grid::OpRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value)
{
    // The visitor reads this local copy, not the caller's pointer, for each cell.
    const RValue source = *value;
    EachInRegion(*this, x1, y1, x2, y2, [&](RValue* cell, int32_t, int32_t) {
        ApplyOp(op, cell, &source);
        return true;
    });
}

void CDS_Grid::OpDisk(int32_t op, double cx, double cy, double radius, const RValue* value)
{
    const RValue source = *value;
    EachInDisk(*this, cx, cy, radius, [&](RValue* cell, int32_t, int32_t) {
        ApplyOp(op, cell, &source);
        return true;
    });
}

void CDS_Grid::OpGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t xpos, int32_t ypos)
{
    // The rectangle is clipped against the source here; the destination's limits are tested cell
    // by cell below.
    const DsGridSpan columns = source->Columns(x1, x2);
    const DsGridSpan rows = source->Rows(y1, y2);
    if (columns.first > columns.last || rows.first > rows.last) return;
    // A source with a proxy gives this grid one too, before any of its cells are written.
    if (source->m_pProxy != nullptr && m_pProxy == nullptr) DsProxy_Attach(&m_pProxy, DS_KIND_GRID, this);
    // Within one grid every source cell is read before the transfer writes
    // over it: walk away from the direction the cells move in.
    const int64_t shiftX = static_cast<int64_t>(xpos) - columns.first;
    // The shifts are 64 bits wide because the difference of two 32-bit positions may not fit in
    // 32.
    const int64_t shiftY = static_cast<int64_t>(ypos) - rows.first;
    // Moving columns 0 to 3 right by 1 starts at 3, so 3 goes to 4 before 2 goes to 3. Starting at
    // 0 would overwrite column 1 before it was read.
    const int32_t stepX = shiftX > 0 ? -1 : 1;
    // Within one grid the row direction matters only when shiftX is 0; otherwise a column is
    // written only after it has been read.
    const int32_t stepY = shiftY > 0 ? -1 : 1;
    const int32_t startX = stepX > 0 ? columns.first : columns.last;
    const int32_t startY = stepY > 0 ? rows.first : rows.last;
    // The loops run on counts because the walk may go either way, so a single comparison with last
    // would not end both.
    const int64_t countX = static_cast<int64_t>(columns.last) - columns.first + 1;
    const int64_t countY = static_cast<int64_t>(rows.last) - rows.first + 1;
    for (int64_t i = 0; i < countX; ++i) {
        const int32_t sx = startX + static_cast<int32_t>(i) * stepX;
        // The target is tested in 64 bits, and only a value known to lie inside the grid is
        // narrowed again for Cell.
        const int64_t dx = sx + shiftX;
        if (dx < 0 || dx >= m_width) continue;
        for (int64_t j = 0; j < countY; ++j) {
            const int32_t sy = startY + static_cast<int32_t>(j) * stepY;
            const int64_t dy = sy + shiftY;
            if (dy < 0 || dy >= m_height) continue;
            RValue* from = source->Cell(sx, sy);
            RValue* to = Cell(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
            if (from != nullptr && to != nullptr) ApplyOp(op, to, from);
        }
    }
}

void CDS_Grid::GetMax(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* warning) const
{
    Extreme best(true, warning);
    // The walk takes its visitor by value. Without std::ref it would fill a copy, and this object
    // would have nothing to report in Finish.
    EachInRegion(*this, x1, y1, x2, y2, std::ref(best));
    best.Finish(result);
}

void CDS_Grid::GetMin(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* warning) const
{
    Extreme best(false, warning);
    EachInRegion(*this, x1, y1, x2, y2, std::ref(best));
    best.Finish(result);
}

double CDS_Grid::GetSum(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    // Each cell read as a numeric argument is: its errors name the running
    // built-in and its first argument.
    double sum = 0.0;
    EachInRegion(*this, x1, y1, x2, y2, [&](RValue* cell, int32_t, int32_t) {
        // The cell's address serves as an argument list of one entry, hence index 0. Cells of
        // every kind go through this conversion, unlike in RealTotal.
        sum += Arg_GetReal(cell, 0);
        return true;
    });
    return sum;
}

double CDS_Grid::GetMean(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    RealTotal total;
    // The reference lets the sum and count gathered in the walk reach Mean below.
    EachInRegion(*this, x1, y1, x2, y2, std::ref(total));
    return total.Mean();
}

void CDS_Grid::GetDiskMax(RValue* result, double cx, double cy, double radius, const char* warning) const
{
    Extreme best(true, warning);
    EachInDisk(*this, cx, cy, radius, std::ref(best));
    best.Finish(result);
}

void CDS_Grid::GetDiskMin(RValue* result, double cx, double cy, double radius, const char* warning) const
{
    Extreme best(false, warning);
    EachInDisk(*this, cx, cy, radius, std::ref(best));
    best.Finish(result);
}

double CDS_Grid::GetDiskSum(double cx, double cy, double radius) const
{
    RealTotal total;
    EachInDisk(*this, cx, cy, radius, std::ref(total));
    // The total is 0 when the disk holds no real cell.
    return total.sum;
}

double CDS_Grid::GetDiskMean(double cx, double cy, double radius) const
{
    RealTotal total;
    EachInDisk(*this, cx, cy, radius, std::ref(total));
    return total.Mean();
}

bool CDS_Grid::FindInRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value, int32_t* x,
                            int32_t* y) const
{
    Search search{value};
    EachInRegion(*this, x1, y1, x2, y2, std::ref(search));
    *x = search.x;
    *y = search.y;
    // Visited columns start at 0, so a column of 0 or more proves a match and no separate flag is
    // needed.
    return search.x >= 0;
}

bool CDS_Grid::FindInDisk(double cx, double cy, double radius, const RValue* value, int32_t* x, int32_t* y) const
{
    Search search{value};
    // Stops at the first equal cell in column order, which need not be the one nearest the centre.
    EachInDisk(*this, cx, cy, radius, std::ref(search));
    *x = search.x;
    *y = search.y;
    return search.x >= 0;
}
