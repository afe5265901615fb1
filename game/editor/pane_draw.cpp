/*
 * Gives the code pane's sections calls that take and return plain doubles and bools, so that
 * callers need not handle the runtime's values themselves. Numbers bound for a built-in are
 * wrapped in Value first, and the answers of the input tests come back through editor::Truth.
 * Circles and the font skip the built-ins and go straight to the GR_ functions. No state is kept
 * here between calls.
 */
#include "game/editor/pane_draw.h"

#include "game/names/link_rows.h"
#include "game/names/script_rows.h"
#include "runner/draw/shape/shapes.h"
#include "runner/draw/text/text_state.h"

namespace game::pane {

namespace {

// Booleans count as numbers, so IsBlock and IsNone compare them by their numeric value as well.
bool IsNumber(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

bool Check(CInstance* self, CInstance* other, const OVCVarRow& row, double argument)
{
    Value a(argument), answer;
    qwl::CallBuiltin(self, other, answer.get(), row, a);
    return editor::Truth(answer);
}

}  // namespace

double Own(CInstance* self, const OVCVarRow& row) { return RValue_AsReal(qwl::Member(self, row)); }

bool GlobalTruth(const OVCVarRow& row) { return editor::Truth(qwl::Global(row)); }
double Field(const Value& target, const OVCVarRow& row) { return editor::Number(qwl::Get(target, row)); }

// The kind is tested first, so a reference or struct is never compared with the number and always
// counts as something held.
bool IsNone(const Value& value)
{
    return IsNumber(RValue_Kind(value.get())) && RValue_AsReal(value.get()) == editor::kNoInstance;
}

// A number must be above 0, so both 0 and -4 read as empty. References and objects pass without a
// look at what they point to, and other kinds, such as strings or undefined, are no block.
bool IsBlock(const RValue* entry)
{
    const uint32_t kind = RValue_Kind(entry);
    if (IsNumber(kind)) return RValue_AsReal(entry) > 0;
    return kind == VALUE_REF || kind == VALUE_OBJECT;
}

void SetFont(int32_t font) { GR_Text_SetFont(font); }

void TextTransformed(CInstance* self, CInstance* other, double x, double y, const Value& text, double xs, double ys,
                     double angle)
{
    Value a(x), b(y), t(text), sx(xs), sy(ys), turn(angle), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text_transformed, a, b, t, sx, sy, turn);
}

void Sprite(CInstance* self, CInstance*, double sprite, double frame, double x, double y)
{
    editor::DrawSprite(self, sprite, frame, x, y);
}

void SpriteExt(CInstance* self, CInstance*, double sprite, double frame, double x, double y, double xs, double ys,
               double angle, double colour, double alpha)
{
    editor::DrawSpriteExt(self, sprite, frame, x, y, xs, ys, angle, colour, alpha);
}

void CircleShape(double x, double y, double radius, bool outline)
{
    GR_Draw_Circle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(radius), outline);
}

bool InCircle(CInstance* self, CInstance* other, double px, double py, double cx, double cy, double radius)
{
    Value a(px), b(py), c(cx), d(cy), r(radius), inside;
    qwl::CallBuiltin(self, other, inside.get(), ref_point_in_circle, a, b, c, d, r);
    return editor::Truth(inside);
}

bool MouseReleased(CInstance* self, CInstance* other, double button)
{
    return Check(self, other, ref_mouse_check_button_released, button);
}

bool WheelUp(CInstance* self, CInstance* other)
{
    Value answer;
    qwl::CallBuiltin(self, other, answer.get(), ref_mouse_wheel_up);
    return editor::Truth(answer);
}

bool WheelDown(CInstance* self, CInstance* other)
{
    Value answer;
    qwl::CallBuiltin(self, other, answer.get(), ref_mouse_wheel_down);
    return editor::Truth(answer);
}

// The far edges are measured from the corner: x = 100, s = 200 and n = 8 fill from 108 to 292.
void InsetFill(double x, double y, double s, double n) { editor::Rectangle(x + n, y + n, x + s - n, y + s - n, false); }

void InsetOutline(CInstance* self, CInstance* other, double x, double y, double s, double n, double width)
{
    editor::RectangleOutline(self, other, x + n, y + n, x + s - n, y + s - n, width);
}

int32_t Characters(const Value& text)
{
    if (RValue_Kind(text.get()) != VALUE_STRING) return 0;
    int32_t count = 0;
    // Counts UTF-8 characters rather than bytes by skipping continuation bytes, whose top two bits
    // are 10. For the bytes C3 A9 (one accented letter), C3 is counted and A9 is not, which gives
    // 1.
    for (const char* c = RValue_GetStringOrEmpty(text.get()); *c != '\0'; ++c)
        if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace game::pane
