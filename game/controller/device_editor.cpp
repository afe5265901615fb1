/*
 * Places, draws and hit-tests one editor box that hangs beside the code pane. Place reads the
 * pane's edge afresh, so the box follows the pane, and its result feeds both DrawFrame and
 * Contains. OpenOrClose works on the calling panel's own members: it compares the press with the
 * panel in room units first, and with the box in GUI units only if that fails.
 */
#include "game/controller/device_editor.h"

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/panels/panel_support.h"
#include "runner/script/builtin_variables.h"

namespace game::device_editor {

using namespace panel;

Box Place()
{
    // With the edge at 3000 the box runs from 2044 to 2856, which is 812 wide, the same as kWrap.
    const double edge = Number(qwl::Get(ObjectTarget(OBJ_BLOCKS_FRAME), row_frame_x));
    return Box{edge - kLeftOfEdge, edge - kRightOfEdge};
}

bool Contains(const Box& box, double gx, double gy) { return InRectangle(gx, gy, box.left, kTop, box.right, kBottom); }

void DrawFrame(CInstance* self, CInstance* other, const Box& box, const qwl::Value& heading)
{
    const double l = box.left, r = box.right;
    DropShadow(self, other, l, kTop, r, kBottom);
    const double dark2 = GlobalNumber(row_intelDark2), dark3 = GlobalNumber(row_intelDark3);
    RectColour(l, kTop, r, kBottom, dark2, dark2, dark3, dark3);
    // Measured with the same separation and wrap as the final draw, so the band grows with the
    // lines; a height of 40 makes it 72 high.
    Value text(heading), separation(-1.0), wrap(kWrap), height;
    qwl::CallBuiltin(self, other, height.get(), ref_string_height_ext, text, separation, wrap);
    SetColour(0);
    Rect(l, kTop, r, kTop + Number(height) + 32);
    SetColour(GlobalNumber(row_intelDark));
    Rect(l, kTop, r, kBottom, true);
    SetColour(GlobalNumber(row_intelLight));
    Value x(l + 14), y(900.0), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text_ext, x, y, text, separation, wrap);
}

void OpenOrClose(CInstance* self, CInstance* other, bool respectCodePane, const Value& empty)
{
    Value left(1.0), pressed;
    qwl::CallBuiltin(self, other, pressed.get(), ref_mouse_check_button_pressed, left);
    if (!Truth(pressed)) return;
    if (respectCodePane && GlobalTruth(row_mouse_over_codepane)) return;
    const double mx = BuiltinNumber(self, row_mouse_x), my = BuiltinNumber(self, row_mouse_y);
    const double x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
    if (InRectangle(mx, my, x, y, x + Own(self, row_width), y + Own(self, row_height))) {
        SetOwnBool(self, row_editor_open, true);
        Value typed(empty);
        BuiltinVar_Set(self, row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, typed.get());
        // Leaving here keeps a press on the panel from reaching the outside-the-box test, which
        // would close the editor again.
        return;
    }
    double gx = 0, gy = 0;
    MouseGui(self, other, &gx, &gy);
    if (!Contains(Place(), gx, gy)) SetOwnBool(self, row_editor_open, false);
}

}  // namespace game::device_editor
