// The operating system's macro methods: update_macros lists the macro files
// for My Macros, import_macro reads one back as a macro block at the end of
// the palette. The macro's blocks are kept as plain record structs, not as
// block instances: clearing the grid (New, a program load) destroys every
// block instance, and a palette macro must still expand afterwards. The
// expansion reads the records' fields only.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "game/os/file_guard.h"
#include "game/os/macro_file.h"
#include "game/os/macro_support.h"
#include "game/os/program_file.h"
#include "game/os/program_records.h"
#include "runner/core/value/conversions.h"

namespace game {

namespace {

using macro::OsText;
using qwl::Value;
namespace os = str_v_operating_system;

// The colour and code of every imported macro block.
constexpr double kMacroColour = 167 + 167 * 256 + 200 * 65536;  // make_colour_rgb(167, 167, 200)
constexpr int64_t kMacroInstruction = 13;
constexpr double kMacroGroup = 7;
constexpr double kMacroDepth = -5;

Value Argument(int32_t argc, RValue** args, int32_t index)
{
    return index < argc && args[index] != nullptr ? Value(*args[index]) : Value();
}

void Put(CInstance* self, const OVCVarRow& row, const Value& value) { qwl::StoreMember(self, row, value); }

Value OneElementArray(CInstance* self, CInstance* other, const Value& element)
{
    Value array, first(element);
    RValue* pointers[] = {first.get()};
    Builtin_CallRow(self, other, array.get(), 1, &ref_NewQWLArray, pointers);
    return array;
}

Value Int64(int64_t number)
{
    Value value;
    RValue_AssignInt64(value.get(), number);
    return value;
}

constexpr int32_t kRecordFieldCount = program_file::kBlockRecordFieldCount;

// new record(fields...) through the constructor of the script-table row.
Value NewRecord(CInstance* self, CInstance* other, int32_t row, const program_records::BlockRecord& b)
{
    Value fields[] = {Value(b.instruction_name.c_str()),
                      Value(b.main_color),
                      Value(b.secondary_color),
                      Value(b.opcode.c_str()),
                      Value(b.purpose.c_str()),
                      Value(b.instruction_width),
                      Value(b.creates_modrm),
                      Value(b.ram_position),
                      Value(b.longname.c_str()),
                      Value(b.subtitle.c_str()),
                      Value(b.occupancy),
                      Value(b.instruction),
                      Value(b.value),
                      Value(b.modrm_source),
                      Value(b.modrm_dest),
                      Value(b.mode)};
    const int32_t count = b.is_modrm ? kRecordFieldCount + 3 : kRecordFieldCount;
    Value constructor(ScriptRow_Id(row));
    RValue callee = *constructor.get();
    RValue* pointers[kRecordFieldCount + 4] = {&callee};
    for (int32_t i = 0; i < count; ++i) pointers[i + 1] = fields[i].get();
    Value record;
    Builtin_CallRow(self, other, record.get(), count + 1, &ref_NewQWLObject, pointers);
    return record;
}

// The macro data: one element per address line; "empty", a record, or 0
// where a line held neither.
Value MacroData(CInstance* self, CInstance* other, const macro::File& file)
{
    // A length above the lines read leaves elements 0; one below them, or
    // negative, makes no fewer elements than the lines.
    const double count = std::max(static_cast<double>(file.lines.size()), std::floor(file.length));
    Value data, size(count), zero(0.0);
    qwl::CallBuiltin(self, other, data.get(), ref_array_create, size, zero);
    for (size_t i = 0; i < file.lines.size(); ++i) {
        const macro::Line& line = file.lines[i];
        if (line.kind == macro::Line::EMPTY) {
            qwl::StoreElement(data.get(), static_cast<int32_t>(i), OsText(os::empty));
        } else if (line.kind == macro::Line::BLOCK) {
            const int32_t row = line.block.is_modrm ? SCRIPT_MACRO_MODRM_RECORD : SCRIPT_MACRO_BLOCK_RECORD;
            const Value record = NewRecord(self, other, row, line.block);
            qwl::Set(record, row_show_imm_editor, Value(false));
            qwl::StoreElement(data.get(), static_cast<int32_t>(i), record);
        }
    }
    return data;
}

// The whole file through the runtime's text reader, to its end, each line
// logged as it is read.
bool ReadFile(CInstance* self, CInstance* other, Value path, std::string* text)
{
    Value file;
    qwl::CallBuiltin(self, other, file.get(), ref_file_text_open_read, path);
    if (RValue_AsReal(file.get()) == -1) return false;
    for (;;) {
        Value eof;
        qwl::CallBuiltin(self, other, eof.get(), ref_file_text_eof, file);
        if (RValue_ToBool(eof.get())) break;
        Value line;
        qwl::CallBuiltin(self, other, line.get(), ref_file_text_readln, file);
        macro::Debug(self, other, line);
        *text += macro::TextOf(line);
    }
    Value ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_file_text_close, file);
    return true;
}

Value MakeMacroBlock(CInstance* self, CInstance* other, const macro::File& file, const Value& data)
{
    Value x(0.0), y(0.0), depth(kMacroDepth), object(static_cast<double>(OBJ_MACRO_BLOCK)), block;
    qwl::CallBuiltin(self, other, block.get(), ref_instance_create_depth, x, y, depth, object);
    const Value name(file.name.c_str());
    const Value none = OsText(os::none);
    qwl::Set(block, row_instruction_name, OsText(os::MAC));
    qwl::Set(block, row_longname, name);
    qwl::Set(block, row_instruction_width, Value(file.length + 1.0));
    qwl::Set(block, row_subtitle, name);
    qwl::Set(block, row_main_color, Value(kMacroColour));
    qwl::Set(block, row_secondary_color, Value(static_cast<double>(0xFFFFFF)));
    qwl::Set(block, row_opcode, OsText(os::COMBO));
    qwl::Set(block, row_argtypes, OneElementArray(self, other, none));
    qwl::Set(block, row_args, OneElementArray(self, other, none));
    qwl::Set(block, row_purpose, OsText(os::This_macro_is_created_by));
    qwl::Set(block, row_occupancy, Value(file.length));
    qwl::Set(block, row_instruction, Int64(kMacroInstruction));
    qwl::Set(block, row_creates_modrm, Value(false));
    qwl::Set(block, row_group, Value(kMacroGroup));
    qwl::Set(block, row_macrodata, data);
    return block;
}

void AppendToPalette(CInstance* self, CInstance* other, const Value& block)
{
    const Value pane = qwl::Target(static_cast<double>(OBJ_BLOCKS_FRAME));
    Value list = qwl::Get(pane, row_blocks), entry(block), ignored, size;
    qwl::CallBuiltin(self, other, ignored.get(), ref_ds_list_add, list, entry);
    qwl::CallBuiltin(self, other, size.get(), ref_ds_list_size, list);
    qwl::Set(pane, row_number_of_blocks, size);
}

}  // namespace

