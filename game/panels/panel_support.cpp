/*
 * Wraps the runner's variables, drawing calls, built-ins and script-table routines in functions
 * that mostly take plain doubles, and holds the handle logic that moves and resizes a panel.
 * Numbers come out through Number and go in wrapped as Value. The handles share three flags kept
 * on the instance: HandleStripsAndPresses sets them on a press, ResizeByGrips and FollowTheMove
 * act on them, and ReleaseGrips clears them. Called in that order with one Mouse, they let a press
 * take effect in the same step and a release come last.
 */
#include "game/panels/panel_support.h"

#include "game/editor/editor_draw.h"
#include "game/names/link_rows.h"
#include "game/names/script_rows.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/shape/shapes.h"
#include "runner/draw/text/text_state.h"
#include "runner/events/event_functions.h"
#include "runner/gfx/draw_state.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/calls.h"

namespace game::panel {

using editor::F;

double Number(const RValue* value) { return RValue_AsReal(value); }
bool Truth(const RValue* value) { return RValue_ToBool(value); }

double Own(CInstance* self, const OVCVarRow& row) { return Number(qwl::Member(self, row)); }
bool OwnTruth(CInstance* self, const OVCVarRow& row) { return Truth(qwl::Member(self, row)); }
void SetOwn(CInstance* self, const OVCVarRow& row, double value) { qwl::StoreMember(self, row, Value(value)); }
void SetOwnBool(CInstance* self, const OVCVarRow& row, bool value) { qwl::StoreMember(self, row, Value(value)); }

double BuiltinNumber(CInstance* self, const OVCVarRow& row)
{
    Value value;
    // Built-in variables go by the row's id and not through qwl::Member; ARRAY_INDEX_NO_INDEX
    // stands for the plain variable, not an array element.
    BuiltinVar_Get(self, row.id, ARRAY_INDEX_NO_INDEX, value.get());
    return Number(value);
}

void SetBuiltinNumber(CInstance* self, const OVCVarRow& row, double value)
{
    Value stored(value);
    BuiltinVar_Set(self, row.id, ARRAY_INDEX_NO_INDEX, stored.get());
}

double GlobalNumber(const OVCVarRow& row) { return Number(qwl::Global(row)); }
bool GlobalTruth(const OVCVarRow& row) { return Truth(qwl::Global(row)); }

// The corners must come in order, x1 <= x2 and y1 <= y2: with x1 = 10 and x2 = 0 no point passes.
// A NaN in any of the six numbers makes a comparison fail, so the answer is false.
bool InRectangle(double px, double py, double x1, double y1, double x2, double y2)
{
    // Point and edges are narrowed alike, so values that differ only beyond float precision meet
    // on the edge, as 16777217 and 16777216 do.
    const auto fx = static_cast<float>(px), fy = static_cast<float>(py);
    return fx >= static_cast<float>(x1) && fx <= static_cast<float>(x2) && fy >= static_cast<float>(y1) &&
           fy <= static_cast<float>(y2);
}

// Position and button edges are read once, so that the tests and handles of one draw all work from
// the same values.
Mouse ReadMouse(CInstance* self, CInstance* other)
{
    Mouse mouse;
    mouse.x = BuiltinNumber(self, row_mouse_x);
    mouse.y = BuiltinNumber(self, row_mouse_y);
    Value left(1.0), pressed, released;
    qwl::CallBuiltin(self, other, pressed.get(), ref_mouse_check_button_pressed, left);
    qwl::CallBuiltin(self, other, released.get(), ref_mouse_check_button_released, left);
    mouse.pressed = Truth(pressed);
    mouse.released = Truth(released);
    return mouse;
}

namespace {

// Drops the fraction and keeps the low 24 bits, the three colour channels. Going through int64
// gives a negative number a defined result: -1 becomes 0xFFFFFF, and 0x1000000 becomes 0.
uint32_t C(double colour) { return static_cast<uint32_t>(Real_TruncateToInt64(colour)) & 0xFFFFFFu; }

}  // namespace

void SetColour(double colour) { GR_Draw_SetColour(C(colour)); }
// The alpha stays in force for later drawing, so callers put it back to 1. A value of 1.5 becomes
// 1, and NaN becomes 0, because fmax in Clamp then returns the lower limit.
void SetAlpha(double alpha) { GR_Draw_SetAlpha(F(Clamp(alpha, 0.0, 1.0))); }
void SetFont(int32_t font) { GR_Text_SetFont(font); }
void SetHalign(int32_t align) { GR_Text_SetHalign(align); }
void SetValign(int32_t align) { GR_Text_SetValign(align); }

void Rect(double x1, double y1, double x2, double y2, bool outline)
{
    GR_Draw_Rectangle(F(x1), F(y1), F(x2), F(y2), outline);
}

void RectColour(double x1, double y1, double x2, double y2, double c1, double c2, double c3, double c4)
{
    GR_Draw_RectangleColour(F(x1), F(y1), F(x2), F(y2), C(c1), C(c2), C(c3), C(c4), false);
}

void Triangle(double x1, double y1, double x2, double y2, double x3, double y3)
{
    GR_Draw_Triangle(F(x1), F(y1), F(x2), F(y2), F(x3), F(y3), false);
}

void Line(double x1, double y1, double x2, double y2) { GR_Draw_Line(F(x1), F(y1), F(x2), F(y2)); }

void LineWidth(double x1, double y1, double x2, double y2, double width)
{
    GR_Draw_LineWidth(F(x1), F(y1), F(x2), F(y2), F(width));
}

void CircleColour(double x, double y, double radius, double centre, double rim)
{
    GR_Draw_CircleColour(F(x), F(y), F(radius), C(centre), C(rim), false);
}

void RoundRectExt(double x1, double y1, double x2, double y2, double rx, double ry, bool outline)
{
    GR_Draw_RoundRect(F(x1), F(y1), F(x2), F(y2), F(rx), F(ry), outline);
}

void RoundRectColourExt(double x1, double y1, double x2, double y2, double rx, double ry, double c1, double c2)
{
    GR_Draw_RoundRectColour(F(x1), F(y1), F(x2), F(y2), F(rx), F(ry), C(c1), C(c2), false);
}

// draw_text takes font, colour, alpha and alignment from the draw state, so these must be set
// beforehand.
void Text(CInstance* self, CInstance* other, double x, double y, const Value& text)
{
    Value a(x), b(y), t(text), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text, a, b, t);
}

