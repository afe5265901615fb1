// The controller's camera and panel selection: the workspace dragged with
// Ctrl or the right button, zoomed with the wheel about the view's centre,
// and panels selected by a click or by a marquee dragged over them.
#include <cmath>

#include "game/controller/controller.h"
#include "game/names/link_rows.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"
#include "runner/input/input_builtins.h"
#include "runner/script/builtin_variables.h"

namespace game {

namespace {

using namespace panel;

// Moves and zooms the view and keeps track of which panels are selected, one pass per call of
// ConStep_CameraAndSelection. Drag and zoom come first and end by handing the view to the camera;
// the selection follows. What must last between calls lives on the controller: the drag anchor,
// the marquee flag and the marquee's first corner. The selection itself is held twice, as two
// globals (last selected panel and count) and as a flag on each panel, and both have to be changed
// together.
constexpr uint32_t kKeyControl = 17;
constexpr double kNoInstance = -4;
// Zoom in only while the view is taller than this, out only while shorter than the other.
constexpr double kZoomInAbove = 400;
constexpr double kZoomOutBelow = 10000;

// Reads element 0 of a built-in view array, so this code works on the first view alone. SetView
// writes the same element.
double View(CInstance* self, const OVCVarRow& row)
{
    Value value;
    BuiltinVar_Get(self, row.id, 0, value.get());
    return Number(value);
}

void SetView(CInstance* self, const OVCVarRow& row, double number)
{
    Value value(number);
    BuiltinVar_Set(self, row.id, 0, value.get());
}

bool Builtin(CInstance* self, CInstance* other, const OVCVarRow& row, double argument)
{
    Value arg(argument), result;
    qwl::CallBuiltin(self, other, result.get(), row, arg);
    return Truth(result);
}

bool Builtin(CInstance* self, CInstance* other, const OVCVarRow& row)
{
    Value result;
    qwl::CallBuiltin(self, other, result.get(), row);
    return Truth(result);
}

double ViewsMouse(CInstance* self, CInstance* other, const OVCVarRow& row)
{
    Value result;
    qwl::CallBuiltin(self, other, result.get(), row);
    return Number(result);
}

// Both comparisons are strict beyond the tolerance: two numbers within g_MathEpsilon of each other
// are neither greater nor less.
bool Greater(double a, double b) { return a > b + g_MathEpsilon; }
bool Less(double a, double b) { return a < b - g_MathEpsilon; }

void DragAndZoom(CInstance* self, CInstance* other)
{
    Value control(static_cast<double>(kKeyControl)), pressed;
    qwl::CallBuiltin(self, other, pressed.get(), ref_keyboard_check_pressed, control);
    // The anchor is taken only at the moment of the press. The held branch below measures from it
    // on every later call, so resetting it there would make the drag distance zero.
    if (Truth(pressed) || Builtin(self, other, ref_mouse_check_button_pressed, 2)) {
        qwl::StoreMember(self, row_mouse_xstart, Value(ViewsMouse(self, other, ref_window_views_mouse_get_x)));
        qwl::StoreMember(self, row_mouse_ystart, Value(ViewsMouse(self, other, ref_window_views_mouse_get_y)));
    }
    if (IO_KeyboardCheck(kKeyControl) || Builtin(self, other, ref_mouse_check_button, 2)) {
        // The difference is anchor minus mouse, so the view moves against the pointer and the
        // workspace appears to follow it. With the anchor at 500 and the mouse at 530, dx is -30
        // and a view at 100 goes to 70.
        const double dx = Own(self, row_mouse_xstart) - ViewsMouse(self, other, ref_window_views_mouse_get_x);
        const double dy = Own(self, row_mouse_ystart) - ViewsMouse(self, other, ref_window_views_mouse_get_y);
        SetView(self, row_view_xview, View(self, row_view_xview) + dx);
        SetView(self, row_view_yview, View(self, row_view_yview) + dy);
    }

    double guiX = 0, guiY = 0;
    MouseGui(self, other, &guiX, &guiY);
    const double frameX = Number(qwl::Get(ObjectTarget(OBJ_BLOCKS_FRAME), row_frame_x));
    // The wheel zooms only while the pointer is left of the blocks frame; over the frame it leaves
    // the view alone.
    const bool overWorkspace = Less(guiX, frameX);
    ViewRect view{View(self, row_view_xview), View(self, row_view_yview), View(self, row_view_wview),
                  View(self, row_view_hview)};
    // The Create event stores the starting view size in window_max_w and window_max_h and 10 in
    // zoom_speed, so with those values one wheel step changes each side by a tenth of its starting
    // length. Both sides use the same divisor, which keeps the proportions of the starting view.
    const double stepW = Own(self, row_window_max_w) / Own(self, row_zoom_speed);
    const double stepH = Own(self, row_window_max_h) / Own(self, row_zoom_speed);
    bool zoomed = false;
    if (overWorkspace && Builtin(self, other, ref_mouse_wheel_up)) zoomed |= ZoomView(&view, +1, stepW, stepH);
    if (overWorkspace && Builtin(self, other, ref_mouse_wheel_down)) zoomed |= ZoomView(&view, -1, stepW, stepH);
    if (zoomed) {
        SetView(self, row_view_xview, view.x);
        SetView(self, row_view_yview, view.y);
        SetView(self, row_view_wview, view.w);
        SetView(self, row_view_hview, view.h);
    }

    // The view variables are read again because the drag and the zoom may have changed them. The
    // camera holds its own position and size, so without these two calls the changes would not
    // reach it.
    Value camera(*qwl::Member(self, row_camera)), ignored;
    Value x(View(self, row_view_xview)), y(View(self, row_view_yview));
    Value w(View(self, row_view_wview)), h(View(self, row_view_hview));
    qwl::CallBuiltin(self, other, ignored.get(), ref_camera_set_view_pos, camera, x, y);
    qwl::CallBuiltin(self, other, ignored.get(), ref_camera_set_view_size, camera, w, h);
}

// Called once for each panel hit, so the count grows by one each time and selected_component keeps
// the last panel visited. Two overlapping panels under one click give a count of 2. The count is
// right only if ClearSelection ran before the pass.
void Select(CInstance* panel)
{
    Value id;
    BuiltinVar_Get(panel, row_id.id, ARRAY_INDEX_NO_INDEX, id.get());
    qwl::SetGlobal(row_selected_component, id);
    qwl::SetGlobal(row_components_selected, Value(GlobalNumber(row_components_selected) + 1));
    SetOwnBool(panel, row_selected, true);
}

// Resets the globals but not the flags on the panels. Callers follow it with a pass over all
// panels, which sets or clears each flag.
void ClearSelection()
{
    qwl::SetGlobal(row_selected_component, Value(kNoInstance));
    qwl::SetGlobal(row_components_selected, Value(0.0));
}

// Every panel under the point (room coordinates) becomes selected, the others not.
void SelectUnderPoint(CInstance* self, CInstance* other, double mx, double my)
{
    CInstance* panel = self;
    CInstance* outer = other;
    qwl::WithLoop with(panel, outer, *ObjectTarget(OBJ_COMPONENT).get());
    // Runs() is asked first because a do loop would otherwise run its body once even with no panel
    // to visit. The loop moves panel and outer on to the next instance.
    if (with.Runs()) do {
            PanelBox box{};
            if (PanelBoxOf(panel, &box) && InRectangle(mx, my, box.x1, box.y1, box.x2, box.y2))
                Select(panel);
            else
                SetOwnBool(panel, row_selected, false);
        } while (with.Next());
}

// Every panel the marquee from (x1, y1) to (x2, y2) covers or touches becomes selected.
void SelectUnderMarquee(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    CInstance* panel = self;
    CInstance* outer = other;
    qwl::WithLoop with(panel, outer, *ObjectTarget(OBJ_COMPONENT).get());
    if (with.Runs()) do {
            if (MarqueeTouches(panel, outer, x1, y1, x2, y2))
                Select(panel);
            else
                SetOwnBool(panel, row_selected, false);
        } while (with.Next());
}

// A press selects what lies under the pointer, or starts a marquee if nothing does. A release ends
// the marquee and selects by its area. Between the two, the start corner waits in the controller's
// own variables.
void Selection(CInstance* self, CInstance* other)
{
    const Mouse mouse = ReadMouse(self, other);
    if (mouse.pressed) {
        ClearSelection();
        SelectUnderPoint(self, other, mouse.x, mouse.y);
        double guiX = 0, guiY = 0;
        MouseGui(self, other, &guiX, &guiY);
        const double frameX = Number(qwl::Get(ObjectTarget(OBJ_BLOCKS_FRAME), row_frame_x));
        const double frameY = Number(qwl::Get(ObjectTarget(OBJ_PROGRAM_FRAME), row_frame_y));
        // The count was cleared just above, so zero here means that the click hit no panel.
        const bool hitNone = std::fabs(GlobalNumber(row_components_selected)) <= g_MathEpsilon;
        // The margins keep a marquee from starting near the surrounding frames. With frameX at
        // 1000 and frameY at 900, the pointer must be left of 968 and between 144 and 836 in GUI
        // coordinates.
        if (hitNone && Less(guiX, frameX - 32) && Greater(guiY, 144) && Less(guiY, frameY - 64)) {
            SetOwnBool(self, row_selection_marquee, true);
            SetOwn(self, row_marquee_x, mouse.x);
            SetOwn(self, row_marquee_y, mouse.y);
        }
    }
    if (mouse.released && OwnTruth(self, row_selection_marquee)) {
        ClearSelection();
        SetOwnBool(self, row_selection_marquee, false);
        SelectUnderMarquee(self, other, Own(self, row_marquee_x), Own(self, row_marquee_y), mouse.x, mouse.y);
    }
    if (mouse.released) SetOwnBool(self, row_selection_marquee, false);
}

}  // namespace

// Changes the size by one step and shifts the corner by half of the change, so the centre stays
// put. A 1600 by 1000 view with steps 160 and 100 zooms in to 1440 by 900, and its corner moves by
// 80 and 50. Only the height is tested, and before the step, so a step can pass the limit: 450
// becomes 350. At the limit it returns false and leaves the view untouched.
bool ZoomView(ViewRect* view, int32_t direction, double stepW, double stepH)
{
    const double w0 = view->w, h0 = view->h;
    if (direction > 0) {
        if (!Greater(view->h, kZoomInAbove)) return false;
        view->h -= stepH;
        view->w -= stepW;
        view->x += std::fabs(view->w - w0) * 0.5;
        view->y += std::fabs(view->h - h0) * 0.5;
    } else {
        if (!Less(view->h, kZoomOutBelow)) return false;
        view->h += stepH;
        view->w += stepW;
        view->x -= std::fabs(view->w - w0) * 0.5;
        view->y -= std::fabs(view->h - h0) * 0.5;
    }
    return true;
}

// Returns false and leaves the box unwritten when width or height does not hold a number. Callers
// then treat the panel as not hit.
bool PanelBoxOf(CInstance* panel, PanelBox* box)
{
    const RValue* width = qwl::Member(panel, row_width);
    const RValue* height = qwl::Member(panel, row_height);
    const auto isNumber = [](const RValue* value) {
        const uint32_t kind = RValue_Kind(value);
        return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    };
    if (!isNumber(width) || !isNumber(height)) return false;
    box->x1 = BuiltinNumber(panel, row_x);
    box->y1 = BuiltinNumber(panel, row_y);
    box->x2 = box->x1 + Number(width);
    box->y2 = box->y1 + Number(height);
    return true;
}

bool MarqueeTouches(CInstance* panel, CInstance* other, double x1, double y1, double x2, double y2)
{
    PanelBox box{};
    if (!PanelBoxOf(panel, &box)) return false;
    Value a(box.x1), b(box.y1), c(box.x2), d(box.y2);
    Value e(x1), f(y1), g(x2), h(y2), result;
    qwl::CallBuiltin(panel, other, result.get(), ref_rectangle_in_rectangle, a, b, c, d, e, f, g, h);
    // Zero means that the two rectangles do not meet; every other result counts as a touch, so a
    // panel need not lie wholly inside the marquee.
    return std::fabs(Number(result)) > g_MathEpsilon;
}

void ConStep_CameraAndSelection(CInstance* self, CInstance* other)
{
    DragAndZoom(self, other);
    Selection(self, other);
}

}  // namespace game
