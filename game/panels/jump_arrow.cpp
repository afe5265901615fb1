// draw_jump_arrow: over the code pane's grid, one arrow for one jump, from
// its displacement cell on by the displacement block's value, as it is
// stored (a 200 points 200 cells on). A target outside the shown cells gets
// an arrow to the top or bottom edge of the grid.
#include <cmath>

#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/value/conversions.h"

namespace game {

using namespace panel;

namespace {

// The top of the grid, and where arrows to cells before or after the shown
// ones end, in the code pane's GUI space.
constexpr double kGridTop = 556;
constexpr double kTopEdge = 600, kTopPoint = 550;
constexpr double kBottomEdge = 2700, kBottomPoint = 2750;

struct Grid {
    double left = 0, cell = 0, columns = 1;
    double X(double k) const { return left + cell * std::fmod(k, columns); }
    double Y(double k) const { return kGridTop + cell * std::floor(k / columns); }
    double Column(double k) const { return std::fmod(k, columns); }
};

// The layout with which the code pane draws its grid.
Grid GridOf(CInstance* self)
{
    const double fx = Own(self, row_frame_x), position = Own(self, row_delimiter_position);
    const double delimiter = 5464 - (5464 - fx) * position;
    Grid grid;
    grid.columns = Own(self, row_columns);
    grid.cell = Clamp((delimiter - fx - 250) / grid.columns, 100, 1000);
    grid.left = fx + std::floor((delimiter - fx) * 0.07);
    return grid;
}

// A band half a cell high through the middle of the target row, and its head
// touching the target cell's near side at mid-height.
void Band(double sx, double sc, double tx, double ty, double tc, double c)
{
    if (sc > tc) {
        Rect(sx + c / 4, ty + c / 4, tx + c + 50, ty + 3 * c / 4);
        Triangle(tx + c + 50, ty + c / 4, tx + c + 50, ty + 3 * c / 4, tx + c, ty + c / 2);
    } else if (sc < tc) {
        Rect(sx + 3 * c / 4, ty + c / 4, tx - 50, ty + 3 * c / 4);
        Triangle(tx - 50, ty + c / 4, tx - 50, ty + 3 * c / 4, tx, ty + c / 2);
    }
}

void Arrow(const Grid& grid, double s, double t, double cellcount)
{
    const double c = grid.cell, d = t - s;
    const double sx = grid.X(s), sy = grid.Y(s), sc = grid.Column(s);
    const double tx = grid.X(t), ty = grid.Y(t), tc = grid.Column(t);
    const double mid = sx + c / 2;
    if (d < 0) {
        if (t < 0) {
            Rect(sx + c / 4, sy, sx + 3 * c / 4, kTopEdge);
            Triangle(mid - 100, kTopEdge, mid + 100, kTopEdge, mid, kTopPoint);
        } else if (sc != tc) {
            Rect(sx + c / 4, sy, sx + 3 * c / 4, ty + c / 4);
            Band(sx, sc, tx, ty, tc, c);
        } else {
            Rect(sx + c / 4, sy, sx + 3 * c / 4, ty + 1.2 * c);
            Triangle(mid - 100, ty + 1.2 * c, mid + 100, ty + 1.2 * c, mid, ty + c - 50);
        }
    } else if (d > 0) {
        if (t >= cellcount) {
            Rect(sx + c / 4, sy + c + 100, sx + 3 * c / 4, kBottomEdge);
            Triangle(mid - 100, kBottomEdge, mid + 100, kBottomEdge, mid, kBottomPoint);
        } else if (sc != tc) {
            Rect(sx + c / 4, sy + c, sx + 3 * c / 4, ty + 3 * c / 4);
            Band(sx, sc, tx, ty, tc, c);
        } else {
            Rect(sx + c / 4, sy + c, sx + 3 * c / 4, ty - 100);
            Triangle(mid - 100, ty - 100, mid + 100, ty - 100, mid, ty);
        }
    }
}

// The shown index the arrow points at: the displacement cell's, on by the
// displacement block's value; NaN when that cannot be read (the arrow is
// then not drawn: drawing never raises an error).
double TargetIndex(const Value& operand, double s)
{
    try {
        return s + Number(qwl::Get(operand, row_value));
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        return std::nan("");
    }
}

}  // namespace

// With self the code pane: (jump block, block of the next cell, shown index
// of the jump block).
RValue* qwl_Script_draw_jump_arrow(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_draw_jump_arrow");
    RValue_InitUndefined(result);
    const auto arg = [&](int32_t i) { return i < argc && args[i] != nullptr ? Value(*args[i]) : Value(); };
    SetColour(Own(self, row_groupcolor_jumping_1));
    const Value operand = arg(1);
    if (!(Number(operand) > 0)) return result;
    SetAlpha(0.5);
    const Grid grid = GridOf(self);
    const double s = Number(arg(2)) + 1, cellcount = Own(self, row_cellcount);
    const bool laidOut = std::isfinite(grid.cell) && grid.columns > 0 && std::isfinite(s);
    if (laidOut && BlockPresent(self, other, operand)) {
        const double t = TargetIndex(operand, s);
        if (std::isfinite(t)) Arrow(grid, s, t, cellcount);
    }
    SetAlpha(1);
    return result;
}

}  // namespace game