void TextTransformed(CInstance* self, CInstance* other, double x, double y, const Value& text, double xs, double ys,
                     double angle)
{
    Value a(x), b(y), t(text), sx(xs), sy(ys), turn(angle), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text_transformed, a, b, t, sx, sy, turn);
}

void SpriteExt(CInstance* self, CInstance*, double sprite, double frame, double x, double y, double xs, double ys,
               double angle, double colour, double alpha)
{
    editor::DrawSpriteExt(self, sprite, frame, x, y, xs, ys, angle, colour, alpha);
}

Value CallByName(CInstance* self, CInstance* other, const char* name, std::initializer_list<Value> args)
{
    Value result;
    int32_t index = -1;
    if (!Builtin_Find(name, &index)) return result;
    // The call gets pointers into these fixed slots, and pointers past argc stay null. Eight is
    // the limit: a ninth argument and those after it are dropped without an error.
    Value values[8];
    RValue* pointers[8] = {};
    int32_t argc = 0;
    for (const Value& arg : args) {
        if (argc == 8) break;
        values[argc] = arg;
        pointers[argc] = values[argc].get();
        ++argc;
    }
    Builtin_Call(self, other, result.get(), argc, index, pointers);
    return result;
}

void ErrorToDebugOutput(CInstance* self, CInstance* other, OVQWLException& exception)
{
    qwl::Caught caught(exception);
    Value error(caught.Get()), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_show_debug_message, error);
}

// Settles the plainly empty entries first and asks the runner only about the rest, so callers can
// test an entry before reading members from the block it names.
bool BlockPresent(CInstance* self, CInstance* other, const Value& entry)
{
    const uint32_t kind = RValue_Kind(entry.get());
    if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET) return false;
    if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL) {
        // The tolerance makes a number within g_MathEpsilon of 0 empty as well; other numbers go
        // on to instance_exists.
        if (std::fabs(Number(entry)) <= g_MathEpsilon) return false;
    }
    Value target(entry), exists;
    qwl::CallBuiltin(self, other, exists.get(), ref_instance_exists, target);
    return Truth(exists);
}

void PlaySound(CInstance* self, CInstance* other, double sound, double priority, const Value& loop, double gain)
{
    Value a(sound), b(priority), c(loop), d(gain), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_audio_play_sound, a, b, c, d);
}

// The text is measured in the font in force, so SetFont has to come first; the same holds for
// StringWidth.
double StringHeight(CInstance* self, CInstance* other, const Value& text)
{
    Value t(text), height;
    qwl::CallBuiltin(self, other, height.get(), ref_string_height, t);
    return Number(height);
}

double StringWidth(CInstance* self, CInstance* other, const Value& text)
{
    Value t(text), width;
    qwl::CallBuiltin(self, other, width.get(), ref_string_width, t);
    return Number(width);
}

namespace {

// Wraps each argument in a Value and hands the routine pointers to them. Both arrays have one
// entry to spare, because GoldPins and DataToDecimal pass no arguments and C++ has no arrays of
// length zero. Argument i therefore sits at values[i + 1]: the four of DropShadow are values[1] to
// values[4], with argc 4.
template <typename... Args>
Value CallRow(CInstance* self, CInstance* other, int32_t row, Args... args)
{
    Value values[] = {Value(), Value(args)...};
    RValue* pointers[sizeof...(Args) + 1] = {};
    for (size_t i = 0; i < sizeof...(Args); ++i) pointers[i] = values[i + 1].get();
    Value result;
    ScriptRow_Routine(row)(self, other, result.get(), static_cast<int32_t>(sizeof...(Args)), pointers);
    return result;
}

}  // namespace

