// The memory panel `component_ram`: a memory chip with two gold contact tabs
// and a grid of dark cells that fills its body, as many as its size holds. It
// shows no memory contents; it is the end point of the memory's highlights
// and wire pulses, and it moves and resizes like every panel.
#include <cmath>

#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/conversions.h"

namespace game {

using namespace panel;

namespace {

// The two contact tabs: only their rounded ends show above and below the body.
void ContactTabs(double x, double y, double w, double h)
{
    const double u = w / 9, d = Clamp(h / 18, 0, 64);
    const double gold = GlobalNumber(row_gold), gold2 = GlobalNumber(row_gold2);
    RoundRectColourExt(x + u, y - d, x + 4 * u, y + h + d, 128, 128, gold, gold2);
    RoundRectColourExt(x + 6 * u, y - d, x + 8 * u, y + h + d, 128, 128, gold, gold2);
    SetColour(0);
    RoundRectExt(x + u, y - d, x + 4 * u, y + h + d, 128, 128, true);
    RoundRectExt(x + 6 * u, y - d, x + 8 * u, y + h + d, 128, 128, true);
}

// Cells at least 128 wide and 64 high tile the body inside a 6-unit margin,
// row by row, each black shading to intelDark4 at its bottom-right corner. A
// panel too small for one column or row has no cells.
void CellGrid(double x, double y, double w, double h)
{
    const double columns = std::floor((w - 12) / 128), rows = std::floor((h - 12) / 64);
    if (!(columns >= 1 && rows >= 1) || !std::isfinite(columns * rows)) return;
    const double cw = (w - 12) / columns, ch = (h - 12) / rows, shade = GlobalNumber(row_intelDark4);
    const int64_t cells = Real_TruncateToInt64(columns * rows);
    for (int64_t i = 0; i < cells; ++i) {
        const double row = std::floor(static_cast<double>(i) / columns);
        const double column = std::fmod(static_cast<double>(i), columns);
        RectColour(x + 6 + column * cw, y + 6 + row * ch, x + 6 + (column + 1) * cw, y + 6 + (row + 1) * ch, 0, 0,
                   shade, 0);
    }
}

}  // namespace

void qwl_Object_component_ram_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_ram_PreCreate_0");
    Inherited(self, other);
    SetOwn(self, row_max_width, 4096);
    SetOwn(self, row_max_height, 3600);
}

void qwl_Object_component_ram_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_ram_Create_0");
    Inherited(self, other);
    SetOwn(self, row_width, 3296);
}

void qwl_Object_component_ram_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_ram_Draw_0");
    SetFont(FNT_TEXT);
    const double x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
    double w = Own(self, row_width), h = Own(self, row_height);
    ContactTabs(x, y, w, h);

    const Mouse mouse = ReadMouse(self, other);
    const bool selected = OwnTruth(self, row_selected);
    const bool hover = InRectangle(self, other, mouse.x, mouse.y, x, y, x + w, y + h);
    DropShadow(self, other, x, y, x + w, y + h);
    GoldPins(self, other);
    SetColour(GlobalNumber(hover || selected ? row_intelDark2 : row_intelDark3));
    Rect(x, y, x + w, y + h);
    SetColour(selected ? kWhite : GlobalNumber(row_intelLight));
    RectangleOutline(self, other, x, y, x + w, y + h, 12);
    SetColour(0);
    SetAlpha(0.4);
    Triangle(x, y, x + 64, y, x, y + 64);
    CellGrid(x, y, w, h);
    HandleStripsAndPresses(self, other, mouse, x, y, w, h, hover || selected);

    ResizeByGrips(self, mouse, x, y, Own(self, row_max_width), Own(self, row_max_height));
    w = Own(self, row_width), h = Own(self, row_height);
    SetAlpha(1);
    SetColour(GlobalNumber(row_intelDark4));
    Rect(x + w / 4 - w / 8, y + 8, x + w / 4 + w / 8,
         y + StringHeight(self, other, editor::Text(STRINGS_COMPONENT_RAM, str_component_ram::E)) + 8);
    SetColour(GlobalNumber(row_intelLight));
    SetHalign(1);
    Text(self, other, x + w / 4, y + 5, Value(*qwl::Member(self, row_title)));
    SetHalign(0);

    FollowTheMove(self, mouse, x, y);
    SetAlpha(1);
}

}  // namespace game
