// The code pane's Draw GUI event: the background, whether the mouse is over
// the pane, the "Runtime" and "More" tabs that switch the right pane's
// content, the grip of the pane's edge and, while the code pane itself is
// shown, its header (the "Code" tab with its wheels, the headings, the
// "Shape:" row and the delimiter) and then the pane's sections in their
// order (code_pane_sections.h); last, on any tab, the edge press and the end
// of the inspection. The pane's ordinary Draw event draws nothing.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/editor/code_pane.h"
#include "game/editor/code_pane_sections.h"
#include "game/editor/editor_draw.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"

namespace game {

namespace {

using editor::Value;

// The pane reaches from frame_x to this edge, so its width and the delimiter's place are both
// measured back from here.
constexpr double kRightEdge = kRoomWidth;
constexpr double kTop = 148;
constexpr double kBottom = kRoomHeight;
constexpr double kWhite = 0xFFFFFF;

double Get(CInstance* self, const OVCVarRow& row) { return RValue_AsReal(qwl::Member(self, row)); }
double GlobalNumber(const OVCVarRow& row)
{
    const Value value = qwl::Global(row);
    return RValue_AsReal(value.get());
}
Value PaneText(int32_t index) { return editor::Text(STRINGS_BLOCKS_FRAME, index); }

using pane::Colours;

// A tab's text: white while shown and hovered, light while only one holds,
// dark otherwise.
double TabColour(const Colours& c, bool shown, bool hovered)
{
    if (shown) return hovered ? kWhite : c.light;
    return hovered ? c.light : c.dark;
}

// A press on a tab shows its content, or the code pane again when it is shown.
void PressTab(double content)
{
    // Global rightpane holds 0 for the code pane, 1 for "Runtime" and 2 for "More". With 2 shown,
    // a press on "More" stores 0 and a press on "Runtime" stores 1.
    const double shown = GlobalNumber(row_rightpane);
    qwl::SetGlobal(row_rightpane, Value(shown == content ? 0.0 : content));
}

// Draws the top of the code pane and answers whether the mouse is over the "Code" tab. The event
// keeps that answer in its PaneFrame for the sections that follow.
bool Header(CInstance* self, CInstance* other, const Colours& c, double mx, double my, double delimiterX)
{
    const double frameX = Get(self, row_frame_x), frameWidth = Get(self, row_frame_width);
    // The tab is a box 180 wide with an arrow tip 40 further right, at y 187, halfway between 148
    // and 226. The hit test repeats the coordinates drawn below, so the two must be changed
    // together.
    const bool overCodeTab =
        editor::InRectangle(self, other, mx, my, frameX, kTop, frameX + 180, 226) ||
        editor::InTriangle(self, other, mx, my, frameX + 180, kTop, frameX + 180, 226, frameX + 220, 187);
    const double tabColour = overCodeTab ? c.dark : 0;
    editor::SetColour(tabColour);
    editor::Rectangle(frameX, kTop, frameX + 180, 226, false);
    editor::Triangle(self, other, frameX + 180, kTop, frameX + 180, 226, frameX + 220, 187);

    editor::SetAlpha(0.7);
    // frame_x is taken as an angle in degrees, so the wheels turn while the pane's edge is
    // dragged. The spoke crosses the whole wheel, so it looks the same again after 180 pixels of
    // travel.
    const double angle = frameX * std::numbers::pi / 180;
    for (const double cx : {frameX + 40, frameX + 120}) {
        editor::SetColour(tabColour);
        editor::Circle(self, other, cx, 132, 15);
        editor::SetColour(kWhite);
        editor::Line(self, other, cx - 15 * std::cos(angle), 132 - 15 * std::sin(angle), cx + 15 * std::cos(angle),
                     132 + 15 * std::sin(angle));
    }
    // Alpha is draw state that stays set, so it goes back to 1 before the text. The tab's label
    // comes out white, the colour left by the last spoke.
    editor::SetAlpha(1);
    editor::DrawText(self, other, frameX + 8, 156, PaneText(str_blocks_frame::Code));

    // Alignment 1 centres text on its x, which the headings and the "Shape:" row count on. It is
    // put back to 0 below, or the sections drawn afterwards would be centred too.
    editor::SetHalign(1);
    const double scale = BlocksFrame_TextScale(frameWidth);
    // The heading stands midway between the pane's edge and the delimiter, and its lines wrap at a
    // third of the pane's width.
    editor::DrawTextScaled(self, other, (frameX + delimiterX) / 2, 344, PaneText(str_blocks_frame::RAM_Code),
                           frameWidth / 3, scale);
    editor::DrawTextScaled(self, other, (5364 + delimiterX) / 2, 344, PaneText(str_blocks_frame::Blocks),
                           frameWidth / 3, scale);
    // The leftmost label is centred 430 left of the delimiter, so the row needs a grid area wider
    // than 480 to keep 50 pixels for that label's left half.
    if (delimiterX - frameX > 480) {
        const bool grid = RValue_ToBool(qwl::Member(self, row_grid_mode));
        editor::SetColour(c.dark);
        editor::DrawText(self, other, delimiterX - 430, 2800, PaneText(str_blocks_frame::Shape));
        // The shape in use is drawn light and the other one dark: in grid mode "Lines" is dark and
        // "Grid" light.
        editor::SetColour(grid ? c.dark : c.light);
        editor::DrawText(self, other, delimiterX - 250, 2800, PaneText(str_blocks_frame::Lines));
        editor::SetColour(grid ? c.light : c.dark);
        editor::DrawText(self, other, delimiterX - 100, 2800, PaneText(str_blocks_frame::Grid));
    }
    editor::SetHalign(0);

    editor::SetColour(c.dark3);
    editor::LineWidth(self, other, delimiterX, 504, delimiterX, 2880, 5);
    editor::Triangle(self, other, delimiterX - 16, 504, delimiterX + 16, 504, delimiterX, 536);
    editor::Triangle(self, other, delimiterX - 16, 2880, delimiterX + 16, 2880, delimiterX, 2848);
    return overCodeTab;
}

// Everything of the code tab after its header, in the event's order.
void Sections(pane::PaneFrame& f)
{
    // The cell pass has to come first, because the geometry it returns is what the arrows, the
    // scrollbar and the bands are laid out with.
    if (RValue_ToBool(qwl::Member(f.self, row_grid_mode))) {
        const pane::GridGeometry g = pane::RamGrid_CellPass(f);
        pane::RamGrid_JumpArrowsAndScrollbar(f, g);
        pane::RamGrid_SectionBands(f, g);
    }
    pane::Palette_List(f);
    pane::Toolbox_Draw(f);
    pane::InfoBox_Draw(f);
    pane::Scroll_PaletteBar(f);
    pane::Inspection_Draw(f);
    pane::Toggles_Draw(f);
    pane::Scroll_DragsAndGridWheel(f);
    pane::Toolbox_Carried(f);
    pane::Scroll_EndAndWalk(f);
    pane::Toolbox_Presses(f);
}

}  // namespace

// A width of 1200 gives 0.8, and from 2250 on the scale stays at 1.5. It does not grow smoothly
// from the small size: 1024 gives 0.5, while just above it the scale is already about 0.68.
double BlocksFrame_TextScale(double frameWidth)
{
    return std::clamp(frameWidth > 1024 ? frameWidth / 1500 : 0.5, 0.5, 1.5);
}

// Reads the colours, the mouse and the edge once, paints what is common to all tabs, then packs
// those readings into one PaneFrame, so that the sections work from the same values during the
// whole event.
void qwl_Object_blocks_frame_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_blocks_frame_Draw_64");
    const Colours c{GlobalNumber(row_intelLight), GlobalNumber(row_intelDark), GlobalNumber(row_intelDark2),
                    GlobalNumber(row_intelDark3), GlobalNumber(row_intelDark4)};
    double mx = 0, my = 0;
    editor::MouseGui(self, other, &mx, &my);
    const double frameX = Get(self, row_frame_x);
    // The grip is the strip of 32 pixels to the left of frame_x, outside the pane's background.
    const bool overEdge = editor::InRectangle(self, other, mx, my, frameX - 32, kTop, frameX, kBottom);

