// The ModR/M byte block: its mod, REG and R/M fields (`mode`, `modrm_source`,
// `modrm_dest`) turned into the operands the instructions read, `src` (a
// register panel) and `dest` (a register panel in mode 3, an operand text
// otherwise). Modes 1 and 2 have no list of their own and read the
// register-indirect texts; indexes from a file are kept to 0-7, so that a
// saved program in any mode loads.
#include <cmath>

#include "game/editor/block_editors.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/events/event_functions.h"
#include "runner/script/script_methods.h"

namespace game {

namespace {

using editor::Value;

constexpr int32_t kFieldValues = 8;

void Put(CInstance* self, const OVCVarRow& row, const Value& value) { qwl::StoreMember(self, row, value); }

// A 3-bit field as an index: a whole number within 0-7 (anything else, such
// as a text from a damaged file, counts as 0).
double FieldIndex(CInstance* self, const OVCVarRow& row)
{
    const RValue* field = qwl::Member(self, row);
    const uint32_t kind = RValue_Kind(field);
    double index = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL
                       ? RValue_AsReal(field)
                       : 0;
    if (!std::isfinite(index)) index = 0;
    index = std::floor(std::fmin(std::fmax(index, 0), kFieldValues - 1));
    const Value stored(index);
    if (!RValue_Equals(field, stored.get())) Put(self, row, stored);
    return index;
}

Value RegisterPanels(CInstance* self, CInstance* other)
{
    const OVCVarRow* rows[kFieldValues] = {&row_eax, &row_ecx, &row_edx, &row_ebx,
                                           &row_esp, &row_ebp, &row_esi, &row_edi};
    Value panels[kFieldValues];
    for (int32_t i = 0; i < kFieldValues; ++i) panels[i] = editor::ConPanel(*rows[i]);
    return editor::NewArray(self, other, panels, kFieldValues);
}

Value IndirectTexts(CInstance* self, CInstance* other)
{
    Value texts[kFieldValues];
    for (int32_t i = 0; i < kFieldValues; ++i) texts[i] = editor::Text(STRINGS_MOD_RM_BYTE_BLOCK, i);
    return editor::NewArray(self, other, texts, kFieldValues);
}

// rm_options for the block's mode: the register panels in mode 3, the
// register-indirect texts in mode 0. Other modes keep a list they already
// have, and get the mode-0 texts when they have none.
void BuildLists(CInstance* self, CInstance* other)
{
    Put(self, row_reg_options, RegisterPanels(self, other));
    const Value mode(*qwl::Member(self, row_mode));
    const Value three(3.0), zero(0.0);
    if (RValue_Equals(mode.get(), three.get())) {
        Put(self, row_rm_options, RegisterPanels(self, other));
    } else if (RValue_Equals(mode.get(), zero.get()) || RValue_Kind(qwl::Member(self, row_rm_options)) != VALUE_ARRAY) {
        Put(self, row_rm_options, IndirectTexts(self, other));
    }
}

// list[index] of an eight-entry list.
Value Entry(const Value& list, double index)
{
    const auto i = static_cast<int32_t>(index);
    if (!RValue_HoldsArrayRecord(list.get()) || i >= RefArray_Length(list.get()->arr)) return Value();
    return Value(*RefArray_Element(list.get()->arr, i));
}

}  // namespace

void ModrmBlock_ChooseOperands(CInstance* self)
{
    const double source = FieldIndex(self, row_modrm_source);
    const double dest = FieldIndex(self, row_modrm_dest);
    Value registers(*qwl::Member(self, row_reg_options));
    Value destinations(*qwl::Member(self, row_rm_options));
    Put(self, row_src, Entry(registers, source));
    Put(self, row_dest, Entry(destinations, dest));
}

void qwl_Object_mod_rm_byte_block_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_mod_rm_byte_block_PreCreate_0");
    Event_PerformInherited(self, other);
    Put(self, row_block_modifying, Value(editor::kNoInstance));
    Put(self, row_modrm_source, Value(0.0));
    Put(self, row_modrm_dest, Value(0.0));
    Put(self, row_mode, Value(3.0));
    Put(self, row_is_modrm, Value(true));
}

void qwl_Object_mod_rm_byte_block_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_mod_rm_byte_block_Create_0");
    Put(self, row_show_editor, Value(true));
    BuildLists(self, other);
    ModrmBlock_ChooseOperands(self);
    Event_PerformInherited(self, other);
    Value method;
    RValue_SetNewMethod(method.get(), qwl_Script_update_mode_at_qwl_Object_mod_rm_byte_block_Create_0,
                        reinterpret_cast<OVObjectBase*>(self));
    Put(self, row_update_mode, method);
}

// update_mode(): the lists, src and dest again from the three fields.
RValue* qwl_Script_update_mode_at_qwl_Object_mod_rm_byte_block_Create_0(CInstance* self, CInstance* other,
                                                                        RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_update_mode@qwl_Object_mod_rm_byte_block_Create_0");
    RValue_InitUndefined(result);
    BuildLists(self, other);
    ModrmBlock_ChooseOperands(self);
    return result;
}

void qwl_Object_mod_rm_byte_block_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_mod_rm_byte_block_Draw_0");
    Event_PerformInherited(self, other);
}

}  // namespace game
