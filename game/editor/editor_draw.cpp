/*
 * Gives the editor's events short calls for drawing, over three routes. Draw state, plain
 * rectangles and sprites go straight to the runner's draw routines; the other shapes and text are
 * packed into script values for a built-in; the thick outline goes to a drawing script. Colour,
 * alpha and alignment remain set until the next setter call, so a caller sets them before a shape
 * and restores them afterwards. Results of the calls are dropped.
 */
#include "game/editor/editor_draw.h"

#include <cmath>

#include "game/names/link_rows.h"
#include "game/names/script_rows.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/shape/shapes.h"
#include "runner/draw/sprite/sprite_draw_builtins.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/draw_state.h"

namespace game::editor {

namespace {

// The fraction is cut off before the mask, so 255.9 becomes 0xFF, and -1 becomes 0xFFFFFF.
uint32_t Colour(double colour) { return static_cast<uint32_t>(Real_TruncateToInt64(colour) & 0xFFFFFF); }

// A draw built-in on numbers, its result dropped.
template <typename... Numbers>
void Call(CInstance* self, CInstance* other, const OVCVarRow& row, Numbers... numbers)
{
    // The values are temporaries that live until the whole statement ends, so they outlast the
    // call. The lambda gives them names, which lets them be passed on as ordinary variables.
    Value ignored;
    [&](auto&&... values) { qwl::CallBuiltin(self, other, ignored.get(), row, values...); }(
        Value(static_cast<double>(numbers))...);
}

// A sprite index as the direct draws take it; -1 (no sprite) when it is none.
int32_t SpriteIndex(double sprite)
{
    // The range is tested before the cast because converting a double that does not fit an int32_t
    // is undefined in C++. 3.7 becomes 3; NaN and infinities become -1.
    return std::isfinite(sprite) && std::fabs(sprite) < 2147483647.0 ? static_cast<int32_t>(sprite) : -1;
}

}  // namespace

void SetColour(double colour) { GR_Draw_SetColour(Colour(colour)); }
void SetAlpha(double alpha) { GR_Draw_SetAlpha(F(alpha)); }
void SetHalign(int32_t alignment) { GR_Text_SetHalign(alignment); }

void Rectangle(double x1, double y1, double x2, double y2, bool outline)
{
    GR_Draw_Rectangle(F(x1), F(y1), F(x2), F(y2), outline);
}

void RectangleColours(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, double c1,
                      double c2, double c3, double c4)
{
    // The built-in takes its arguments by position: two corners, four corner colours, then the
    // outline flag, where false means filled.
    Value values[] = {Value(x1), Value(y1), Value(x2), Value(y2),   Value(c1),
                      Value(c2), Value(c3), Value(c4), Value(false)};
    RValue* pointers[9];
    for (int32_t i = 0; i < 9; ++i) pointers[i] = values[i].get();
    Value ignored;
    Builtin_CallRow(self, other, ignored.get(), 9, &ref_draw_rectangle_color, pointers);
}

void RoundRectangle(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    // The trailing 0.0 is the outline flag, here and in the triangle and the circle: these shapes
    // are filled.
    Call(self, other, ref_draw_roundrect, x1, y1, x2, y2, 0.0);
}

void Triangle(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, double x3, double y3)
{
    Call(self, other, ref_draw_triangle, x1, y1, x2, y2, x3, y3, 0.0);
}

void Circle(CInstance* self, CInstance* other, double x, double y, double radius)
{
    Call(self, other, ref_draw_circle, x, y, radius, 0.0);
}

void Line(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    Call(self, other, ref_draw_line, x1, y1, x2, y2);
}

void LineWidth(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, double width)
{
    Call(self, other, ref_draw_line_width, x1, y1, x2, y2, width);
}

void DrawText(CInstance* self, CInstance* other, double x, double y, const Value& text)
{
    // The text arrives const, so the built-in is given a local copy.
    Value a(x), b(y), shown(text), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text, a, b, shown);
}

void DrawTextScaled(CInstance* self, CInstance* other, double x, double y, const Value& text, double width,
                    double scale)
{
    // One scale serves for both x and y, so the letters keep their proportions.
    Value a(x), b(y), shown(text), separation(-1.0), wrap(width), xscale(scale), yscale(scale), angle(0.0), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text_ext_transformed, a, b, shown, separation, wrap, xscale,
                     yscale, angle);
}

void RectangleOutline(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, double width)
{
    // The order has to match the script's parameters, since CallRow passes the values by position.
    Value args[] = {Value(x1), Value(y1), Value(x2), Value(y2), Value(width)};
    CallRow(self, other, SCRIPT_DRAW_RECTANGLE_OUTLINE, args, 5);
}

void DrawSprite(CInstance* self, double sprite, double frame, double x, double y)
{
    GR_Draw_Sprite(self, SpriteIndex(sprite), F(frame), F(x), F(y));
}

void DrawSpriteExt(CInstance* self, double sprite, double frame, double x, double y, double xs, double ys, double angle,
                   double colour, double alpha)
{
    // Blend colour and alpha are arguments here, not taken from SetColour and SetAlpha. The masked
    // colour has at most 24 bits, so the cast to a signed number cannot turn it negative.
    GR_Draw_SpriteExt(self, SpriteIndex(sprite), F(frame), F(x), F(y), F(xs), F(ys), F(angle),
                      static_cast<int32_t>(Colour(colour)), F(alpha));
}

}  // namespace game::editor
