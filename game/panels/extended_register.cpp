// The extended register panel `extended_register` (EAX to ESI and EIP): the
// 32 bits as clickable cells, the value in decimal and as little-endian
// bytes, the names of the register's parts and the register editor's button.
#include <string>

#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "game/panels/panel_support.h"
#include "runner/script/builtin_variables.h"

namespace game {

using namespace panel;

namespace {

// The register is held twice, as 32 cells in `data` and as a number in `value`. A click on a cell
// flips it in the array, turns the array back into a number and hands that to UpdateRegisterData;
// the decimal and byte texts are then made from `value` further down in the same Draw. The side
// bars are painted before the inherited Draw and everything else after it, so that the cells,
// labels and button lie on top. The button and presses elsewhere only switch the `editor_open`
// flag.
constexpr double kGreen = 65280;

// `counted` picks the form of the call: string_copy takes a count, string_char_at does not, and
// `count` is then ignored. Positions start at 1, so index 2 skips the first character.
Value TitlePart(CInstance* self, CInstance* other, const OVCVarRow& builtin, double index, double count, bool counted)
{
    Value title(*qwl::Member(self, row_title)), at(index), n(count), part;
    if (counted)
        qwl::CallBuiltin(self, other, part.get(), builtin, title, at, n);
    else
        qwl::CallBuiltin(self, other, part.get(), builtin, title, at);
    return part;
}

// `argc` does not follow from the arguments: a caller that gives `b` must also pass 2, or the
// routine is told of one argument only.
Value Script(CInstance* self, CInstance* other, int32_t row, Value a, Value b = Value(), int32_t argc = 1)
{
    RValue* pointers[] = {a.get(), b.get()};
    Value result;
    ScriptRow_Routine(row)(self, other, result.get(), argc, pointers);
    return result;
}

std::string TextOf(const Value& value) { return RValue_GetStringOrEmpty(value.get()); }

// The panel's own constant text.
Value OwnText(int32_t text) { return editor::Text(STRINGS_EXTENDED_REGISTER, text); }

// A part's name: the register's letter and the constant's text.
Value Joined(const Value& letter, int32_t part) { return Value((TextOf(letter) + TextOf(OwnText(part))).c_str()); }

}  // namespace

void qwl_Object_extended_register_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_extended_register_Create_0");
    Value size(32.0), data;
    qwl::CallBuiltin(self, other, data.get(), ref_array_create, size);
    qwl::StoreMember(self, row_data, data);
    SetOwnBool(self, row_editor_open, false);
    qwl::StoreMember(self, row_editor_string, OwnText(str_extended_register::empty));
    SetOwnBool(self, row_signed, true);
    UpdateRegisterData(self, other, Own(self, row_value));
    // For the title "EAX" this keeps "AX", and for "ESI" it keeps "SI".
    qwl::StoreMember(self, row_non_main4_shortname, TitlePart(self, other, ref_string_copy, 2, 2, true));
    Inherited(self, other);
    // The second character alone, "A" for "EAX"; Draw uses it only for titles that end in the
    // suffix it tests for.
    qwl::StoreMember(self, row_letter, TitlePart(self, other, ref_string_char_at, 2, 0, false));
}

