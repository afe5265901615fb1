// Scrolling the grid and the palette: the palette's scrollbar and its grab,
// both wheels, the thumb drags, the rule that turns the grid's scroll
// position into its first shown address, and the walk that takes the grid
// on to the very last cells once its thumb is at the bottom.
#include <algorithm>
#include <cmath>

#include "game/editor/code_pane_sections.h"
#include "game/editor/pane_draw.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"

namespace game::pane {

namespace {

constexpr double kTrackTop = 556;
constexpr double kTrackBottom = 2600;
// The thumb's centre travels this distance, 2044 units, as the progress goes from 0 to 1.
constexpr double kTrackRun = kTrackBottom - kTrackTop;
constexpr double kThumbRadius = 48;
constexpr double kWheelStep = 0.01;

// Counts as 0 while blocks_array holds no array.
double MemoryLength(CInstance* self)
{
    const RValue* array = qwl::Member(self, row_blocks_array);
    return RValue_Kind(array) == VALUE_ARRAY ? RefArray_Length(array->arr) : 0;
}

// Progress and first address are stored together so that they cannot disagree after a scroll. The
// cellcount and columns used here are the ones RamGrid_CellPass last stored.
void ScrollGrid(PaneFrame& f, double progress)
{
    CInstance* self = f.self;
    progress = std::clamp(progress, 0.0, 1.0);
    Put(self, row_scrollbar_progress_1, Value(progress));
    Put(self, row_first_address,
        Value(Scroll_FirstAddress(progress, MemoryLength(self), Own(self, row_cellcount), Own(self, row_columns))));
}

}  // namespace

// The result is rounded down to a whole row, which can leave the end of memory out of view. With
// length 1400, cellcount 63 and columns 9, progress 1 gives min(1337, 1400) = 1337, then 148 * 9 =
// 1332, so the window stops at 1394. Scroll_EndAndWalk covers the rest. Memory shorter than the
// window gives a negative address.
double Scroll_FirstAddress(double progress, double length, double cellcount, double columns)
{
    // The upper limit wins when memory is shorter than the window (the runtime's clamp).
    const double address = std::fmin(length - cellcount, std::fmax(0.0, std::floor(progress * length)));
    return std::floor(address / columns) * columns;
}

// A mouse above or below the track is held at its ends: 556 and less give 0, 1578 gives 0.5, 2600
// and more give 1.
double Scroll_ThumbProgress(double my)
{
    return (kTrackRun - std::clamp(kTrackBottom - my, 0.0, kTrackRun)) / kTrackRun;
}

void Scroll_PaletteBar(PaneFrame& f)
{
    const Colours& c = f.colours;
    const double s = 5400 - f.delimiterX;
    // The bar scales with the palette's width: with delimiterX 3400, s is 2000, the track runs
    // from 5300 to 5360 and the thumb is centred on 5330.
    const double xl = 5400 - std::floor(0.05 * s), xr = 5400 - std::floor(0.02 * s);
    const double cx = 5400 - std::floor(0.035 * s);
    const double cy = kTrackTop + kTrackRun * Own(f.self, row_scrollbar_progress_2);
    SetFont(FNT_TITLES);
    editor::SetColour(c.dark2);
    editor::RectangleColours(f.self, f.other, xr, kTrackTop, xl, kTrackBottom, c.dark3, c.dark2, c.dark3, c.dark3);
    editor::RectangleOutline(f.self, f.other, xr, kTrackTop, xl, kTrackBottom, 5);
    editor::SetColour(c.dark);
    CircleShape(cx, cy, kThumbRadius, false);
    editor::SetColour(c.light);
    CircleShape(cx, cy, kThumbRadius, true);
    // The thumb can be wider than the track, so its circle is tested as well as the rectangle. The
    // press only sets the flag; Scroll_DragsAndGridWheel moves the thumb.
    const bool over = InCircle(f.self, f.other, f.mx, f.my, cx, cy, kThumbRadius) ||
                      editor::InRectangle(f.self, f.other, f.mx, f.my, xl, kTrackTop, xr, kTrackBottom);
    if (over && f.leftPressed) Put(f.self, row_scrolling2, Value(true));

    if (editor::InRectangle(f.self, f.other, f.mx, f.my, f.delimiterX + 156, 256, 5250 - (5250 - f.delimiterX) / 10,
                            2800)) {
        if (WheelDown(f.self, f.other))
            Put(f.self, row_scrollbar_progress_2,
                Value(std::clamp(Own(f.self, row_scrollbar_progress_2) - kWheelStep, 0.0, 1.0)));
        if (WheelUp(f.self, f.other))
            Put(f.self, row_scrollbar_progress_2,
                Value(std::clamp(Own(f.self, row_scrollbar_progress_2) + kWheelStep, 0.0, 1.0)));
    }
}

void Scroll_DragsAndGridWheel(PaneFrame& f)
{
    CInstance* self = f.self;
    // While a flag is set the thumb follows the mouse's height alone, so a drag goes on when the
    // pointer slips sideways off the bar.
    if (editor::Truth(OwnValue(self, row_scrolling1))) ScrollGrid(f, Scroll_ThumbProgress(f.my));
    if (editor::Truth(OwnValue(self, row_scrolling2)))
        Put(self, row_scrollbar_progress_2, Value(Scroll_ThumbProgress(f.my)));

    if (!editor::InRectangle(self, f.other, f.mx, f.my, f.frameX, 144, f.delimiterX, 2800)) return;
    // One row as a share of memory: 10 columns of 1400 cells is 1/140, which moves progress *
    // length by ten addresses.
    const double row = Own(self, row_columns) / MemoryLength(self);
    if (WheelDown(self, f.other)) ScrollGrid(f, Own(self, row_scrollbar_progress_1) - row);
    if (WheelUp(self, f.other)) ScrollGrid(f, Own(self, row_scrollbar_progress_1) + row);
}

void Scroll_EndAndWalk(PaneFrame& f)
{
    CInstance* self = f.self;
    // Both drags end wherever the button is let go, as the pointer's position is not tested.
    if (!editor::MouseHeld(self, f.other, 1)) {
        Put(self, row_scrolling1, Value(false));
        Put(self, row_scrolling2, Value(false));
    }
    const Value bottom(1.0);
    // Each call moves the window on by one address until its last cell is the last of memory, from
    // 1332 to 1337 in the example at Scroll_FirstAddress. A thumb still held at the bottom makes
    // ScrollGrid set the rounded address again on every drag step, so the walk gets ahead only
    // after the release.
    const double first = Own(self, row_first_address);
    if (RValue_Equals(qwl::Member(self, row_scrollbar_progress_1), bottom.get()) &&
        first + Own(self, row_cellcount) < MemoryLength(self))
        Put(self, row_first_address, Value(first + 1));
}

}  // namespace game::pane
