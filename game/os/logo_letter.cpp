// The title letters (`Logoletter`): each falls from above the view, bounces
// five times on a line just below the view's top edge, then falls through
// the view, fades and is destroyed once past y 7000. The runner's motion
// phase adds vspeed once more after every Step, so a letter moves twice its
// speed per step.
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/conversions.h"

namespace game {

namespace {

using namespace panel;

constexpr int32_t kBounces = 5;
constexpr double kFadeFrom = 500;
constexpr double kGoneAfter = 7000;

bool Greater(double a, double b) { return a - b > g_MathEpsilon; }
bool Less(double a, double b) { return b - a > g_MathEpsilon; }

// The camera view 0 shows, the controller's: the letters follow it wherever
// it moves and however it zooms. The runner keeps a default camera of its
// own for rooms without views, so that view's camera need not have id 0.
double ViewZeroCamera(CInstance* self, CInstance* other)
{
    const double camera = Number(CallByName(self, other, "view_get_camera", {Value(0.0)}));
    return camera >= 0 ? camera : 0;
}

double CameraView(CInstance* self, CInstance* other, double camera, const OVCVarRow& part)
{
    Value id(camera), value;
    qwl::CallBuiltin(self, other, value.get(), part, id);
    return Number(value);
}

}  // namespace

void qwl_Object_Logoletter_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_Logoletter_PreCreate_0");
    Inherited(self, other);
    qwl::StoreMember(self, row_char, Value(GameString(STRINGS_LOGOLETTER, str_Logoletter::empty)));
}

void qwl_Object_Logoletter_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_Logoletter_Create_0");
    SetBuiltinNumber(self, row_depth, -15999);
    SetBuiltinNumber(self, row_vspeed, 1);
    SetOwn(self, row_bounces, 0);
    SetOwn(self, row_alpha, 1);
    SetOwn(self, row_top_y, CameraView(self, other, ViewZeroCamera(self, other), ref_camera_get_view_y));
}

void qwl_Object_Logoletter_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_Logoletter_Step_0");
    SetBuiltinNumber(self, row_vspeed, BuiltinNumber(self, row_vspeed) + 0.1);
    double y = BuiltinNumber(self, row_y) + BuiltinNumber(self, row_vspeed);
    SetBuiltinNumber(self, row_y, y);
    if (Greater(y, Own(self, row_top_y) + 50) && Less(Own(self, row_bounces), kBounces)) {
        // Back to room y 50, not to the line itself.
        y = 50;
        SetBuiltinNumber(self, row_y, y);
        SetBuiltinNumber(self, row_vspeed, -(BuiltinNumber(self, row_vspeed) * 0.6));
        SetOwn(self, row_bounces, Own(self, row_bounces) + 1);
    }
    if (Greater(y, kFadeFrom)) SetOwn(self, row_alpha, Own(self, row_alpha) - 0.03);
    if (Greater(y, kGoneAfter)) CallByName(self, other, "instance_destroy", {});
    const double camera = ViewZeroCamera(self, other);
    const double top = CameraView(self, other, camera, ref_camera_get_view_y);
    SetOwn(self, row_top_y, top + 50 * CameraView(self, other, camera, ref_camera_get_view_height) / 3072);
}

// At x from the view's left edge, scaled with the view so that the letter
// keeps its size on the screen when the camera zooms.
void qwl_Object_Logoletter_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_Logoletter_Draw_0");
    SetFont(1);
    SetAlpha(Own(self, row_alpha));
    const double camera = ViewZeroCamera(self, other);
    const double left = CameraView(self, other, camera, ref_camera_get_view_x);
    const double xscale = 2 * CameraView(self, other, camera, ref_camera_get_view_width) / 5464;
    const double yscale = 2 * CameraView(self, other, camera, ref_camera_get_view_height) / 3072;
    const Value character(*qwl::Member(self, row_char));
    TextTransformed(self, other, left + BuiltinNumber(self, row_x), BuiltinNumber(self, row_y), character, xscale,
                    yscale, 0);
    SetAlpha(1);
}

}  // namespace game