    editor::SetColour(kWhite);
    editor::SetAlpha(0.4);
    // The background is two translucent layers: plain white at 0.4, then a gradient between four
    // corner colours at 0.2.
    editor::Rectangle(frameX, kTop, kRightEdge, kBottom, false);
    editor::SetAlpha(0.2);
    editor::RectangleColours(self, other, frameX, kTop, kRightEdge, kBottom, c.light, kWhite, c.dark4, 0);

    // Only x is compared. A mouse exactly on frame_x counts as over the pane, and one on the grip
    // does not.
    qwl::SetGlobal(row_mouse_over_codepane, Value(!(mx < frameX)));

    const bool overMore = editor::InRectangle(self, other, mx, my, 5200, 3010, 5400, 3064);
    const bool overRuntime = editor::InRectangle(self, other, mx, my, 4950, 3010, 5180, 3064);
    editor::SetAlpha(1);
    editor::SetColour(0);
    editor::RoundRectangle(self, other, 5200, 3010, 5400, 3064);
    editor::RoundRectangle(self, other, 4950, 3010, 5180, 3064);
    // Read before the presses are handled, so in the frame of a press the tabs still carry the
    // colours of the old choice.
    const double shown = GlobalNumber(row_rightpane);
    editor::SetColour(TabColour(c, shown == 2, overMore));
    editor::DrawText(self, other, 5212, 3008, PaneText(str_blocks_frame::More));
    editor::SetColour(TabColour(c, shown == 1, overRuntime));
    editor::DrawText(self, other, 4962, 3008, PaneText(str_blocks_frame::Runtime));