// update_macros(): macros_array := the names of the macro files, in the
// order the file search finds them.
RValue* qwl_Script_update_macros_at_qwl_Object_v_operating_system_Create_0(CInstance* self, CInstance* other,
                                                                           RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_update_macros@qwl_Object_v_operating_system_Create_0");
    RValue_InitUndefined(result);
    Value list(*qwl::Member(self, row_macros_array)), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_ds_list_clear, list);
    Value pattern = OsText(os::mymacros_cvlm), attributes(0.0), name;
    qwl::CallBuiltin(self, other, name.get(), ref_file_find_first, pattern, attributes);
    for (std::string text = macro::TextOf(name); !text.empty(); text = macro::TextOf(name)) {
        Value ends, suffix = OsText(os::cvlm);
        qwl::CallBuiltin(self, other, ends.get(), ref_string_ends_with, name, suffix);
        if (RValue_ToBool(ends.get())) qwl::CallBuiltin(self, other, ignored.get(), ref_ds_list_add, list, name);
        name = Value();
        qwl::CallBuiltin(self, other, name.get(), ref_file_find_next);
    }
    return result;
}

// An imported macro's plain block record: the 13 fields of a BLOCK record
// in file order (instruction_name ... value).
RValue* qwl_Script____struct___109_at_import_macro_qwl_Object_v_operating_system_Create_0(CInstance* self,
                                                                                          CInstance* other,
                                                                                          RValue* result, int32_t argc,
                                                                                          RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script____struct___109@import_macro_qwl_Object_v_operating_system_Create_0");
    RValue_InitUndefined(result);
    program_file::PutBlockRecordFields(self, other, argc, args);
    Put(self, row_is_modrm, Value(false));
    return result;
}

