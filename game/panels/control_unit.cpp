// The control unit panel `component_control_unit`: a chip in the colours of
// the block at the instruction pointer (`data`), and its own drag and resize
// handling within max_width and max_height.
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"

namespace game {

using namespace panel;

// Three event handlers set up and draw one panel. PreCreate and Create run the inherited handler
// first and then store their own numbers, so the limits and the 512 by 512 size given here replace
// whatever was set before. Draw paints the body from the size it reads first, lets the press and
// resize helpers act, reads the size again, and paints the title and the block's cell from that.
// The block in `data` is looked up afresh in each Draw, so its colours follow the block.
void qwl_Object_component_control_unit_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_control_unit_PreCreate_0");
    Inherited(self, other);
    SetOwn(self, row_max_width, 4096);
    SetOwn(self, row_max_height, 3600);
}

void qwl_Object_component_control_unit_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_control_unit_Create_0");
    Inherited(self, other);
    SetOwn(self, row_width, 512);
    SetOwn(self, row_height, 512);
    // The cell starts with 0 in place of a block; Draw asks BlockPresent about this value before
    // it reads a colour from it.
    SetOwn(self, row_data, 0);
}

void qwl_Object_component_control_unit_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_control_unit_Draw_0");
    // The whole drawing is guarded: an error goes to the debug output.
    DrawGuarded(self, other, [&] {
        SetFont(FNT_TEXT);
        const Mouse mouse = ReadMouse(self, other);
        const double x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
        double w = Own(self, row_width), h = Own(self, row_height);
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
        HandleStripsAndPresses(self, other, mouse, x, y, w, h, hover || selected);

        ResizeByGrips(self, mouse, x, y, Own(self, row_max_width), Own(self, row_max_height));
        SetAlpha(1);
        // ResizeByGrips may have stored a new size. The title and the cell below use it at once,
        // while the body above was painted with the size from before the resize.
        w = Own(self, row_width), h = Own(self, row_height);

        SetColour(GlobalNumber(row_intelDark4));
        // The bar is a quarter of the width, centred a quarter of the way in: at w = 512 it runs
        // from x + 64 to x + 192.
        Rect(
            x + w / 4 - w / 8, y + 8, x + w / 4 + w / 8,
            y + StringHeight(self, other, editor::Text(STRINGS_COMPONENT_CONTROL_UNIT, str_component_control_unit::E)) +
                8);
        SetColour(GlobalNumber(row_intelLight));
        SetHalign(1);
        Text(self, other, x + w / 4, y + 5, Value(*qwl::Member(self, row_title)));
        SetHalign(0);

        // A block destroyed since it was put here shows as an empty cell.
        const Value data(*qwl::Member(self, row_data));
        const bool present = BlockPresent(self, other, data);
        const double plain = GlobalNumber(row_intelDark4);
        const double cx = x + w / 2, cy = y + h * 0.33;
        // The colour members are read only when the block is present; otherwise both squares get
        // the same dark colour and just the outline marks the cell.
        SetColour(present ? Number(qwl::Get(data, row_main_color)) : plain);
        Rect(cx - w / 6, cy - h / 6, cx + w / 6, cy + h / 6);
        SetColour(present ? Number(qwl::Get(data, row_secondary_color)) : plain);
        Rect(cx - (w / 6) / 2, cy - (h / 6) / 2, cx + (w / 6) / 2, cy + (h / 6) / 2);
        SetColour(0);
        RectangleOutline(self, other, cx - w / 6, cy - h / 6, cx + w / 6, cy + h / 6, 6);

        FollowTheMove(self, mouse, x, y);
        SetAlpha(1);
    });
}

}  // namespace game
