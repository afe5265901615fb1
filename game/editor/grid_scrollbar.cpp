// After the cell pass: the arrows from the shown jump blocks to their
// targets while "Show jmps" is on (LOOP has none), and the grid's scrollbar
// left of the cells, whose thumb or track starts the drag on a press.
#include <cmath>

#include "game/editor/code_pane_sections.h"
#include "game/editor/pane_draw.h"
#include "game/names/link_rows.h"
#include "game/names/script_rows.h"

namespace game::pane {

namespace {

constexpr double kJumpFamily = 2;
constexpr double kTrackTop = 556;
constexpr double kTrackBottom = 2600;

// Walks the shown cells by their offset from the first address and hands each jump to the arrow
// script. The array's length is read once, so that script must not shrink the array.
void JumpArrows(PaneFrame& f, const GridGeometry& g)
{
    if (!editor::Truth(OwnValue(f.self, row_show_jumps))) return;
    const RValue* array = qwl::Member(f.self, row_blocks_array);
    if (RValue_Kind(array) != VALUE_ARRAY) return;
    const Value cells(*array);
    const double length = RefArray_Length(cells.get()->arr);
    const double first = Own(f.self, row_first_address);
    for (double i = 0; i < g.cellcount; ++i) {
        const double address = first + i;
        if (!(address < length) || address < 0) continue;
        const Value entry(*RefArray_Element(cells.get()->arr, static_cast<int32_t>(address)));
        if (editor::IsEmpty(entry) || Field(entry, row_instruction) != kJumpFamily) continue;
        // The script also takes the entry after the jump, so a jump in the last cell gets no
        // arrow: with 1400 cells, address 1399 is skipped.
        if (!(address + 1 < length)) continue;
        // The third argument is the position among the shown cells, not the memory address.
        Value args[] = {entry, Value(*RefArray_Element(cells.get()->arr, static_cast<int32_t>(address) + 1)), Value(i)};
        editor::CallRow(f.self, f.other, SCRIPT_DRAW_JUMP_ARROW, args, 3);
    }
}

}  // namespace

void RamGrid_JumpArrowsAndScrollbar(PaneFrame& f, const GridGeometry& g)
{
    JumpArrows(f, g);
    const Colours& c = f.colours;
    const double w = f.gridWidth;
    // The bar scales with the grid: a width of 1000 puts the track from 20 to 50 and the thumb's
    // centre at 35.
    const double x1 = f.frameX + std::floor(0.02 * w), x2 = f.frameX + std::floor(0.05 * w);
    const double cx = f.frameX + std::floor(0.035 * w);
    // Progress 0 puts the thumb's centre at 556, 0.5 at 1578 and 1 at 2600.
    const double cy = kTrackTop + (kTrackBottom - kTrackTop) * Own(f.self, row_scrollbar_progress_1);
    editor::SetColour(c.dark2);
    editor::RectangleColours(f.self, f.other, x1, kTrackTop, x2, kTrackBottom, c.dark3, c.dark2, c.dark3, c.dark3);
    editor::RectangleOutline(f.self, f.other, x1, kTrackTop, x2, kTrackBottom, 5);
    editor::SetColour(c.dark);
    CircleShape(cx, cy, 48, false);
    editor::SetColour(c.light);
    CircleShape(cx, cy, 48, true);
    // The thumb is tested apart from the track because at either end half of it reaches past the
    // track, by up to 48.
    const bool over = InCircle(f.self, f.other, f.mx, f.my, cx, cy, 48) ||
                      editor::InRectangle(f.self, f.other, f.mx, f.my, x1, kTrackTop, x2, kTrackBottom);
    if (over && f.leftPressed) Put(f.self, row_scrolling1, Value(true));
}

}  // namespace game::pane
