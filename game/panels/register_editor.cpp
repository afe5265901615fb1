// The register editor: the Draw GUI window of an extended register panel
// whose `editor_open` is set. The player types a decimal value (Enter sets
// it), or resets, inverts, increments, decrements or negates the register,
// or switches between its signed and unsigned view. Every action ends with
// update_register_data, so `value` and `data` always agree.
#include <string>

#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"
#include "runner/core/array/array_access.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_operators.h"
#include "runner/script/builtin_variables.h"

namespace game {

using namespace panel;

namespace {

constexpr double kTop = 886, kBottom = 2420;
constexpr double kKeyBackspace = 8, kKeyEnter = 13;
constexpr int32_t kMaxDigits = 10;

struct Box {
    double x1, y1, x2, y2;
};

// A button: where a press counts (10 units right of the face's left edge),
// the face, the label and where it stands; all relative to the window's left.
struct Button {
    Box hover;
    Box face;
    int32_t label;  // of the panel's texts
    double labelX, labelY;
};

enum ButtonIndex { BUTTON_RESET, BUTTON_INVERT, BUTTON_INC, BUTTON_DEC, BUTTON_TWOS, BUTTON_COUNT };

constexpr Button kButtons[BUTTON_COUNT] = {
    {{96, 1424, 486, 1524}, {86, 1424, 486, 1524}, str_extended_register::Reset, 88, 1430},
    {{96, 1574, 486, 1674}, {86, 1574, 486, 1674}, str_extended_register::Invert, 88, 1580},
    {{96, 1724, 266, 1824}, {86, 1724, 266, 1824}, str_extended_register::Inc, 88, 1730},
    {{316, 1724, 486, 1824}, {306, 1724, 486, 1824}, str_extended_register::Dec, 314, 1730},
    {{96, 1874, 486, 1974}, {86, 1874, 486, 1974}, str_extended_register::Two_s_Comp, 88, 1880},
};
constexpr Box kSwitch = {530, 1424, 762, 1524};

// The panel's own constant text.
Value OwnText(int32_t text) { return editor::Text(STRINGS_EXTENDED_REGISTER, text); }

Value Call(CInstance* self, CInstance* other, const OVCVarRow& builtin, Value a, Value b = Value(), Value c = Value(),
           int32_t argc = 1)
{
    Value result;
    if (argc == 1) qwl::CallBuiltin(self, other, result.get(), builtin, a);
    if (argc == 2) qwl::CallBuiltin(self, other, result.get(), builtin, a, b);
    if (argc == 3) qwl::CallBuiltin(self, other, result.get(), builtin, a, b, c);
    return result;
}

double Length(CInstance* self, CInstance* other, const Value& text)
{
    return Number(Call(self, other, ref_string_length, text));
}

bool KeyPressed(CInstance* self, CInstance* other, double key)
{
    return Truth(Call(self, other, ref_keyboard_check_pressed, Value(key)));
}

// The text typed since it was last emptied; nothing when it cannot be read.
Value KeyboardString(CInstance* self)
{
    Value text;
    BuiltinVar_Get(self, row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, text.get());
    return RValue_Kind(text.get()) == VALUE_STRING ? text : OwnText(str_extended_register::empty);
}

void ClearKeyboardString(CInstance* self)
{
    Value empty = OwnText(str_extended_register::empty);
    BuiltinVar_Set(self, row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, empty.get());
}

// Every bit of `data` flipped (written as booleans).
void InvertBits(CInstance* self)
{
    for (int32_t i = 0; i < 32; ++i) {
        const RValue* bit = RValue_ArrayElement(const_cast<RValue*>(qwl::Member(self, row_data)), i);
        qwl::StoreMemberElement(self, row_data, i, Value(!(bit != nullptr && Truth(bit))));
    }
}

void AddToValue(CInstance* self, CInstance* other, double step)
{
    SetOwn(self, row_value, Own(self, row_value) + step);
    UpdateRegisterData(self, other, Own(self, row_value));
}

void Act(CInstance* self, CInstance* other, int32_t button)
{
    switch (button) {
    case BUTTON_RESET: UpdateRegisterData(self, other, 0); break;
    case BUTTON_INVERT:
        InvertBits(self);
        UpdateRegisterData(self, other, DataToDecimal(self, other));
        break;
    case BUTTON_INC: AddToValue(self, other, 1); break;
    case BUTTON_DEC: AddToValue(self, other, -1); break;
    case BUTTON_TWOS:
        InvertBits(self);
        UpdateRegisterData(self, other, DataToDecimal(self, other));
        AddToValue(self, other, 1);
        break;
    default: break;
    }
}

// The window, its title band and the title wrapped at 812, in the font
// current when the event starts.
void Window(CInstance* self, CInstance* other, double left, double right, const Value& title)
{
    DropShadow(self, other, left, kTop, right, kBottom);
    const double dark2 = GlobalNumber(row_intelDark2), dark3 = GlobalNumber(row_intelDark3);
    RectColour(left, kTop, right, kBottom, dark2, dark2, dark3, dark3);
    SetColour(0);
    const double band = Number(Call(self, other, ref_string_height_ext, title, Value(-1.0), Value(812.0), 3));
    Rect(left, kTop, right, kTop + band + 32);
    SetColour(GlobalNumber(row_intelDark));
    Rect(left, kTop, right, kBottom, true);
    SetColour(GlobalNumber(row_intelLight));
    Value x(left + 8), y(900.0), t(title), sep(-1.0), w(812.0), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text_ext, x, y, t, sep, w);
}

// Digits typed since the last step join the field while it holds fewer than
// ten; anything else typed is dropped with them. Backspace takes the last
// character; Enter sets the register to the field's number.
void TypedValue(CInstance* self, CInstance* other, double left)
{
    SetFont(FNT_TEXT);
    Text(self, other, left + 68, 1130, Value(*qwl::Member(self, row_editor_string)));
    const Value digits = Call(self, other, ref_string_digits, KeyboardString(self));
    if (Length(self, other, digits) > 0) {
        Value field(*qwl::Member(self, row_editor_string));
        if (Length(self, other, field) < kMaxDigits) {
            Value added(digits);
            RValue_AddAssign(field.get(), added.get());
            qwl::StoreMember(self, row_editor_string, field);
        }
        ClearKeyboardString(self);
    }
    if (KeyPressed(self, other, kKeyBackspace)) {
        Value field(*qwl::Member(self, row_editor_string));
        const double last = Length(self, other, field);
        qwl::StoreMember(self, row_editor_string,
                         Call(self, other, ref_string_delete, field, Value(last), Value(1.0), 3));
    }
    if (KeyPressed(self, other, kKeyEnter)) {
        const Value typed = Call(self, other, ref_string_digits, Value(*qwl::Member(self, row_editor_string)));
        if (Length(self, other, typed) > 0) UpdateRegisterData(self, other, Number(Call(self, other, ref_real, typed)));
    }
}

}  // namespace