    editor::SetColour(kWhite);
    // The two tab boxes do not overlap (4950 to 5180 and 5200 to 5400), so one press cannot toggle
    // both.
    if (editor::MousePressed(self, other, 1)) {
        if (overMore) PressTab(2);
        if (overRuntime) PressTab(1);
    }

    editor::SetColour(overEdge ? c.dark : c.dark2);
    editor::SetAlpha(1);
    editor::Rectangle(frameX - 32, kTop, frameX, kBottom, false);
    editor::SetColour(overEdge ? c.dark2 : c.dark4);
    editor::Rectangle(frameX - 32, kTop, frameX, kBottom, true);
    editor::SetColour(overEdge ? kWhite : c.light);
    // The two lines meet at the left, at y 1610, and form a tall, flat arrowhead pointing left on
    // the grip.
    editor::Line(self, other, frameX - 22, 1610, frameX - 14, 1210);
    editor::Line(self, other, frameX - 22, 1610, frameX - 14, 2010);

    pane::PaneFrame f;
    f.self = self;
    f.other = other;
    f.colours = c;
    f.mx = mx;
    f.my = my;
    f.frameX = frameX;
    f.frameWidth = Get(self, row_frame_width);
    // delimiter_position is the share of the pane to the right of the delimiter: with a pane 2000
    // wide, 0.25 puts the delimiter 500 left of the right edge. The Step event uses the same
    // formula for its hit areas.
    f.delimiterX = kRightEdge - (kRightEdge - frameX) * Get(self, row_delimiter_position);
    f.gridWidth = f.delimiterX - frameX;
    f.leftPressed = editor::MousePressed(self, other, 1);
    f.overEdge = overEdge;
    // rightpane is read again because PressTab may just have changed it, so the content switches
    // in the same frame as the press. On the other tabs overCodeTab keeps its default, false.
    if (GlobalNumber(row_rightpane) == 0) {
        f.overCodeTab = Header(self, other, c, mx, my, f.delimiterX);
        Sections(f);
    }
    pane::Pane_ClosingPresses(f);
    ModrmEditors_LatchMouseOver();
}

void qwl_Object_blocks_frame_Draw_0(CInstance*, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_blocks_frame_Draw_0");
}

}  // namespace game
