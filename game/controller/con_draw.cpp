// The controller's Draw event: once, the dotted workspace ground built into a
// 64 x 64 tile and shown as the tiled "Grid" layer; while a marquee is
// dragged, the marquee and a thick frame around every panel it touches.
#include <cmath>

#include "game/controller/controller.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/conversions.h"

namespace game {

namespace {

using namespace panel;

constexpr double kYellow = 0x00FFFF;
constexpr double kDotPitch = 16;
constexpr double kDotRadius = 4;
constexpr double kGridDepth = 256;

Value Call(CInstance* self, CInstance* other, const OVCVarRow& row, std::initializer_list<Value> args)
{
    Value values[10];
    RValue* pointers[10] = {};
    int32_t count = 0;
    for (const Value& arg : args) {
        if (count == 10) break;
        values[count] = arg;
        pointers[count] = values[count].get();
        ++count;
    }
    Value result;
    Builtin_CallRow(self, other, result.get(), count, &row, pointers);
    return result;
}

// The lattice of dots over the room, painted on the grid surface. Dots whose
// disc cannot reach the surface leave no mark and are not drawn: the tile
// comes out as if the whole room had been covered.
void PaintDots(CInstance* self, CInstance* other, const Value& grid)
{
    const double columns = std::floor(BuiltinNumber(self, row_room_width) / kDotPitch);
    const double rows = std::floor(BuiltinNumber(self, row_room_height) / kDotPitch);
    const double reachX =
        std::floor((Number(Call(self, other, ref_surface_get_width, {grid})) + kDotRadius) / kDotPitch);
    const double reachY =
        std::floor((Number(Call(self, other, ref_surface_get_height, {grid})) + kDotRadius) / kDotPitch);
    SetColour(GlobalNumber(row_intelDark3));
    SetAlpha(0.4);
    for (double j = 0; j < rows && j <= reachY; ++j)
        for (double i = 0; i < columns && i <= reachX; ++i)
            Call(self, other, ref_draw_circle,
                 {Value(kDotPitch * i), Value(kDotPitch * j), Value(kDotRadius), Value(false)});
}

void BuildBackground(CInstance* self, CInstance* other)
{
    const Value grid(*qwl::Member(self, row_grid));
    CallByName(self, other, "surface_set_target", {grid});
    PaintDots(self, other, grid);
    qwl::StoreMember(self, row_init, Value(1.0));
    SetAlpha(1);
    const Value width = Call(self, other, ref_surface_get_width, {grid});
    const Value height = Call(self, other, ref_surface_get_height, {grid});
    const Value sprite =
        Call(self, other, ref_sprite_create_from_surface,
             {grid, Value(0.0), Value(0.0), width, height, Value(false), Value(false), Value(0.0), Value(0.0)});
    CallByName(self, other, "surface_reset_target", {});
    const Value layer =
        Call(self, other, ref_layer_create, {Value(kGridDepth), Value(GameString(STRINGS_CON, str_con::Grid))});
    const Value background = Call(self, other, ref_layer_background_create, {layer, sprite});
    Call(self, other, ref_layer_background_htiled, {background, Value(true)});
    Call(self, other, ref_layer_background_vtiled, {background, Value(true)});
    Call(self, other, ref_surface_free, {grid});
}

void DrawMarquee(CInstance* self, CInstance* other)
{
    SetColour(kYellow);
    const double x1 = Own(self, row_marquee_x), y1 = Own(self, row_marquee_y);
    const double x2 = BuiltinNumber(self, row_mouse_x), y2 = BuiltinNumber(self, row_mouse_y);
    RectangleOutline(self, other, x1, y1, x2, y2, 8);
    CInstance* panel = self;
    CInstance* outer = other;
    qwl::WithLoop with(panel, outer, *ObjectTarget(OBJ_COMPONENT).get());
    if (with.Runs()) do {
            PanelBox box{};
            if (!MarqueeTouches(panel, outer, x1, y1, x2, y2) || !PanelBoxOf(panel, &box)) continue;
            RectangleOutline(panel, outer, box.x1, box.y1, box.x2, box.y2, 32);
        } while (with.Next());
}

}  // namespace

void qwl_Object_con_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_con_Draw_0");
    if (!OwnTruth(self, row_init)) BuildBackground(self, other);
    if (OwnTruth(self, row_selection_marquee)) DrawMarquee(self, other);
}

}  // namespace game