void qwl_Object_extended_register_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_extended_register_Draw_0");
    double x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
    double w = Own(self, row_width), h = Own(self, row_height);
    // Painted before the inherited Draw, so that only the ends beyond the body, w / 12 on each
    // side, stay in view.
    SetColour(GlobalNumber(row_intelDark4));
    Rect(x - w / 12, y + h / 3 - h / 8, x + w + w / 12, y + h / 3 + h / 8);
    Rect(x - w / 12, y + 2 * (h / 3) - h / 8, x + w + w / 12, y + 2 * (h / 3) + h / 8);
    Inherited(self, other);
    // The inherited Draw may have moved or resized the panel.
    x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
    w = Own(self, row_width), h = Own(self, row_height);
    SetAlpha(1);

    const Mouse mouse = ReadMouse(self, other);
    const bool overCode = GlobalTruth(row_mouse_over_codepane);
    for (int32_t i = 0; i < 32; ++i) {
        // An index the array does not have gives null, and the cell is then drawn black like a bit
        // that is off.
        const RValue* bit = RValue_ArrayElement(const_cast<RValue*>(qwl::Member(self, row_data)), i);
        SetColour(bit != nullptr && Truth(bit) ? kGreen : 0);
        // Two rows of 16, with a fifth of a cell between neighbours. At w = 320 a cell is 10 wide
        // and the step is 12, so the first starts at x + 20 and the sixteenth at x + 200.
        const double cx = x + w / 16 + (w / 32) * (1.2 * (i % 16));
        const double cy = y + 0.75 * h + (h / 12) * (i / 16);
        Rect(cx, cy, cx + w / 32, cy + h / 16);
        if (mouse.pressed && !overCode &&
            InRectangle(self, other, mouse.x, mouse.y, cx, cy, cx + w / 32, cy + h / 16)) {
            const RValue* current = RValue_ArrayElement(const_cast<RValue*>(qwl::Member(self, row_data)), i);
            // The flipped bit must be stored before DataToDecimal runs below, since that works
            // from the panel's own array. The cell itself changes colour at the next Draw.
            qwl::StoreMemberElement(self, row_data, i, Value(!(current != nullptr && Truth(current))));
            PlaySound(self, other, kClickSound, 0.8, Value(false), GlobalNumber(row_vol));
            UpdateRegisterData(self, other, DataToDecimal(self, other));
        }
    }

    SetAlpha(0.5);
    SetColour(kWhite);
    // Sixteen columns of 1.2 cells make 19.2, so this line spans the whole grid. The two lower
    // lines leave a small gap just before 8 * 1.2 = 9.6, between the eighth and the ninth column.
    LineWidth(x + w / 16, y + 0.735 * h, x + w / 16 + (w / 32) * 19.2, y + 0.735 * h, 4);
    LineWidth(x + w / 16, y + 0.9 * h, x + w / 16 + (w / 32) * 9.36, y + 0.9 * h, 4);
    LineWidth(x + w / 16 + (w / 32) * 9.54, y + 0.9 * h, x + w / 16 + (w / 32) * 19.2, y + 0.9 * h, 4);
    if (w > 350 && h > 350) Text(self, other, x + w / 16, y + 0.6 * h, OwnText(str_extended_register::Data));

    SetHalign(1);
    SetFont(FNT_REGISTER_PARTS);
    // In units of w / 32 the last cell of a row ends at 2 + 15 * 1.2 + 1 = 21, so a label at 21.6
    // stands just to the right of the grid.
    const double k = 18 * 1.2;
    Value title(*qwl::Member(self, row_title)), suffix = OwnText(str_extended_register::X), endsWithX;
    qwl::CallBuiltin(self, other, endsWithX.get(), ref_string_ends_with, title, suffix);
    // A title with this ending gets three labels built on its letter; other titles get just the
    // two characters that Create kept.
    if (Truth(endsWithX)) {
        const Value letter(*qwl::Member(self, row_letter));
        Text(self, other, x + w / 16 + w / 8, y + 0.9 * h, Joined(letter, str_extended_register::H));
        Text(self, other, x + w / 16 + 0.45 * w, y + 0.9 * h, Joined(letter, str_extended_register::L));
        SetHalign(0);
        Text(self, other, x + (w / 32) * k, y + 0.84 * h, Joined(letter, str_extended_register::X));
    } else {
        SetHalign(0);
        Text(self, other, x + (w / 32) * k, y + 0.84 * h, Value(*qwl::Member(self, row_non_main4_shortname)));
    }

    SetFont(FNT_TEXT);
    // Read after the cell loop, so that an update made by a click above has already run.
    Value value(*qwl::Member(self, row_value)), decimal;
    qwl::CallBuiltin(self, other, decimal.get(), ref_string, value);
    TextTransformed(self, other, x + w / 16, y + h / 5, decimal, w / 400, h / 400, 0);
    const Value hex = Script(self, other, SCRIPT_DEC_TO_HEX, value, Value(8.0), 2);
    const Value bytes = Script(self, other, SCRIPT_FORMAT_HEX_4BYTES, hex);
    TextTransformed(self, other, x + w / 16, y + (h / 5) * 2, bytes, 0.8 * (w / 400), 0.8 * (h / 400), 0);

    const double sx = w / 200, sy = h / 200, bx = x + w - w / 4, by = y + 0.3 * h;
    // The area that takes the press reaches 16 scaled units from the button's centre: at w = 400
    // the scale is 2 and it reaches 32 units to each side.
    const bool hovered =
        InRectangle(self, other, mouse.x, mouse.y, bx - 16 * sx, by - 16 * sy, bx + 16 * sx, by + 16 * sy);
    SpriteExt(self, other, SPR_EDIT_BUTTON, 0, bx, by, sx, sy, 0,
              GlobalNumber(hovered ? row_intelLight : row_intelDark4), hovered ? 1 : 0.6);
    if (mouse.pressed) {
        if (hovered && !overCode) {
            SetOwnBool(self, row_editor_open, true);
            // keyboard_string gathers typed characters all the time, so it is emptied here;
            // otherwise earlier typing would still be in it when the editor opens.
            Value empty = OwnText(str_extended_register::empty);
            BuiltinVar_Set(self, row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, empty.get());
        } else {
            double gx = 0, gy = 0;
            MouseGui(self, other, &gx, &gy);
            // The area in which a press leaves the editor open is tied to the blocks frame and
            // measured in GUI coordinates: with f = 1000 it runs from 44 to 856 across. A press
            // outside it clears the flag, even if the editor was not open.
            const double f = Number(qwl::Get(ObjectTarget(OBJ_BLOCKS_FRAME), row_frame_x));
            if (!InRectangle(self, other, gx, gy, f - 956, 886, f - 144, 2420))
                SetOwnBool(self, row_editor_open, false);
        }
    }
    SetHalign(0);
    SetAlpha(1);
    SetColour(GlobalNumber(row_intelLight));
}

}  // namespace game
