// The ModR/M byte block's Draw GUI event: the editor of the byte, a panel
// under the block. In register (3) and register-indirect (0) mode it shows
// the REG and R/M choices with minus and plus buttons that step each index
// round 0-7; "Change Mode" cycles the mod field 3, 0, 1, 2. A press outside
// the panel closes it, a press on the block's cell while the block is on the
// grid's shown page opens it. While the mouse is over an open panel the
// editor raises mouse_is_over_modrm, so that the code pane leaves that press
// alone.
#include <cmath>
#include <string>

#include "game/editor/block_editors.h"
#include "game/editor/code_pane.h"
#include "game/editor/editor_draw.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/array/array_access.h"
#include "runner/script/script_methods.h"

namespace game {

namespace {

using editor::BlockBox;
using editor::Value;

constexpr double kWhite = 0xFFFFFF;
constexpr double kDark = 0x404040;
constexpr double kLastIndex = 7;

void Put(CInstance* self, const OVCVarRow& row, const Value& value) { qwl::StoreMember(self, row, value); }
double Own(CInstance* self, const OVCVarRow& row) { return RValue_AsReal(qwl::Member(self, row)); }
Value ModrmText(int32_t index) { return editor::Text(STRINGS_MOD_RM_BYTE_BLOCK, index); }

// list[index], undefined outside the list.
Value Entry(CInstance* self, const OVCVarRow& list, double index)
{
    const RValue* held = qwl::Member(self, list);
    if (!RValue_HoldsArrayRecord(held) || !(index >= 0) || index >= RefArray_Length(held->arr)) return Value();
    return Value(*RefArray_Element(held->arr, static_cast<int32_t>(index)));
}

// What a choice shows: a register panel's title, or the entry's own text.
Value Shown(CInstance* self, CInstance* other, const Value& entry, bool panel)
{
    const uint32_t kind = RValue_Kind(entry.get());
    if (panel && (kind == VALUE_REF || kind == VALUE_OBJECT))
        return editor::String(self, other, qwl::Get(entry, row_title));
    return editor::String(self, other, entry);
}

Value Joined(const Value& head, const Value& tail)
{
    std::string text = RValue_GetStringOrEmpty(head.get());
    text += RValue_GetStringOrEmpty(tail.get());
    return Value(text.c_str());
}

// The rows of modes 3 and 0 and their four buttons; a press on a button
// steps its index, and both indexes then wrap round 0-7.
void Rows(CInstance* self, CInstance* other, const BlockBox& b, double mode, double mx, double my, bool pressed)
{
    const bool registers = mode == 3;
    editor::SetColour(kDark);
    editor::DrawText(self, other, b.x + 7, b.y + b.h + 100,
                     ModrmText(registers ? str_mod_rm_byte_block::Register_Addressing_Mode
                                         : str_mod_rm_byte_block::Register_Indirect_Mode));
    const Value source = Entry(self, row_reg_options, Own(self, row_modrm_source));
    const Value dest = Entry(self, row_rm_options, Own(self, row_modrm_dest));
    editor::DrawText(self, other, b.x + 7, b.y + b.h + 200,
                     Joined(ModrmText(str_mod_rm_byte_block::Src_REG), Shown(self, other, source, true)));
    editor::DrawText(self, other, b.x + 7, b.y + b.h + 300,
                     Joined(ModrmText(str_mod_rm_byte_block::Dest_RM), Shown(self, other, dest, registers)));

    // Source minus, source plus, destination minus, destination plus.
    const struct {
        double x, y, step;
        const OVCVarRow* index;
    } buttons[] = {{550, 200, -1, &row_modrm_source},
                   {620, 200, 1, &row_modrm_source},
                   {550, 300, -1, &row_modrm_dest},
                   {620, 300, 1, &row_modrm_dest}};
    for (const auto& button : buttons)
        editor::Rectangle(b.x + button.x, b.y + b.h + button.y, b.x + button.x + 50, b.y + b.h + button.y + 50, false);
    editor::SetColour(kWhite);
    for (const auto& button : buttons)
        editor::DrawText(self, other, b.x + button.x + 15, b.y + b.h + button.y,
                         ModrmText(button.step < 0 ? str_mod_rm_byte_block::minus : str_mod_rm_byte_block::plus));
    if (!pressed) return;
    for (const auto& button : buttons) {
        if (!editor::InRectangle(self, other, mx, my, b.x + button.x, b.y + b.h + button.y, b.x + button.x + 50,
                                 b.y + b.h + button.y + 50))
            continue;
        Put(self, *button.index, Value(Own(self, *button.index) + button.step));
        break;
    }
    if (Own(self, row_modrm_dest) > kLastIndex) Put(self, row_modrm_dest, Value(0.0));
    if (Own(self, row_modrm_source) > kLastIndex) Put(self, row_modrm_source, Value(0.0));
    if (Own(self, row_modrm_dest) < 0) Put(self, row_modrm_dest, Value(kLastIndex));
    if (Own(self, row_modrm_source) < 0) Put(self, row_modrm_source, Value(kLastIndex));
}

void Editor(CInstance* self, CInstance* other, const BlockBox& b, double mx, double my, bool pressed)
{
    editor::EditorPanel(self, other, b);
    editor::SetFont(FNT_TITLES);
    editor::SetColour(kDark);
    editor::DrawText(self, other, b.x, b.y + b.h + 40, ModrmText(str_mod_rm_byte_block::ModR_M));
    const bool overPanel = editor::InRectangle(self, other, mx, my, b.x, b.y + b.h + 32, b.x + 800, b.y + 632);
    if (overPanel) qwl::SetGlobal(row_mouse_is_over_modrm, Value(true));

    const double mode = Own(self, row_mode);
    if (mode == 3 || mode == 0) Rows(self, other, b, mode, mx, my, pressed);
    ModrmBlock_ChooseOperands(self);

    const bool overMode = editor::InRectangle(self, other, mx, my, b.x + 450, b.y + 560, b.x + 800, b.y + 632);
    editor::SetColour(editor::GlobalNumber(overMode ? row_intelDark : row_intelDark3));
    editor::Rectangle(b.x + 450, b.y + 560, b.x + 800, b.y + 632, false);
    editor::SetColour(kWhite);
    editor::DrawText(self, other, b.x + 470, b.y + 570, ModrmText(str_mod_rm_byte_block::Change_Mode));
    if (!pressed) return;
    if (!overPanel) Put(self, row_show_editor, Value(false));
    if (overMode) {
        // 3, 0, 1, 2, 3 ...; a mode from a damaged file starts the cycle at 0.
        double next = std::floor(mode) + 1;
        if (!(next >= 0 && next <= 3)) next = 0;
        Put(self, row_mode, Value(next));
        Value method(*qwl::Member(self, row_update_mode));
        qwl::CallMethod(self, other, *method.get());
    }
}

}  // namespace

void ModrmEditors_LatchMouseOver() { qwl::SetGlobal(row_mouse_is_over_modrm, Value(false)); }

void qwl_Object_mod_rm_byte_block_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_mod_rm_byte_block_Draw_64");
    double mx = 0, my = 0;
    editor::MouseGui(self, other, &mx, &my);
    const bool pressed = editor::MousePressed(self, other, 1);
    const BlockBox b = editor::BoxOf(self);
    if (editor::Truth(Value(*qwl::Member(self, row_show_editor)))) Editor(self, other, b, mx, my, pressed);
    if (pressed && editor::InRectangle(self, other, mx, my, b.x, b.y, b.x + b.w, b.y + b.h) &&
        editor::OnShownPage(Own(self, row_ram_position)))
        Put(self, row_show_editor, Value(true));
}

}  // namespace game
