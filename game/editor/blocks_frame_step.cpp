// The code pane's Step event: the drag of the pane's left edge (started by
// a press on the edge grip in Draw GUI), the edge kept within its bounds
// (narrower while an operating-system pane is open), the drag of the
// delimiter between the grid and the palette, and the "Lines" and "Grid"
// shape buttons.
#include <algorithm>

#include "game/editor/editor_support.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"

namespace game {

namespace {

using editor::Value;

constexpr double kRightEdge = kRoomWidth;
constexpr double kMaxFrameX = 4810;
// Takes effect as a second lower bound for frame_x, next to the pane's own min_frame_x.
constexpr double kFrameXWithOsPane = 2550;

// The high bound is applied last, so it wins if low is ever above high.
double Clamp(double value, double low, double high) { return std::min(high, std::max(low, value)); }
double Get(CInstance* self, const OVCVarRow& row) { return RValue_AsReal(qwl::Member(self, row)); }
void Put(CInstance* self, const OVCVarRow& row, Value value) { qwl::StoreMember(self, row, value); }

// A pane_open that is not a number, such as undefined or a string, counts as closed and is not
// compared with zero.
bool OsPaneOpen()
{
    const Value open = qwl::Get(qwl::Target(static_cast<double>(OBJ_V_OPERATING_SYSTEM)), row_pane_open);
    const uint32_t kind = RValue_Kind(open.get());
    const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    const Value zero(0.0);
    return number && RValue_NotEquals(open.get(), zero.get());
}

}  // namespace

// The order matters: the edge is settled first, the delimiter is worked out from the settled edge,
// and the shape buttons are placed from the delimiter.
void qwl_Object_blocks_frame_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_blocks_frame_Step_0");
    double mx = 0, my = 0;
    editor::MouseGui(self, other, &mx, &my);
    const bool pressed = editor::MousePressed(self, other, 1);
    const bool held = editor::MouseHeld(self, other, 1);

    // The edge still follows the mouse in the step where the button is released; the drag ends
    // after that.
    if (RValue_ToBool(qwl::Member(self, row_resizing))) {
        const double frameX = Clamp(mx, Get(self, row_min_frame_x), kMaxFrameX);
        Put(self, row_frame_x, Value(frameX));
        Put(self, row_frame_width, Value(kRightEdge - frameX));
        if (!held) Put(self, row_resizing, Value(false));
    }
    if (OsPaneOpen()) Put(self, row_frame_x, Value(Clamp(Get(self, row_frame_x), kFrameXWithOsPane, kMaxFrameX)));
    // Runs in every step, dragging or not, so a frame_x set elsewhere is also brought within
    // bounds. With the other pane open, the larger of the two lower bounds holds: for a
    // min_frame_x of 2000, that is 2550.
    const double frameX = Clamp(Get(self, row_frame_x), Get(self, row_min_frame_x), kMaxFrameX);
    Put(self, row_frame_x, Value(frameX));

    const double delimiterX = kRightEdge - (kRightEdge - frameX) * Get(self, row_delimiter_position);
    const Value overModrm = qwl::Global(row_mouse_is_over_modrm);
    // A press over a ModR/M editor must not also grab the delimiter beneath it. The grab area is
    // 32 pixels to either side of the line.
    if (pressed && !RValue_ToBool(overModrm.get()) &&
        editor::InRectangle(self, other, mx, my, delimiterX - 32, 524, delimiterX + 32, 2880))
        Put(self, row_moving_delimiter, Value(true));
    // Cleared before the move below, so unlike the edge, the delimiter does not move in the step
    // of the release.
    if (!held) Put(self, row_moving_delimiter, Value(false));
    const double frameWidth = Get(self, row_frame_width);
    // Each side keeps at least a fifth of frame_width. Beyond those limits the delimiter stays
    // where it was instead of jumping to the limit. The stored share undoes the formula above: a
    // mouse midway across the pane gives 0.5.
    if (RValue_ToBool(qwl::Member(self, row_moving_delimiter)) && mx > frameX + 0.2 * frameWidth &&
        mx < kRightEdge - 0.2 * frameWidth)
        Put(self, row_delimiter_position, Value((kRightEdge - mx) / (kRightEdge - frameX)));

    if (pressed) {
        if (editor::InRectangle(self, other, mx, my, delimiterX - 320, 2790, delimiterX - 170, 2882))
            Put(self, row_grid_mode, Value(0.0));
        if (editor::InRectangle(self, other, mx, my, delimiterX - 155, 2790, delimiterX - 20, 2882))
            Put(self, row_grid_mode, Value(1.0));
    }
}

}  // namespace game