// Its ModR/M block record: the same 13 fields, then modrm_source,
// modrm_dest and mode. It modifies no block of the grid.
RValue* qwl_Script____struct___110_at_import_macro_qwl_Object_v_operating_system_Create_0(CInstance* self,
                                                                                          CInstance* other,
                                                                                          RValue* result, int32_t argc,
                                                                                          RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script____struct___110@import_macro_qwl_Object_v_operating_system_Create_0");
    RValue_InitUndefined(result);
    program_file::PutBlockRecordFields(self, other, argc, args);
    Put(self, row_is_modrm, Value(true));
    Put(self, row_block_modifying, Value(-4.0));
    Put(self, row_modrm_source, Argument(argc, args, kRecordFieldCount));
    Put(self, row_modrm_dest, Argument(argc, args, kRecordFieldCount + 1));
    Put(self, row_mode, Argument(argc, args, kRecordFieldCount + 2));
    return result;
}

// import_macro(file): -1 when the file cannot be opened or does not read as
// a macro (the player is told why and the palette stays as it was).
RValue* qwl_Script_import_macro_at_qwl_Object_v_operating_system_Create_0(CInstance* self, CInstance* other,
                                                                          RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_import_macro@qwl_Object_v_operating_system_Create_0");
    RValue_InitUndefined(result);
    const std::string file = macro::TextOf(Argument(argc, args, 0));
    const std::string folder = macro::TextOf(OsText(os::mymacros));
    const std::string extension = macro::TextOf(OsText(os::cvlm));
    const std::string opening = macro::TextOf(OsText(os::There_was_an_issue_opening)) + file;

    const bool named = file.ends_with(extension) &&
                       program_records::NameAcceptable(std::string_view(file).substr(0, file.size() - extension.size()));
    std::string text;
    if (named && file_guard::TooLarge(self, other, folder + file, file_guard::kMacroFileLimit)) {
        macro::Message(self, other,
                       "This macro file cannot be imported: " + folder + file + " (it is far larger than any macro).");
        RValue_InitReal(result, -1);
        return result;
    }
    if (!named || !ReadFile(self, other, Value((folder + file).c_str()), &text)) {
        macro::Message(self, other, opening);
        RValue_InitReal(result, -1);
        return result;
    }
    macro::File macro;
    std::string error;
    if (!macro::Macro_Read(text, &macro, &error)) {
        macro::Message(self, other, "This macro file cannot be imported: " + folder + file + " (" + error + ").");
        RValue_InitReal(result, -1);
        return result;
    }
    try {
        const Value data = MacroData(self, other, macro);
        AppendToPalette(self, other, MakeMacroBlock(self, other, macro, data));
    } catch (OVQWLException& exception) {
        // The game goes on: the player hears why, the log keeps the error.
        qwl::Caught caught(exception);
        macro::Debug(self, other, Value(caught.Message()));
        macro::Message(self, other, "This macro could not be imported: " + folder + file + ".");
        RValue_InitReal(result, -1);
        return result;
    }
    macro::Message(self, other, macro::TextOf(OsText(os::Macro_Imported_Find_it_at)));
    return result;
}

}  // namespace game
