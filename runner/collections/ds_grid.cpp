/*
 * Implements a two-dimensional grid of values held in one row-major block, with cell (x, y) at y *
 * width + x. Changes of size build a new zeroed block before the old one is released, so a failed
 * allocation leaves the grid unchanged. Cell writes pass through ApplyOp, which sets, adds or
 * multiplies and attaches a proxy when a stored value needs one. Sorting orders row numbers first
 * and moves whole rows afterwards, using file-level state that qsort's callback can reach.
 */
#include "runner/collections/ds_grid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/collections/ds_proxy.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/random.h"
#include "runner/core/value/conversions.h"

namespace {

// The grid and column a sort compares by; sorts neither nest nor run at once.
const CDS_Grid* s_sortGrid = nullptr;
int32_t s_sortColumn = 0;

// The sorted items are row numbers, not rows, so each is looked up in the sort column. Multiplying
// by the direction lets -1 reverse the order.
int CompareRows(const void* a, const void* b)
{
    const RValue* first = s_sortGrid->Cell(s_sortColumn, *static_cast<const int32_t*>(a));
    const RValue* second = s_sortGrid->Cell(s_sortColumn, *static_cast<const int32_t*>(b));
    return DsValue_Compare(first, second) * g_DsSortDirection;
}

bool IsString(const RValue* value) { return value->kind == VALUE_STRING; }

}  // namespace

CDS_Grid::~CDS_Grid()
{
    ReleaseCells();
    m_width = 0;
    m_height = 0;
    DsProxy_Detach(&m_pProxy);
}

void CDS_Grid::ReleaseCells()
{
    // Values are released before the block that holds them. Width and height stay as they are, but
    // the zero count makes Cell answer null.
    for (int64_t i = 0; i < m_cellCount; ++i) RValue_Free(&m_pCells[i]);
    MM_Free(m_pCells);
    m_pCells = nullptr;
    m_cellCount = 0;
}

void CDS_Grid::AttachProxyFor(const RValue* value)
{
    // Attached at most once, and only when a value that needs it arrives, so a grid of plain
    // values goes without.
    if (m_pProxy == nullptr && DsValue_NeedsProxy(value)) DsProxy_Attach(&m_pProxy, DS_KIND_GRID, this);
}

namespace {

// width x height cells of the real 0 (all bits clear), or null for a size
// below 1 either way. False when the memory manager cannot give them: it
// has reported the failure (a block past what the machine can address
// included).
bool NewCells(int32_t width, int32_t height, RValue** cells, int64_t* count)
{
    *cells = nullptr;
    *count = 0;
    // An empty grid counts as success: null cells and a count of 0.
    if (width < 1 || height < 1) return true;
    const auto wanted = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // A byte count that would overflow is raised to the largest value, so the request fails and
    // does not wrap to a small block.
    const uint64_t bytes = wanted > UINT64_MAX / sizeof(RValue) ? UINT64_MAX : wanted * sizeof(RValue);
    *cells = static_cast<RValue*>(MM_AllocClear(bytes));
    if (*cells == nullptr) return false;
    *count = static_cast<int64_t>(wanted);
    return true;
}

}  // namespace

bool CDS_Grid::SetSize(int32_t width, int32_t height)
{
    RValue* cells = nullptr;
    int64_t count = 0;
    // Allocates before releasing, so on failure the old cells and size remain.
    if (!NewCells(width, height, &cells, &count)) return false;
    ReleaseCells();
    m_width = width;
    m_height = height;
    m_pCells = cells;
    m_cellCount = count;
    return true;
}

