/*
 * Paints a motion grid cell by cell as filled rectangles, coloured by whether the cell's value is
 * negative; the script built-in only reads the grid id and passes it on.
 */
#include "runner/draw/shape/motion_grid_draw.h"

#include "runner/draw/shape/shapes.h"
#include "runner/paths/motion_grid.h"
#include "runner/script/argument_getters.h"

namespace {

// Red sits in the lowest byte, so 0x0000FF is pure red.
constexpr uint32_t kBlockedColour = 0x0000FF;
constexpr uint32_t kFreeColour = 0x008000;

}  // namespace

void MotionGrid_Draw(int32_t id)
{
    const CGrid* grid = MotionGrid_Get(id);
    if (grid == nullptr) return;
    const auto w = static_cast<float>(grid->m_cellWidth);
    const auto h = static_cast<float>(grid->m_cellHeight);
    for (int32_t x = 0; x < grid->m_hcells; ++x) {
        for (int32_t y = 0; y < grid->m_vcells; ++y) {
            // With a grid left of 0 and cells 32 wide, column 2 spans 64 to 96, where column 3
            // begins.
            const float left = static_cast<float>(grid->m_left) + static_cast<float>(x) * w;
            const float top = static_cast<float>(grid->m_top) + static_cast<float>(y) * h;
            const uint32_t colour = grid->Cell(x, y) < 0 ? kBlockedColour : kFreeColour;
            GR_Draw_RectangleColour(left, top, left + w, top + h, colour, colour, colour, colour, false);
        }
    }
}

void F_MpGridDraw(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { MotionGrid_Draw(Arg_GetInt32(args, 0)); }