void DropShadow(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    CallRow(self, other, SCRIPT_DROP_SHADOW, x1, y1, x2, y2);
}

void GoldPins(CInstance* self, CInstance* other) { CallRow(self, other, SCRIPT_GOLD_PINS); }

void RectangleOutline(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, double width)
{
    CallRow(self, other, SCRIPT_DRAW_RECTANGLE_OUTLINE, x1, y1, x2, y2, width);
}

void HighlightComponent(CInstance* self, CInstance* other, const Value& target)
{
    // Passes the caller's own Value, where CallRow would make a new one; the cast is needed
    // because routines take pointers to non-const RValue.
    RValue* pointers[] = {const_cast<RValue*>(target.get())};
    Value result;
    ScriptRow_Routine(SCRIPT_HIGHLIGHT_COMPONENT)(self, other, result.get(), 1, pointers);
}

void UpdateRegisterData(CInstance* self, CInstance* other, double n)
{
    CallRow(self, other, SCRIPT_UPDATE_REGISTER_DATA, n);
}

double DataToDecimal(CInstance* self, CInstance* other) { return Number(CallRow(self, other, SCRIPT_DATA_TO_DECIMAL)); }

void Inherited(CInstance* self, CInstance* other) { Event_PerformInherited(self, other); }

void TakeTheMove(CInstance* self, CInstance* other)
{
    SetOwnBool(self, row_moving, true);
    // Kept from before the loop, which works on runner and outer; self stays the panel that was
    // pressed.
    const double ownId = BuiltinNumber(self, row_id);
    CInstance* runner = self;
    CInstance* outer = other;
    qwl::WithLoop with(runner, outer, *ObjectTarget(OBJ_COMPONENT).get());
    // Runs is asked before the do-while, whose body would otherwise execute once even with no
    // instance to visit.
    if (with.Runs()) do {
            if (BuiltinNumber(runner, row_id) != ownId) SetOwnBool(runner, row_moving, false);
        } while (with.Next());
}

// All three flags go together because one press can set more than one of them, as in the lower
// right corner, where the two strips overlap.
void ReleaseGrips(CInstance* self)
{
    SetOwnBool(self, row_scaling_height, false);
    SetOwnBool(self, row_scaling_width, false);
    SetOwnBool(self, row_moving, false);
}

void ResizeByGrips(CInstance* self, const Mouse& mouse, double x, double y, double maxWidth, double maxHeight)
{
    // The size is the distance from the panel's corner to the pointer: with x = 100 and the
    // pointer at 405 the width is 305, which the snap below makes 304.
    if (OwnTruth(self, row_scaling_width)) SetOwn(self, row_width, Clamp(mouse.x - x, 128, maxWidth));
    if (OwnTruth(self, row_scaling_height)) SetOwn(self, row_height, Clamp(mouse.y - y, 128, maxHeight));
    // Runs with no grip held too, so a size set elsewhere is also brought to the grid. 128 is a
    // multiple of 16, so snapping cannot take a size clamped to that minimum below it.
    SetOwn(self, row_width, Snap16(Own(self, row_width)));
    SetOwn(self, row_height, Snap16(Own(self, row_height)));
}

void FollowTheMove(CInstance* self, const Mouse& mouse, double x, double y)
{
    if (OwnTruth(self, row_moving)) {
        SetColour(kWhite);
        Line(x, y, mouse.x, mouse.y);
        // Snapping goes towards zero: a pointer at 437 gives 432, one at -20 gives -16. The
        // parameters x and y keep the old corner, so what the caller draws with them moves only on
        // the next draw.
        SetBuiltinNumber(self, row_x, Snap16(mouse.x));
        SetBuiltinNumber(self, row_y, Snap16(mouse.y));
    }
    // Stands outside the test so that a release also ends a resize, and after the placing so that
    // the step of the release still moves the panel.
    if (mouse.released) ReleaseGrips(self);
}

void HandleStripsAndPresses(CInstance* self, CInstance* other, const Mouse& mouse, double x, double y, double w,
                            double h, bool active)
{
    // An inactive panel returns with the alpha as the caller set it; only the full path puts it
    // back to 1.
    if (!active) return;
    Rect(x + w, y, x + w - 32, y + h);
    Rect(x, y + h, x + w, y + h - 32);
    if (mouse.pressed) {
        // This strip and the bottom one share the 32 by 32 lower right corner, where a single
        // press takes both grips and resizes both ways.
        if (InRectangle(self, other, mouse.x, mouse.y, x + w - 32, y, x + w, y + h))
            SetOwnBool(self, row_scaling_width, true);
        if (InRectangle(self, other, mouse.x, mouse.y, x, y + h - 32, x + w, y + h))
            SetOwnBool(self, row_scaling_height, true);
        if (InTriangle(self, other, mouse.x, mouse.y, x, y, x + 64, y, x, y + 64)) TakeTheMove(self, other);
    }
    SetAlpha(1);
}

}  // namespace game::panel
