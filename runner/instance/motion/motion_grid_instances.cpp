// Blocking the motion-grid cells that instances cover.
#include <algorithm>
#include <cmath>

#include "runner/assets/sprite.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/motion/motion_planning.h"
#include "runner/instance/object/object_def.h"
#include "runner/paths/motion_grid.h"

namespace {

// The cells from the one holding `from` to the one holding `to`, clipped to the grid.
void CellSpan(float from, float to, int32_t origin, int32_t size, int32_t count, int32_t* first, int32_t* last)
{
    // The two ends are clamped differently so that a span off the grid comes out empty. With 10
    // columns, a box far to the right gives first 10 and last 9, and one far to the left gives
    // first 0 and last -1; the caller's loops then do not run.
    const double a = std::trunc((static_cast<double>(from) - origin) / size);
    const double b = std::trunc((static_cast<double>(to) - origin) / size);
    *first = Real_TruncateToInt32(std::clamp(a, 0.0, static_cast<double>(count)));
    *last = Real_TruncateToInt32(std::clamp(b, -1.0, static_cast<double>(count - 1)));
}

// A mask index of 0 or more answers no before the instance's own sprite is looked at.
bool CollidesByRotatedBox(const CInstance* instance)
{
    if (instance->i_maskindex >= 0) return false;
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    return sprite != nullptr && sprite->collisionKind == SPRITE_COLLISION_ROTATED_BOX;
}

}  // namespace

void CGrid_AddInstance(CGrid* grid, CInstance* instance, bool precise)
{
    if (grid == nullptr || instance == nullptr) return;
    // The stored box may be out of date, and the cell spans below are read straight from it.
    Instance_RefreshBoundingBox(instance, true);
    // Draws the edges in slightly, so a box that ends exactly on a cell border does not block the
    // next cell. With cells of 16 from 0, a right edge of 64 would land in cell 4; at 63.9999 it
    // lands in cell 3. Integer boxes are taken as they are.
    const float e = g_OptionIntegerBoundingBoxes ? 0.0f : 0.0001f;
    int32_t firstColumn, lastColumn, firstRow, lastRow;
    CellSpan(instance->i_bbox[0] + e, instance->i_bbox[2] - e, grid->m_left, grid->m_cellWidth, grid->m_hcells,
             &firstColumn, &lastColumn);
    CellSpan(instance->i_bbox[1] + e, instance->i_bbox[3] - e, grid->m_top, grid->m_cellHeight, grid->m_vcells,
             &firstRow, &lastRow);
    // A rotated box covers less than its upright bounds, so its cells are tested one by one even
    // when precise is false.
    const bool byShape = precise || CollidesByRotatedBox(instance);
    for (int32_t x = firstColumn; x <= lastColumn; ++x) {
        for (int32_t y = firstRow; y <= lastRow; ++y) {
            int32_t& cell = grid->Cell(x, y);
            if (!byShape) {
                cell = -1;
                continue;
            }
            // A blocked cell stays blocked, so the costlier collision test is skipped.
            if (cell < 0) continue;
            const float left = static_cast<float>(grid->m_left) + static_cast<float>(x) * grid->m_cellWidth;
            const float top = static_cast<float>(grid->m_top) + static_cast<float>(y) * grid->m_cellHeight;
            // The far edges are one less than the next cell's start: a cell of width 16 at 32 is
            // tested from 32 to 47.
            if (Instance_CollisionRectangle(instance, left, top, left + grid->m_cellWidth - 1.0f,
                                            top + grid->m_cellHeight - 1.0f, precise))
                cell = -1;
        }
    }
}

void MotionGrid_AddInstances(int32_t id, CInstance* self, CInstance* other, int32_t target, bool precise)
{
    CGrid* grid = MotionGrid_Get(id);
    if (grid == nullptr) return;
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, target, self, other, false);
    for (OVObjectBase* found = ObjectIter_Next(&iterator); found != nullptr; found = ObjectIter_Next(&iterator)) {
        // The iterator is moved on before the found object is used, ahead of the skips below, so
        // each of them can simply continue.
        ObjectIter_Advance(&iterator);
        // The iterator's type is the common base, so the kind must be checked before the cast to
        // CInstance.
        if (found->m_objectKind != OBJECT_KIND_INSTANCE) continue;
        auto* instance = static_cast<CInstance*>(found);
        if ((instance->m_Instflags & INSTANCE_INACTIVE_MASK) != 0) continue;
        CGrid_AddInstance(grid, instance, precise);
    }
}
