// The grid search: a breadth-first flood from the start cell with unit step
// cost, the step counts kept in the cells themselves, then a walk back from
// the goal along falling counts.
#include <algorithm>
#include <vector>

#include "runner/paths/motion_grid.h"
#include "runner/paths/motion_grid_queue.h"
#include "runner/paths/path.h"

namespace {

constexpr float kGridPointSpeed = 100.0f;

// The points of the path being written, goal first; kept between searches.
std::vector<PathPoint> s_trace;

// The sum is made in 64 bits so that a far origin or a high cell number cannot overflow; origin
// 100, cell 3 and size 16 give 148 + 8 = 156.
float CellCentre(int32_t origin, int32_t cell, int32_t size)
{
    return static_cast<float>(int64_t{origin} + int64_t{cell} * size) + static_cast<float>(size) * 0.5f;
}

}  // namespace

// Expects free cells to hold 0 and blocked ones a negative value. A reached cell gets 1 plus its
// steps from the start; the counts stay behind for Trace to follow and ComputePath to wipe.
bool CGrid::Search(int32_t start, int32_t goal, bool diagonals)
{
    // The start counts as 1, not 0, so that it no longer looks free and is not queued again.
    m_cells[start] = 1;
    MotionGridQueue_Reset();
    MotionGridQueue_Push(start);
    const auto open = [this](int32_t x, int32_t y) { return Inside(x, y) && Cell(x, y) == 0; };
    while (!MotionGridQueue_Empty()) {
        const int32_t c = MotionGridQueue_Pop();
        // Cells leave the queue in order of rising count, so no shorter way to the goal is left to
        // find.
        if (c == goal) return true;
        // Cells are numbered column by column: with 10 cells in a column, cell 23 is column 2, row
        // 3.
        const int32_t x = c / m_vcells;
        const int32_t y = c % m_vcells;
        // Taken before any neighbour changes: a diagonal step needs both
        // cells beside it free and not yet reached.
        const bool left = open(x - 1, y), right = open(x + 1, y), up = open(x, y - 1), down = open(x, y + 1);
        const int32_t next = m_cells[c] + 1;
        const auto reach = [this, next](int32_t nx, int32_t ny) {
            // Marked when queued, not when popped, so that no cell enters the queue twice.
            Cell(nx, ny) = next;
            MotionGridQueue_Push(nx * m_vcells + ny);
        };
        if (left) reach(x - 1, y);
        if (right) reach(x + 1, y);
        if (up) reach(x, y - 1);
        if (down) reach(x, y + 1);
        if (!diagonals) continue;
        if (down && left && open(x - 1, y + 1)) reach(x - 1, y + 1);
        if (up && left && open(x - 1, y - 1)) reach(x - 1, y - 1);
        if (down && right && open(x + 1, y + 1)) reach(x + 1, y + 1);
        if (up && right && open(x + 1, y - 1)) reach(x + 1, y - 1);
    }
    return false;
}

// Writes the cells strictly between goal and start; ComputePath adds the two ends at their exact
// pixel positions. Straight neighbours are tried first, so a diagonal is taken only where no
// straight step leads nearer.
void CGrid::Trace(int32_t start, int32_t goal, bool diagonals)
{
    const auto holds = [this](int32_t x, int32_t y, int32_t value) { return Inside(x, y) && Cell(x, y) == value; };
    const auto passable = [this](int32_t x, int32_t y) { return Inside(x, y) && Cell(x, y) >= 0; };
    int32_t x = goal / m_vcells;
    int32_t y = goal % m_vcells;
    const int32_t startX = start / m_vcells;
    const int32_t startY = start % m_vcells;
    while (x != startX || y != startY) {
        // From a cell with count 7 the walk looks for a 6. Blocked cells are negative and
        // unreached ones 0, so neither can match.
        const int32_t w = Cell(x, y) - 1;
        static constexpr int32_t kStraight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        static constexpr int32_t kDiagonal[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        bool stepped = false;
        for (const auto& d : kStraight) {
            if (holds(x + d[0], y + d[1], w)) {
                x += d[0];
                y += d[1];
                stepped = true;
                break;
            }
        }
        if (!stepped && diagonals) {
            for (const auto& d : kDiagonal) {
                // The cells beside the diagonal may carry counts by now, so the test is for not
                // blocked rather than for still free.
                if (holds(x + d[0], y + d[1], w) && passable(x + d[0], y) && passable(x, y + d[1])) {
                    x += d[0];
                    y += d[1];
                    stepped = true;
                    break;
                }
            }
        }
        // Every reached cell but the start has a neighbour one step nearer.
        if (!stepped) break;
        if (x != startX || y != startY)
            s_trace.push_back({CellCentre(m_left, x, m_cellWidth), CellCentre(m_top, y, m_cellHeight), kGridPointSpeed});
    }
}

bool CGrid::ComputePath(CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal, bool diagonals)
{
    if (path == nullptr) return false;
    const auto column = [this](int32_t px) { return static_cast<int32_t>((int64_t{px} - m_left) / m_cellWidth); };
    const auto row = [this](int32_t py) { return static_cast<int32_t>((int64_t{py} - m_top) / m_cellHeight); };
    const int32_t sx = column(xstart), sy = row(ystart), gx = column(xgoal), gy = row(ygoal);
    // A blocked end is refused here, before Search writes over the start cell's value.
    if (!Inside(sx, sy) || !Inside(gx, gy) || Cell(sx, sy) < 0 || Cell(gx, gy) < 0) return false;

    const int32_t start = sx * m_vcells + sy;
    const int32_t goal = gx * m_vcells + gy;
    const bool found = Search(start, goal, diagonals);
    if (found) {
        s_trace.clear();
        s_trace.push_back({static_cast<float>(xgoal), static_cast<float>(ygoal), kGridPointSpeed});
        Trace(start, goal, diagonals);
        // The list runs from goal to start, so the start goes in last and the reversal brings it
        // to the front. When both ends share a cell, these two points are the whole path.
        s_trace.push_back({static_cast<float>(xstart), static_cast<float>(ystart), kGridPointSpeed});
        std::reverse(s_trace.begin(), s_trace.end());
        // Kind and closed flag are set while the path is empty, so their rebuilds cost next to
        // nothing and the real list is computed once. A failed search leaves the path as it was.
        path->Clear();
        path->SetKind(PATH_KIND_STRAIGHT);
        path->SetClosed(false);
        path->ReplacePoints(s_trace.data(), static_cast<int32_t>(s_trace.size()));
    }
    // Runs after a failed search too, since the flood has left its counts by then; the next search
    // would take them for cells already reached. Blocked cells are negative and survive.
    for (int32_t i = 0; i < m_cellCount; ++i)
        if (m_cells[i] > 0) m_cells[i] = 0;
    return found;
}
