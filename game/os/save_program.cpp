// Saving the program in the grid: save_program(name) writes
// "myprograms\<name>.cvlp" at once; save_program_as() asks for a name (again
// while the name would lead out of the program folder), asks before
// replacing a file and then remembers the name in the controller's
// save_as_name for the quick save. The empty answer, also a cancelled
// query's, saves to ".cvlp" and leaves the quick save asking. A declined
// replacement or a save that failed keeps the name the program had.
//
// Every record is made before the file is opened, so a runtime error on the
// way leaves the old file as it was; the file layer writes the new content
// beside the old file and renames it over the old one when it is closed.
#include <string>
#include <vector>

#include "game/editor/editor_support.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/os/program_file.h"
#include "game/os/program_records.h"

namespace game {

namespace {

using editor::Value;
namespace records = program_records;

struct Line {
    Value text;
    bool block;
};

// The records of the program: blocks starting below the end of the stack
// and heap section in cell order, then the labels.
std::vector<Line> ProgramLines(CInstance* self, CInstance* other)
{
    std::vector<Line> lines;
    const Value grid = qwl::Get(editor::CodePane(), row_blocks_array);
    const Value end = qwl::Get(qwl::Target(static_cast<double>(OBJ_V_OPERATING_SYSTEM)), row_end_of_stackandheap);
    const int32_t length = RValue_HoldsArrayRecord(grid.get()) ? RefArray_Length(grid.get()->arr) : 0;
    for (int32_t cell = 0; cell < length && cell < editor::kMemoryCells; ++cell) {
        const Value block(*RefArray_Element(grid.get()->arr, cell));
        if (editor::IsEmpty(block)) continue;
        const Value position = qwl::Get(block, row_ram_position);
        if (!RValue_Less(position.get(), end.get())) continue;
        const bool modrm = editor::Truth(qwl::Get(block, row_is_modrm));
        lines.push_back(
            {records::BlockLine(self, other, block, position, modrm ? records::OpcodeDistance(cell) : 0), true});
    }
    CInstance* label = self;
    CInstance* scopeOther = other;
    const Value labels = qwl::Target(static_cast<double>(OBJ_LABEL));
    qwl::WithLoop with(label, scopeOther, *labels.get());
    if (with.Runs()) do {
            lines.push_back({records::LabelLine(label, scopeOther, qwl::Target(label)), false});
        } while (with.Next());
    return lines;
}

// Writes the file; false, after telling the player, when it was not written.
bool SaveProgram(CInstance* self, CInstance* other, const std::string& name)
{
    const std::string path = program_file::ProgramPath(name);
    program_file::Log(self, other, Value(path.c_str()));
    if (!records::NameAcceptable(name)) {
        program_file::Log(self, other, program_file::Joined(str_saving_loading::Refused_name, name));
        program_file::Tell(self, other, editor::Text(STRINGS_SAVING_LOADING, str_saving_loading::Name_refused));
        return false;
    }
    std::vector<Line> lines;
    try {
        lines = ProgramLines(self, other);
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        program_file::Log(self, other, Value(caught.Message()));
        program_file::Tell(self, other, editor::Text(STRINGS_SAVING_LOADING, str_saving_loading::Could_not_save));
        return false;
    }

    Value target(path.c_str()), file;
    qwl::CallBuiltin(self, other, file.get(), ref_file_text_open_write, target);
    if (editor::Number(file) < 0) {
        program_file::Tell(self, other, editor::Text(STRINGS_SAVING_LOADING, str_saving_loading::Could_not_save));
        return false;
    }
    Value ignored;
    for (Line& line : lines) {
        qwl::CallBuiltin(self, other, ignored.get(), ref_file_text_write_string, file, line.text);
        if (line.block)
            program_file::Log(self, other, editor::Text(STRINGS_SAVING_LOADING, str_saving_loading::Block_written));
        qwl::CallBuiltin(self, other, ignored.get(), ref_file_text_writeln, file);
    }
    // The close answers whether the program reached the disk under its name;
    // the old file stays whole when it did not.
    Value saved;
    qwl::CallBuiltin(self, other, saved.get(), ref_file_text_close, file);
    program_file::Log(self, other, editor::Text(STRINGS_SAVING_LOADING, str_saving_loading::File_Closed));
    if (!editor::Truth(saved)) {
        program_file::Tell(self, other, editor::Text(STRINGS_SAVING_LOADING, str_saving_loading::Could_not_save));
        return false;
    }
    return true;
}

}  // namespace

// save_program(name): name is the program name without the extension.
RValue* qwl_Script_save_program(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_save_program");
    RValue_InitUndefined(result);
    const Value name = argc > 0 && args[0] != nullptr ? Value(*args[0]) : Value();
    SaveProgram(self, other, program_file::TextOf(name));
    return result;
}

RValue* qwl_Script_save_program_as(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_save_program_as");
    RValue_InitUndefined(result);
    Value prompt = editor::Text(STRINGS_SAVING_LOADING, str_saving_loading::Enter_a_name_for_your);
    Value answer = editor::Text(STRINGS_SAVING_LOADING, str_saving_loading::myprogram);
    std::string name;
    for (;;) {
        Value reply;
        qwl::CallBuiltin(self, other, reply.get(), ref_get_string, prompt, answer);
        answer = reply;
        name = program_file::TextOf(answer);
        if (records::NameAcceptable(name)) break;
        program_file::Log(self, other, program_file::Joined(str_saving_loading::Refused_name, name));
        program_file::Tell(self, other, editor::Text(STRINGS_SAVING_LOADING, str_saving_loading::Name_refused));
    }
    if (program_file::Exists(self, other, program_file::ProgramPath(name))) {
        Value question = editor::Text(STRINGS_SAVING_LOADING, str_saving_loading::You_already_have_a_program);
        Value replace;
        qwl::CallBuiltin(self, other, replace.get(), ref_show_question, question);
        if (!editor::Truth(replace)) return result;
    }
    // A name whose file was not written is not remembered: the quick save
    // would write to it unasked, and the top bar would name a file that may
    // not exist.
    if (SaveProgram(self, other, name)) qwl::Set(editor::Controller(), row_save_as_name, Value(name.c_str()));
    return result;
}

}  // namespace game