void CDS_Grid::Resize(int32_t width, int32_t height)
{
    RValue* oldCells = m_pCells;
    const int64_t oldCount = m_cellCount;
    // Without cells the stored size may be zero or negative, so the old extent counts as 0 and
    // nothing is copied.
    const int32_t oldWidth = oldCells != nullptr ? m_width : 0;
    const int32_t oldHeight = oldCells != nullptr ? m_height : 0;
    RValue* cells = nullptr;
    int64_t count = 0;
    if (!NewCells(width, height, &cells, &count)) return;
    m_pCells = cells;
    m_cellCount = count;
    m_width = width;
    m_height = height;
    // Only the overlap survives. Going from 4x3 to 2x5 keeps 2 columns and 3 rows: old cell (1,2)
    // moves from index 9 to index 5, and the two new rows stay 0.
    const int32_t keepWidth = m_pCells != nullptr ? std::min(width, oldWidth) : 0;
    const int32_t keepHeight = m_pCells != nullptr ? std::min(height, oldHeight) : 0;
    for (int32_t y = 0; y < keepHeight; ++y)
        for (int32_t x = 0; x < keepWidth; ++x)
            DsValue_Store(&m_pCells[static_cast<int64_t>(y) * width + x],
                          &oldCells[static_cast<int64_t>(y) * oldWidth + x]);
    // Every old value is released, including the kept ones, because DsValue_Store has already
    // stored those in the new block.
    for (int64_t i = 0; i < oldCount; ++i) RValue_Free(&oldCells[i]);
    MM_Free(oldCells);
}

void CDS_Grid::Copy(const CDS_Grid* source)
{
    // Copying a grid onto itself must stop here, since SetSize would release the cells about to be
    // read.
    if (source == nullptr || source == this || !SetSize(source->m_width, source->m_height)) return;
    // The proxy has to exist before the store scope below is opened with it.
    if (m_pProxy == nullptr && source->m_pProxy != nullptr) DsProxy_Attach(&m_pProxy, DS_KIND_GRID, this);
    DsStoreScope store(m_pProxy);
    for (int64_t i = 0; i < m_cellCount; ++i) DsValue_Store(&m_pCells[i], &source->m_pCells[i]);
}

void CDS_Grid::SetAll(const RValue* value)
{
    const RValue source = *value;
    AttachProxyFor(&source);
    for (int64_t i = 0; i < m_cellCount; ++i) ApplyOp(DS_GRID_SET, &m_pCells[i], &source);
}

RValue* CDS_Grid::Cell(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return nullptr;
    // Worked out in 64 bits, as y * width can pass the int32 range. With width 10, cell (3,2) is
    // index 23.
    const int64_t index = static_cast<int64_t>(y) * m_width + x;
    // Covers a grid whose cells were released while its width and height were still set.
    return index < m_cellCount ? &m_pCells[index] : nullptr;
}

// Add and multiply finish inside the switch when they can combine the two values. Breaking out of
// the switch means the cell is replaced by the value, and returning without a write leaves it
// unchanged.
void CDS_Grid::ApplyOp(int32_t op, RValue* cell, const RValue* value)
{
    RValue fresh;
    switch (op) {
    case DS_GRID_SET: break;
    case DS_GRID_ADD:
        if (IsString(cell) && IsString(value)) {
            // Joined whole, however long.
            std::string joined = RValue_GetStringOrEmpty(cell);
            joined += RValue_GetStringOrEmpty(value);
            // The joined string is complete before the old cell value is freed, because it is
            // built from that value.
            RValue_InitString(&fresh, joined.c_str());
            RValue_Free(cell);
            *cell = fresh;
            return;
        }
        if (RValue_Kind(cell) != VALUE_OBJECT && RValue_Kind(value) != VALUE_OBJECT && !IsString(cell) &&
            !IsString(value)) {
            const double sum = RValue_AsReal(cell) + RValue_AsReal(value);
            RValue_Free(cell);
            RValue_InitReal(cell, sum);
            return;
        }
        // A string with a number, or an object on either side, cannot be added, so the value
        // replaces the cell: adding "a" to 5 leaves "a".
        break;
    case DS_GRID_MULTIPLY: {
        // A string on either side makes multiply do nothing, unlike add, which overwrites.
        if (IsString(cell) || IsString(value)) return;
        const double product = RValue_AsReal(cell) * RValue_AsReal(value);
        RValue_Free(cell);
        RValue_InitReal(cell, product);
        return;
    }
    default: return;
    }
    // A copy taken first survives the release even when value is the cell itself.
    AttachProxyFor(value);
    {
        // The braces end the scope as soon as the copy is stored, before the old value is
        // released.
        DsStoreScope store(m_pProxy);
        DsValue_Store(&fresh, value);
    }
    // Bits outside KIND_MASK, such as a mark naming a nested structure, are not kept in grid
    // cells.
    fresh.kind &= KIND_MASK;
    RValue_Free(cell);
    *cell = fresh;
}

