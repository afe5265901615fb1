// The panel base object `component`: the shared variables, the body with its
// shadow, pins and outline, the move grip and the resize strips, and the
// dragging on a 16-unit grid that every panel of the desk inherits.
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"

namespace game {

using namespace panel;

namespace {

// The pointer lies over the room, not over the code pane, the system pane or
// the open file browser (GUI coordinates).
bool InWorkspace(CInstance* self, CInstance* other)
{
    double gx = 0, gy = 0;
    MouseGui(self, other, &gx, &gy);
    bool workspace = gx < Number(qwl::Get(ObjectTarget(OBJ_BLOCKS_FRAME), row_frame_x)) - 64;
    if (workspace) workspace = gy < Number(qwl::Get(ObjectTarget(OBJ_PROGRAM_FRAME), row_frame_y)) - 32;
    const Value os = ObjectTarget(OBJ_V_OPERATING_SYSTEM);
    if (Number(qwl::Get(os, row_pane_open)) != 0) {
        const double fx = Number(qwl::Get(os, row_filebrowser_x)), fy = Number(qwl::Get(os, row_filebrowser_y));
        const double fw = Number(qwl::Get(os, row_filebrowser_width));
        const double fh = Number(qwl::Get(os, row_filebrowser_height));
        if (InRectangle(self, other, gx, gy, fx, fy, fx + fw, fy + fh)) workspace = false;
    }
    return workspace;
}

}  // namespace

void qwl_Object_component_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_PreCreate_0");
    Inherited(self, other);
    qwl::StoreMember(self, row_title, editor::Text(STRINGS_COMPONENT, str_component::empty));
    SetOwn(self, row_max_width, 2048);
    SetOwn(self, row_max_height, 1444);
}

void qwl_Object_component_Create_0(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_component_Create_0");
    SetOwn(self, row_width, 592);
    SetOwn(self, row_height, 400);
    SetOwnBool(self, row_selected, false);
    SetOwnBool(self, row_scaling_width, false);
    SetOwnBool(self, row_scaling_height, false);
    SetOwnBool(self, row_moving, false);
}

// A release over the code pane ends nothing: the panel follows the pointer
// until the next release elsewhere.
void qwl_Object_component_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_Step_0");
    Value left(1.0), released;
    qwl::CallBuiltin(self, other, released.get(), ref_mouse_check_button_released, left);
    if (Truth(released) && !GlobalTruth(row_mouse_over_codepane)) ReleaseGrips(self);
}

void qwl_Object_component_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_component_Draw_0");
    const Mouse mouse = ReadMouse(self, other);
    SetFont(FNT_TITLES);
    const bool workspace = InWorkspace(self, other);
    const double x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
    const double w = Own(self, row_width), h = Own(self, row_height);
    const bool hover = InRectangle(self, other, mouse.x, mouse.y, x, y, x + w, y + h) && workspace;
    const bool chosen = OwnTruth(self, row_selected) && workspace;

    DropShadow(self, other, x, y, x + w, y + h);
    GoldPins(self, other);
    SetColour(GlobalNumber(hover || chosen ? row_intelDark2 : row_intelDark3));
    Rect(x, y, x + w, y + h);
    SetColour(chosen ? kWhite : GlobalNumber(row_intelLight));
    RectangleOutline(self, other, x, y, x + w, y + h, 12);
    SetColour(0);
    SetAlpha(0.4);
    Triangle(x, y, x + 64, y, x, y + 64);
    HandleStripsAndPresses(self, other, mouse, x, y, w, h, hover || chosen);

    if (OwnTruth(self, row_scaling_width))
        SetOwn(self, row_width, Snap16(Clamp(mouse.x - x, 128, Own(self, row_max_width))));
    if (OwnTruth(self, row_scaling_height))
        SetOwn(self, row_height, Snap16(Clamp(mouse.y - y, 128, Own(self, row_max_height))));
    if (OwnTruth(self, row_moving)) {
        SetAlpha(1);
        SetColour(kWhite);
        Line(x, y, mouse.x, mouse.y);
        SetBuiltinNumber(self, row_x, Snap16(mouse.x));
        SetBuiltinNumber(self, row_y, Snap16(mouse.y));
    }
    SetAlpha(1);
}

}  // namespace game
