// The block objects' defaults and a placed block's Create event: palette
// entries (block_super) and placed blocks (block) start as "NOP" in the
// controller's colours; the record they are created from replaces what it
// carries. A new immediate opens its editor on empty typed input; any other
// block reads its opcode as a signed byte.
#include "game/editor/editor_support.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/events/event_functions.h"
#include "runner/script/builtin_variables.h"

namespace game {

namespace {

using editor::Text;
using editor::Value;

// Members of the object's own go through StoreMember; variables the runner itself owns, such as
// depth and x, are set by id through PutBuiltin.
void Put(CInstance* self, const OVCVarRow& row, const Value& value) { qwl::StoreMember(self, row, value); }
void PutBuiltin(CInstance* self, const OVCVarRow& row, Value value)
{
    BuiltinVar_Set(self, row.id, ARRAY_INDEX_NO_INDEX, value.get());
}

}  // namespace

// PreCreate runs before the creation record is applied and Create after it, so what is set here
// survives only where the record has no field of that name.
void qwl_Object_block_super_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_block_super_PreCreate_0");
    // The parent's defaults come first so that the ones below win.
    Event_PerformInherited(self, other);
    Put(self, row_instruction_name, Text(STRINGS_BLOCK_SUPER, str_block_super::NOP));
    Put(self, row_main_color, qwl::Global(row_intelDark));
    Put(self, row_secondary_color, qwl::Global(row_intelLight));
    Put(self, row_opcode, Text(STRINGS_BLOCK_SUPER, str_block_super::empty));
    Put(self, row_purpose, Text(STRINGS_BLOCK_SUPER, str_block_super::empty));
    // Without a record, args and argtypes are the number 0 and not an array; code that indexes
    // them relies on the record to supply one.
    Put(self, row_args, Value(0.0));
    Put(self, row_argtypes, Value(0.0));
    Put(self, row_instruction_width, Value(3.0));
    Put(self, row_longname, Text(STRINGS_BLOCK_SUPER, str_block_super::empty));
    Put(self, row_subtitle, Text(STRINGS_BLOCK_SUPER, str_block_super::empty));
    Put(self, row_occupancy, Value(0.0));
    Put(self, row_instruction, Value(0.0));
}

// Beyond the palette's defaults a placed block gets a place in memory, a cell size and a value.
// Create reads the value and the name back, so both need a default or a record field by then.
void qwl_Object_block_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_block_PreCreate_0");
    Event_PerformInherited(self, other);
    Put(self, row_instruction_name, Text(STRINGS_BLOCK, str_block::NOP));
    Put(self, row_main_color, qwl::Global(row_intelDark));
    Put(self, row_secondary_color, qwl::Global(row_intelLight));
    Put(self, row_opcode, Text(STRINGS_BLOCK, str_block::empty));
    Put(self, row_purpose, Text(STRINGS_BLOCK, str_block::empty));
    Put(self, row_args, Value(0.0));
    Put(self, row_argtypes, Value(0.0));
    Put(self, row_instruction_width, Value(3.0));
    Put(self, row_creates_modrm, Value(false));
    Put(self, row_ram_position, Value(0.0));
    Put(self, row_width, Value(0.0));
    Put(self, row_height, Value(0.0));
    Put(self, row_occupancy, Value(0.0));
    Put(self, row_instruction, Value(0.0));
    Put(self, row_is_modrm, Value(false));
    Put(self, row_value, Value(0.0));
    Put(self, row_subtitle, Text(STRINGS_BLOCK, str_block::empty));
}

// Sorts the new block by its instruction name, which the record has already filled in: an
// immediate gets a size and an open editor, any other block a value read from its opcode.
void qwl_Object_block_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_block_Create_0");
    // A lower depth is drawn nearer the viewer, so placed blocks lie over the palette blocks,
    // which are created at -5.
    PutBuiltin(self, row_depth, Value(-64.0));
    Put(self, row_show_imm_editor, Value(false));
    // Copied before the opcode is read below, so for other blocks it keeps the value from the
    // defaults or the record: opcode "C3" gives a value of -61 while this stays 0.
    Put(self, row_decimal_data, Value(*qwl::Member(self, row_value)));
    Put(self, row_helper_open, Value(false));
    Put(self, row_helper_mode, Value(0.0));
    Put(self, row_helper_selector_open, Value(false));
    const Value name(*qwl::Member(self, row_instruction_name));
    if (editor::SameText(name, STRINGS_BLOCK, str_block::imm)) {
        const Value longname(*qwl::Member(self, row_longname));
        // The size in bytes follows from the long name; a name that matches neither test is taken
        // as one byte.
        double size = 1;
        if (editor::SameText(longname, STRINGS_BLOCK, str_block::t16_bit_immediate)) size = 2;
        if (editor::SameText(longname, STRINGS_BLOCK, str_block::t32_bit_immediate)) size = 4;
        Put(self, row_immediate_size, Value(size));
        Put(self, row_show_imm_editor, Value(true));
        // The runner gathers typed characters in keyboard_string, so without this the keys pressed
        // earlier would count as input for the new immediate.
        PutBuiltin(self, row_keyboard_string, Text(STRINGS_BLOCK, str_block::empty));
    } else {
        // The value array owns what the pointers refer to and has to outlive the call. Eight bits
        // with no third argument ask for the signed reading.
        Value args[] = {Value(*qwl::Member(self, row_opcode)), Value(8.0)};
        RValue* pointers[] = {args[0].get(), args[1].get()};
        Value read;
        qwl_Script_hex_to_dec(self, other, read.get(), 2, pointers);
        Put(self, row_value, read);
    }
    // Far outside the view, so that the block is not seen at a wrong spot before it is given its
    // position.
    PutBuiltin(self, row_x, Value(-100000.0));
    PutBuiltin(self, row_y, Value(-100000.0));
}

}  // namespace game