void qwl_Object_extended_register_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_extended_register_Draw_64");
    if (!OwnTruth(self, row_editor_open)) return;
    double mx = 0, my = 0;
    MouseGui(self, other, &mx, &my);
    const double fx = Number(qwl::Get(ObjectTarget(OBJ_BLOCKS_FRAME), row_frame_x));
    const double left = fx - 956, right = fx - 144;
    Value title = OwnText(str_extended_register::Register_Editor),
          label = Call(self, other, ref_string, Value(*qwl::Member(self, row_component_label)));
    RValue_AddAssign(title.get(), label.get());
    Window(self, other, left, right, title);

    // The text field and its caret, which blinks with `alternator`; the caret
    // is measured in the font current here, the text drawn in the field's font.
    const double dark2 = GlobalNumber(row_intelDark2), dark3 = GlobalNumber(row_intelDark3);
    RectColour(left + 64, 1124, fx - 208, 1224, dark2, dark2, dark2, dark3);
    SetColour(kWhite);
    RectangleOutline(self, other, left + 64, 1124, fx - 208, 1224, 4);
    if (GlobalTruth(row_alternator)) {
        const double cx = left + 78 + StringWidth(self, other, Value(*qwl::Member(self, row_editor_string)));
        LineWidth(cx, 1130, cx, 1218, 4);
    }

    const double dark = GlobalNumber(row_intelDark), dark4 = GlobalNumber(row_intelDark4);
    bool hovered[BUTTON_COUNT] = {};
    for (int32_t i = 0; i < BUTTON_COUNT; ++i) {
        const Button& b = kButtons[i];
        hovered[i] = InRectangle(self, other, mx, my, left + b.hover.x1, b.hover.y1, left + b.hover.x2, b.hover.y2);
        SetColour(hovered[i] ? dark : dark4);
        Rect(left + b.face.x1, b.face.y1, left + b.face.x2, b.face.y2);
    }
    const bool onSwitch =
        InRectangle(self, other, mx, my, left + kSwitch.x1, kSwitch.y1, left + kSwitch.x2, kSwitch.y2);
    const bool isSigned = OwnTruth(self, row_signed);
    const double k = isSigned ? 170 : 0;
    SetColour(onSwitch ? dark : dark4);
    RoundRectExt(left + 530, 1424, left + 762, 1524, 90, 90, false);
    SetColour(onSwitch ? dark : dark3);
    RoundRectExt(left + 530 + k, 1424, left + 592 + k, 1524, 30, 30, false);

    SetColour(kWhite);
    Text(self, other, left + 530, 1365,
         OwnText(isSigned ? str_extended_register::Signed : str_extended_register::Unsigned));
    RoundRectExt(left + 530 + k, 1424, left + 592 + k, 1524, 30, 30, true);
    for (const Button& b : kButtons) {
        Rect(left + b.face.x1, b.face.y1, left + b.face.x2, b.face.y2, true);
        Text(self, other, left + b.labelX, b.labelY, OwnText(b.label));
    }

    Value leftButton(1.0), pressed;
    qwl::CallBuiltin(self, other, pressed.get(), ref_mouse_check_button_pressed, leftButton);
    if (Truth(pressed)) {
        for (int32_t i = 0; i < BUTTON_COUNT; ++i)
            if (hovered[i]) Act(self, other, i);
        if (onSwitch) {
            SetOwnBool(self, row_signed, !OwnTruth(self, row_signed));
            UpdateRegisterData(self, other, Own(self, row_value));
        }
    }
    TypedValue(self, other, left);
}

}  // namespace game