bool CDS_Grid::OpAt(int32_t id, int32_t op, int32_t x, int32_t y, const RValue* value)
{
    RValue* cell = Cell(x, y);
    if (cell == nullptr) {
        g_OutputConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y, m_width,
                                m_height);
        return false;
    }
    ApplyOp(op, cell, value);
    return true;
}

void CDS_Grid::Shuffle()
{
    if (m_cellCount < 1) return;
    // The attempts are counted in 32 bits: a grid of 2^28 cells or more
    // wraps the count, and one below 1 shuffles nothing.
    const auto attempts = static_cast<int32_t>(static_cast<uint32_t>(m_cellCount) * 8u);
    // Eight attempts per cell: a 3x2 grid makes 48.
    for (int32_t i = 0; i < attempts; ++i) {
        // Each attempt draws four numbers in the order x1, x2, y1, y2, even when no swap follows.
        // Changing the order or number of draws would change the result for a given random
        // sequence.
        const int32_t x1 = static_cast<int32_t>(Random_IRandom(m_width));
        const int32_t x2 = static_cast<int32_t>(Random_IRandom(m_width));
        const int32_t y1 = static_cast<int32_t>(Random_IRandom(m_height));
        const int32_t y2 = static_cast<int32_t>(Random_IRandom(m_height));
        // Picking the same cell twice still uses up an attempt.
        if (x1 == x2 && y1 == y2) continue;
        std::swap(*Cell(x1, y1), *Cell(x2, y2));
    }
}

void CDS_Grid::Sort(int32_t column, int32_t direction)
{
    if (column < 0 || column >= m_width || m_cellCount < 1) return;
    const size_t rowBytes = sizeof(RValue) * static_cast<size_t>(m_width);
    int32_t* order = static_cast<int32_t*>(MM_Alloc(sizeof(int32_t) * static_cast<size_t>(m_height)));
    for (int32_t y = 0; y < m_height; ++y) order[y] = y;
    s_sortGrid = this;
    s_sortColumn = column;
    // The direction is global and keeps this value after the sort ends.
    g_DsSortDirection = direction;
    // qsort, not std::sort: the comparison is not a strict weak order.
    std::qsort(order, static_cast<size_t>(m_height), sizeof(int32_t), CompareRows);
    s_sortGrid = nullptr;
    // Whole rows move as raw bytes: every value changes place, none is copied.
    RValue* before = static_cast<RValue*>(MM_Alloc(sizeof(RValue) * static_cast<size_t>(m_cellCount)));
    // A full copy is needed because rows are written over others that have yet to be read. If
    // order is 1, 2, 0, new row 0 takes old row 1 and old row 0 goes last.
    std::memcpy(static_cast<void*>(before), m_pCells, sizeof(RValue) * static_cast<size_t>(m_cellCount));
    for (int32_t y = 0; y < m_height; ++y)
        std::memcpy(static_cast<void*>(&m_pCells[static_cast<int64_t>(y) * m_width]),
                    &before[static_cast<int64_t>(order[y]) * m_width], rowBytes);
    // Only the raw block is freed; the values in it now belong to m_pCells and must not be
    // released.
    MM_Free(before);
    MM_Free(order);
}

void CDS_Grid::MarkValues(OVObjectBase* proxy) const
{
    // Visits every cell, so a value held only by the grid is still marked for the collector.
    for (int64_t i = 0; i < m_cellCount; ++i) GC_MarkValue(&m_pCells[i], proxy);
}

void DsGrid_SetCellString(CDS_Grid* grid, int32_t x, int32_t y, const char* text)
{
    if (grid == nullptr || text == nullptr) return;
    RValue* cell = grid->Cell(x, y);
    // Out-of-range cells are ignored without the console message that OpAt prints.
    if (cell == nullptr) return;
    // The scope is opened with the grid's proxy and lasts until the string has been stored.
    const DsStoreScope scope(grid->Proxy());
    RValue_SetString(cell, text);
}
