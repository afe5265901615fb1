// The records placed blocks are created from: a placed block's record (its
// fields handed in, in record order), the record of the ModR/M block placed
// after an opcode that takes one, and the 32-bit value the processor writes
// to the stack. Each constructor runs with self the new struct.
#include "game/editor/editor_support.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"

namespace game {

namespace {

using editor::Int64;
using editor::Text;
using editor::Value;

// An argument that was not passed, or was passed as null, becomes undefined, so a short call does
// not fail but stores undefined in the fields it leaves out.
Value Argument(int32_t argc, RValue** args, int32_t index)
{
    return index < argc && args[index] != nullptr ? Value(*args[index]) : Value();
}

void Put(CInstance* self, const OVCVarRow& row, const Value& value) { qwl::StoreMember(self, row, value); }

// Makes a new array at each call, so that args and argtypes of one record, and those of different
// records, never share one.
Value EmptyArray(CInstance* self, CInstance* other) { return editor::NewArray(self, other, nullptr, 0); }

}  // namespace

// block_record(instruction_name, main_color, secondary_color, opcode, argtypes,
// args, purpose, instruction_width, creates_modrm, ram_position, width, height,
// longname, subtitle, occupancy, instruction)
RValue* qwl_Script____struct___0_at_place_block_block_scripts(CInstance* self, CInstance*, RValue* result, int32_t argc,
                                                              RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script____struct___0@place_block_block_scripts");
    RValue_InitUndefined(result);
    // The order of this table is the calling convention: argument 3 is the opcode, argument 9 the
    // ram_position. Note that argtypes comes before args. A row moved here without the same change
    // at the callers puts values in the wrong fields with no error.
    const OVCVarRow* fields[] = {&row_instruction_name, &row_main_color,   &row_secondary_color, &row_opcode,
                                 &row_argtypes,         &row_args,         &row_purpose,         &row_instruction_width,
                                 &row_creates_modrm,    &row_ram_position, &row_width,           &row_height,
                                 &row_longname,         &row_subtitle,     &row_occupancy,       &row_instruction};
    int32_t index = 0;
    // All sixteen fields are stored whatever the argument count. As a record field replaces the
    // block's default, a missing argument ends as undefined on the block and not as the default
    // from PreCreate.
    for (const OVCVarRow* field : fields) Put(self, *field, Argument(argc, args, index++));
    return result;
}

// modrm_block_record(secondary_color, instruction_width, ram_position, block_modifying)
RValue* qwl_Script____struct___1_at_place_block_block_scripts(CInstance* self, CInstance* other, RValue* result,
                                                              int32_t argc, RValue** args)
{
    // Most of this record is fixed; the four arguments are what depends on the opcode before it:
    // its secondary colour, the width, the address and the block it modifies.
    qwl::ScriptFrame frame("qwl_Script____struct___1@place_block_block_scripts");
    RValue_InitUndefined(result);
    Put(self, row_instruction_name, Text(STRINGS_BLOCK_SCRIPTS, str_block_scripts::r));
    // 4210752 is 0x404040, a dark grey that reads the same in either byte order of a colour.
    Put(self, row_main_color, Value(4210752.0));
    Put(self, row_secondary_color, Argument(argc, args, 0));
    Put(self, row_opcode, Text(STRINGS_BLOCK_SCRIPTS, str_block_scripts::varying));
    Put(self, row_argtypes, EmptyArray(self, other));
    Put(self, row_args, EmptyArray(self, other));
    Put(self, row_purpose, Text(STRINGS_BLOCK_SCRIPTS, str_block_scripts::Specifies_an_addressing_mode_a));
    Put(self, row_instruction_width, Argument(argc, args, 1));
    // The ModR/M block is itself the follow-up of an opcode, so it must not ask for another one.
    Put(self, row_creates_modrm, Value(false));
    Put(self, row_ram_position, Argument(argc, args, 2));
    Put(self, row_block_modifying, Argument(argc, args, 3));
    Put(self, row_width, Value(200.0));
    Put(self, row_height, Value(200.0));
    Put(self, row_longname, Text(STRINGS_BLOCK_SCRIPTS, str_block_scripts::ModR_M));
    Put(self, row_subtitle, Text(STRINGS_BLOCK_SCRIPTS, str_block_scripts::empty));
    // One cell, as a ModR/M field is a single byte.
    Put(self, row_occupancy, Value(1.0));
    // Stored as a 64-bit integer, where the block's own default for this field is a real 0.
    Put(self, row_instruction, Int64(0));
    return result;
}

// The 32-bit immediate the processor writes at ram_position.
RValue* qwl_Script____struct___2_at_place_block_value_32bits_block_scripts(CInstance* self, CInstance* other,
                                                                           RValue* result, int32_t argc, RValue** args)
{
    // Takes the address alone. The number to be shown is not a field of the record, so the block
    // starts with the value 0 from its defaults and must be given its value afterwards.
    qwl::ScriptFrame frame("qwl_Script____struct___2@place_block_value_32bits_block_scripts");
    RValue_InitUndefined(result);
    // Together with the long name below, this is what the block's Create event compares: it makes
    // the block an immediate of 4 bytes.
    Put(self, row_instruction_name, Text(STRINGS_BLOCK_SCRIPTS, str_block_scripts::imm));
    // 8421504 is 0x808080, a mid grey, with the dark grey 0x404040 as its second colour.
    Put(self, row_main_color, Value(8421504.0));
    Put(self, row_secondary_color, Value(4210752.0));
    // Four zero bytes, in step with the starting value of 0.
    Put(self, row_opcode, Text(STRINGS_BLOCK_SCRIPTS, str_block_scripts::t00_00_00_00));
    // One empty entry, unlike the ModR/M record's empty arrays. The two arrays below are made by
    // separate calls, so a change to one does not show in the other.
    Value blank[] = {Text(STRINGS_BLOCK_SCRIPTS, str_block_scripts::empty)};
    Put(self, row_argtypes, editor::NewArray(self, other, blank, 1));
    Put(self, row_args, editor::NewArray(self, other, blank, 1));
    Put(self, row_purpose, Text(STRINGS_BLOCK_SCRIPTS, str_block_scripts::A_32_bit_4_byte));
    Put(self, row_instruction_width, Value(4.0));
    Put(self, row_creates_modrm, Value(false));
    Put(self, row_ram_position, Argument(argc, args, 0));
    Put(self, row_width, Value(200.0));
    Put(self, row_height, Value(200.0));
    Put(self, row_longname, Text(STRINGS_BLOCK_SCRIPTS, str_block_scripts::t32_bit_immediate));
    Put(self, row_subtitle, Text(STRINGS_BLOCK_SCRIPTS, str_block_scripts::empty));
    // Four cells, the same 4 by which the stack operations move ESP for each value.
    Put(self, row_occupancy, Value(4.0));
    Put(self, row_instruction, Int64(0));
    return result;
}

}  // namespace game
