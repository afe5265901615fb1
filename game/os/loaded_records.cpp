// The records blocks and labels read from a program file are created from.
// Each constructor runs with self the new struct and takes the fields in the
// order the record lists them.
#include "game/editor/editor_support.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/os/program_file.h"

namespace game {

namespace {

using editor::Value;

// A short call is allowed: an index at or past argc, or a null entry, gives a default Value, so
// the record still gets that member. The argc test comes first, so args is not read when no
// arguments were passed.
Value Argument(int32_t argc, RValue** args, int32_t index)
{
    return index < argc && args[index] != nullptr ? Value(*args[index]) : Value();
}

void Put(CInstance* self, const OVCVarRow& row, const Value& value) { qwl::StoreMember(self, row, value); }

}  // namespace

void program_file::PutBlockRecordFields(CInstance* self, CInstance* other, int32_t argc, RValue** args)
{
    // The order of this table is the argument order, since the loop below pairs each row with the
    // next index: row_instruction_name takes args[0], row_opcode args[3], row_value args[12]. A
    // row added or moved here shifts each argument after it, and the callers' argument lists have
    // to change with it.
    const OVCVarRow* const fields[] = {&row_instruction_name,
                                       &row_main_color,
                                       &row_secondary_color,
                                       &row_opcode,
                                       &row_purpose,
                                       &row_instruction_width,
                                       &row_creates_modrm,
                                       &row_ram_position,
                                       &row_longname,
                                       &row_subtitle,
                                       &row_occupancy,
                                       &row_instruction,
                                       &row_value};
    int32_t index = 0;
    for (const OVCVarRow* field : fields) Put(self, *field, Argument(argc, args, index++));
    // These four members do not come from the arguments. Both lists start with one blank text
    // element, and each is filled from its own NewArray call.
    Value blank[] = {editor::Text(STRINGS_SAVING_LOADING, str_saving_loading::empty_2)};
    Put(self, row_argtypes, editor::NewArray(self, other, blank, 1));
    Put(self, row_args, editor::NewArray(self, other, blank, 1));
    Put(self, row_width, Value(200.0));
    Put(self, row_height, Value(200.0));
}

// loaded_block_record(instruction_name, main_color, secondary_color, opcode,
// purpose, instruction_width, creates_modrm, ram_position, longname,
// subtitle, occupancy, instruction, value)
RValue* qwl_Script____struct___7_at_load_program_saving_loading(CInstance* self, CInstance* other, RValue* result,
                                                                int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script____struct___7@load_program_saving_loading");
    RValue_InitUndefined(result);
    program_file::PutBlockRecordFields(self, other, argc, args);
    // Both block constructors store is_modrm, as the number 0 or 1, so code that handles either
    // kind of record can read the member without first testing that it exists.
    Put(self, row_is_modrm, Value(0.0));
    return result;
}

// loaded_modrm_block_record(the 13 fields above, block_modifying,
// modrm_source, modrm_dest, mode)
RValue* qwl_Script____struct___8_at_load_program_saving_loading(CInstance* self, CInstance* other, RValue* result,
                                                                int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script____struct___8@load_program_saving_loading");
    RValue_InitUndefined(result);
    program_file::PutBlockRecordFields(self, other, argc, args);
    Put(self, row_is_modrm, Value(1.0));
    // The shared table uses up indices 0 to 12, so the ModR/M fields start at 13. If a field is
    // added to that table, these four indices must move up with it.
    Put(self, row_block_modifying, Argument(argc, args, 13));
    Put(self, row_modrm_source, Argument(argc, args, 14));
    Put(self, row_modrm_dest, Argument(argc, args, 15));
    Put(self, row_mode, Argument(argc, args, 16));
    return result;
}

// label_record(color, text, location, number)
RValue* qwl_Script____struct___9_at_load_program_saving_loading(CInstance* self, CInstance*, RValue* result,
                                                                int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script____struct___9@load_program_saving_loading");
    RValue_InitUndefined(result);
    // The label's members land on self, like the block records' do; result stays undefined.
    Put(self, row_color, Argument(argc, args, 0));
    Put(self, row_text, Argument(argc, args, 1));
    Put(self, row_location, Argument(argc, args, 2));
    Put(self, row_number, Argument(argc, args, 3));
    return result;
}

}  // namespace game
