// A placed block's Draw GUI event: the clicks on it and the immediate-value
// editor. The code pane draws the block itself and puts its x and y on its
// cell. A press or release on an immediate on the shown page opens its
// editor with an empty entry; a press on a macro block lays the macro out.
// While the editor is shown it draws its panel under the block, takes the
// digits typed (Enter closes it; a minus sign flips the sign), keeps the
// number within the immediate's width and writes it back as the block's
// value, its little-endian bytes and its subtitle.
#include <algorithm>

#include "game/editor/block_editors.h"
#include "game/editor/editor_draw.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "runner/script/builtin_variables.h"

namespace game {

namespace {

using editor::BlockBox;
using editor::Value;

constexpr double kWhite = 0xFFFFFF;
constexpr double kDark = 0x404040;
constexpr double kAnyKey = 1;
constexpr double kEnterKey = 13;

void Put(CInstance* self, const OVCVarRow& row, const Value& value) { qwl::StoreMember(self, row, value); }
Value Own(CInstance* self, const OVCVarRow& row) { return Value(*qwl::Member(self, row)); }
Value BlockText(int32_t index) { return editor::Text(STRINGS_BLOCK, index); }

Value Builtin(CInstance* self, const OVCVarRow& row)
{
    Value value;
    BuiltinVar_Get(self, row.id, ARRAY_INDEX_NO_INDEX, value.get());
    return value;
}
void SetTyped(CInstance* self, Value text)
{
    BuiltinVar_Set(self, row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, text.get());
}

// The entry's rules for one immediate width.
struct Width {
    double limit, low, high, digits;
    int32_t formatter;  // the script row of format_hex_Nbytes
};
Width WidthOf(double size)
{
    if (size == 4) return {10, -2147483647.0, 4294967295.0, 8, SCRIPT_FORMAT_HEX_4BYTES};
    if (size == 2) return {5, -32767, 65535, 4, SCRIPT_FORMAT_HEX_2BYTES};
    return {3, -127, 255, 2, SCRIPT_FORMAT_HEX_1BYTE};
}

// real(text), or nothing when the text holds no number (its error is dropped).
bool ReadNumber(CInstance* self, CInstance* other, const Value& text, double* number)
{
    try {
        Value argument(text), read;
        qwl::CallBuiltin(self, other, read.get(), ref_real, argument);
        *number = editor::Number(read);
        return true;
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        return false;
    }
}

// One key press into the editor: the typed text keeps its digits (a digit
// past the limit takes the last one's place), the number takes them with
// the sign it had, a minus sign flips it, and the bytes follow the number.
void TakeEntry(CInstance* self, CInstance* other)
{
    const Width width = WidthOf(editor::Number(Own(self, row_immediate_size)));
    Value typed = Builtin(self, row_keyboard_string), digits;
    qwl::CallBuiltin(self, other, digits.get(), ref_string_digits, typed);
    SetTyped(self, digits);
    Value length;
    qwl::CallBuiltin(self, other, length.get(), ref_string_length, digits);
    if (editor::Number(length) > width.limit) {
        Value position(width.limit), one(1.0), kept;
        qwl::CallBuiltin(self, other, kept.get(), ref_string_delete, digits, position, one);
        digits = kept;
        SetTyped(self, digits);
    }
    double number = editor::Number(Own(self, row_decimal_data));
    const bool negative = number < 0;
    ReadNumber(self, other, digits, &number);
    if (negative) number = -number;
    const Value last = Builtin(self, row_keyboard_lastchar);
    if (editor::SameText(last, STRINGS_BLOCK, str_block::minus)) number = -number;
    number = std::clamp(number, width.low, width.high);
    Put(self, row_decimal_data, Value(number));

    Value hexArgs[] = {Value(number), Value(width.digits)};
    Value hex = editor::CallRow(self, other, SCRIPT_DEC_TO_HEX, hexArgs, 2);
    Put(self, row_opcode, editor::CallRow(self, other, width.formatter, &hex, 1));
}

void DrawEditor(CInstance* self, CInstance* other, const BlockBox& b)
{
    editor::SetAlpha(1);
    editor::EditorPanel(self, other, b);
    editor::SetFont(FNT_TITLES);
    editor::SetColour(kDark);
    editor::DrawText(self, other, b.x, b.y + b.h + 40, BlockText(str_block::Immediate_Value));
    editor::Rectangle(b.x + 32, b.y + b.h + 116, b.x + 600, b.y + b.h + 178, false);
    editor::Rectangle(b.x + 32, b.y + b.h + 206, b.x + 680, b.y + b.h + 348, false);
    editor::SetColour(kWhite);
    editor::Rectangle(b.x + 32, b.y + b.h + 116, b.x + 600, b.y + b.h + 178, true);
    editor::Rectangle(b.x + 32, b.y + b.h + 206, b.x + 680, b.y + b.h + 348, true);
    editor::SetFont(FNT_TEXT);
    editor::ImmEditor_ValueBox(self, other, b);

    const Value shown = editor::String(self, other, Own(self, row_decimal_data));
    editor::TextTransformed(self, other, b.x + 36, b.y + b.h + 210, shown, 2);
    if (editor::Truth(qwl::Global(row_alternator))) {
        const double cx = b.x + 66 + 2 * editor::StringWidth(self, other, shown);
        editor::Line(self, other, cx, b.y + b.h + 210, cx, b.y + b.h + 344);
    }
}

void Editor(CInstance* self, CInstance* other, const BlockBox& b, double mx, double my, bool pressed)
{
    DrawEditor(self, other, b);
    if (editor::KeyPressed(self, other, kEnterKey))
        Put(self, row_show_imm_editor, Value(false));
    else if (editor::KeyPressed(self, other, kAnyKey))
        TakeEntry(self, other);

    const Value number = Own(self, row_decimal_data);
    Put(self, row_value, number);
    Put(self, row_subtitle, editor::String(self, other, number));

    const bool overButton = editor::ImmEditor_Chooser(self, other, b, mx, my, pressed);
    if (pressed && !editor::InRectangle(self, other, mx, my, b.x, b.y + b.h + 32, b.x + 800, b.y + 632) &&
        !overButton && !editor::InRectangle(self, other, mx, my, b.x, b.y + 550, b.x + 600, b.y + 1332))
        Put(self, row_show_imm_editor, Value(false));
}

}  // namespace

void qwl_Object_block_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_block_Draw_64");
    double mx = 0, my = 0;
    editor::MouseGui(self, other, &mx, &my);
    const bool pressed = editor::MousePressed(self, other, 1);
    const BlockBox b = editor::BoxOf(self);
    if (editor::Truth(Own(self, row_show_imm_editor))) Editor(self, other, b, mx, my, pressed);

    Value released, button(1.0);
    qwl::CallBuiltin(self, other, released.get(), ref_mouse_check_button_released, button);
    if (!pressed && !editor::Truth(released)) return;
    if (editor::GlobalNumber(row_rightpane) != 0) return;
    if (!editor::InRectangle(self, other, mx, my, b.x, b.y, b.x + b.w, b.y + b.h)) return;
    if (!editor::OnShownPage(editor::Number(Own(self, row_ram_position)))) return;
    const Value name = Own(self, row_instruction_name);
    if (editor::SameText(name, STRINGS_BLOCK, str_block::imm)) {
        Put(self, row_show_imm_editor, Value(true));
        SetTyped(self, BlockText(str_block::empty));
    } else if (editor::SameText(name, STRINGS_BLOCK, str_block::MAC) && pressed) {
        // The macro's blocks replace this one: nothing of it is read after.
        Value block = qwl::Target(self);
        editor::CallRow(self, other, SCRIPT_EXPAND_MACRO, &block, 1);
    }
}

}  // namespace game
