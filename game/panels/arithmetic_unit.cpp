// The arithmetic unit panel `arithmetic_unit`: a body with two input wings
// and an output funnel, the operand slots the processor fills, and its own
// drag and resize handling (limits 128 to 2048 wide and 1444 high).
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"

namespace game {

using namespace panel;

// Paints the panel and handles its input in the same draw event. Position and size are read once
// at the start, the shapes are layered from back to front, and the shared panel helpers then take
// the presses, resizing and moving. A new size or position therefore shows from the next draw.
void qwl_Object_arithmetic_unit_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_arithmetic_unit_Create_0");
    SetOwn(self, row_a_wing, -4);
    SetOwn(self, row_b_wing, -4);
    Inherited(self, other);
}

void qwl_Object_arithmetic_unit_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_arithmetic_unit_Draw_0");
    SetFont(FNT_TEXT);
    SetColour(0);
    const double x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
    const double w = Own(self, row_width), h = Own(self, row_height);
    // The two black bars lie behind the body at one and two thirds of its height, so only their
    // ends show, w / 12 on each side. With w 600 and h 480 they stick out 50 and span y + 100 to y
    // + 220 and y + 260 to y + 380.
    Rect(x - w / 12, y + h / 3 - h / 8, x + w + w / 12, y + h / 3 + h / 8);
    Rect(x - w / 12, y + 2 * (h / 3) - h / 8, x + w + w / 12, y + 2 * (h / 3) + h / 8);
    const Mouse mouse = ReadMouse(self, other);
    const bool selected = OwnTruth(self, row_selected);
    const bool hover = InRectangle(self, other, mouse.x, mouse.y, x, y, x + w, y + h);
    DropShadow(self, other, x, y, x + w, y + h);
    GoldPins(self, other);

    SetColour(GlobalNumber(hover || selected ? row_intelDark2 : row_intelDark3));
    Rect(x, y, x + w, y + h);
    Rect(x, y - 6, x + w / 3, y - h / 6);
    Triangle(x + w / 3, y - 6, x + w / 3, y - h / 6, x + w * 0.45, y - 6);
    Rect(x + (w / 3) * 2, y - 6, x + w, y - h / 6);
    Triangle(x + w * 0.55, y - 6, x + (w / 3) * 2, y - h / 6, x + (w / 3) * 2, y - 6);
    Triangle(x + w / 4, y + h, x + w * 0.4, y + (h / 6) * 7, x + w * 0.4, y + h);
    Triangle(x + (w / 4) * 3, y + h, x + w * 0.6, y + (h / 6) * 7, x + w * 0.6, y + h);
    Rect(x + w * 0.4, y + h, x + w * 0.6, y + (h / 6) * 7);

    SetColour(selected ? kWhite : GlobalNumber(row_intelLight));
    RectangleOutline(self, other, x, y, x + w, y + h, 12);
    // The strokes trace the wings and the funnel, leaving the top open between 45 and 55 percent
    // of the width, where the wings slope down to the body.
    const double strokes[9][4] = {
        {x, y, x, y - h / 6},
        {x, y - h / 6, x + w / 3, y - h / 6},
        {x + w / 3, y - h / 6, x + w * 0.45, y},
        {x + w * 0.55, y, x + (w / 3) * 2, y - h / 6},
        {x + (w / 3) * 2, y - h / 6, x + w, y - h / 6},
        {x + w, y - h / 6, x + w, y},
        {x + w / 4, y + h, x + w * 0.4, y + (h / 6) * 7},
        {x + w * 0.4, y + (h / 6) * 7, x + w * 0.6, y + (h / 6) * 7},
        {x + w * 0.6, y + (h / 6) * 7, x + w * 0.75, y + h},
    };
    for (const auto& s : strokes) LineWidth(s[0], s[1], s[2], s[3], 12);

    SetColour(GlobalNumber(row_intelDark4));
    // The strip's height is measured from a fixed text, so it stays the same whatever the title
    // says.
    Rect(x + w / 2 - w / 4, y + 8, x + w / 2 + w / 4,
         y + StringHeight(self, other, editor::Text(STRINGS_ARITHMETIC_UNIT, str_arithmetic_unit::E)) + 8);
    SetColour(GlobalNumber(row_intelLight));
    SetHalign(1);
    Text(self, other, x + w / 2, y + 5, Value(*qwl::Member(self, row_title)));

    SetColour(0);
    SetAlpha(0.4);
    Triangle(x, y, x + 64, y, x, y + 64);
    HandleStripsAndPresses(self, other, mouse, x, y, w, h, hover || selected);

    ResizeByGrips(self, mouse, x, y, 2048, 1444);
    FollowTheMove(self, mouse, x, y);
    // Alpha is shared drawing state, so the 0.4 set for the corner triangle must not leak into
    // what is drawn next.
    SetAlpha(1);
}

}  // namespace game
