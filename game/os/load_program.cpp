// load_program(file name): the program of "myprograms\<file name>" takes the
// place of the one in the grid. The whole file is read and its records
// checked first; a file that cannot be opened, is far larger than any
// program or holds lines of which none is a block or a label leaves the
// current program as it was and says so. An empty file is what a save of
// an empty grid writes, and loads as that empty program. Then the grid,
// the labels, the control unit's block and the prefetch queue are cleared
// and rebuilt from the usable records in file order; the damaged ones are
// left out with a line in the debug log each and one message to the player
// with their count. A block for a cell an earlier record filled takes the
// cell, and the earlier block goes. Every record is read, to the end of the
// file (the size limit bounds it): labels take no cells, and a block for a
// cell outside the grid is a damaged record. Each label is made as its
// record is read, numbered by its place among the labels. At the end the
// program's name becomes the controller's save_as_name, so a quick save
// writes back to the same file. The script answers nothing, or 1 when it
// left the program as it was.
#include <algorithm>
#include <string>
#include <vector>

#include "game/editor/editor_support.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "game/os/file_guard.h"
#include "game/os/program_file.h"
#include "game/os/program_records.h"

namespace game {

namespace {

using editor::Value;
namespace records = program_records;

constexpr int32_t kPrefetchEntries = 6;

struct ReadLine {
    Value text;
    records::ProgramRecord record;
};

Value SavingText(int32_t text) { return editor::Text(STRINGS_SAVING_LOADING, text); }
Value TextValue(const std::string& text) { return Value(text.c_str()); }

enum class Opened { Read, NotOpened, TooLarge };

// The lines of the file with their records, every one to the end of the
// file; a block record names a cell of the grid's `cells`.
Opened ReadFile(CInstance* self, CInstance* other, const std::string& path, int32_t cells,
                std::vector<ReadLine>* lines)
{
    if (!program_file::Exists(self, other, path)) return Opened::NotOpened;
    if (file_guard::TooLarge(self, other, path, file_guard::kProgramFileLimit)) return Opened::TooLarge;
    Value target(path.c_str()), file, ended, ignored;
    qwl::CallBuiltin(self, other, file.get(), ref_file_text_open_read, target);
    if (editor::Number(file) < 0) return Opened::NotOpened;
    for (;;) {
        qwl::CallBuiltin(self, other, ended.get(), ref_file_text_eof, file);
        if (editor::Truth(ended)) break;
        ReadLine line;
        qwl::CallBuiltin(self, other, line.text.get(), ref_file_text_readln, file);
        line.record = records::ReadRecord(program_file::TextOf(line.text), cells);
        // Lines that are no record (empty ones, unknown tags) only go to the
        // debug log: a file of little else logs a bounded number of them.
        if (line.record.kind == records::RecordKind::Other && lines->size() >= 2 * static_cast<size_t>(cells))
            continue;
        lines->push_back(std::move(line));
    }
    qwl::CallBuiltin(self, other, ignored.get(), ref_file_text_close, file);
    return Opened::Read;
}

// A block or a label: something the load builds.
bool Usable(const ReadLine& line)
{
    return line.record.kind == records::RecordKind::Block || line.record.kind == records::RecordKind::Label;
}

Value NewArray(CInstance* self, CInstance* other, double length)
{
    Value size(length), zero(0.0), array;
    qwl::CallBuiltin(self, other, array.get(), ref_array_create, size, zero);
    return array;
}

// The program, its labels and what the machine showed of it go.
void Clear(CInstance* self, CInstance* other, double cells)
{
    const Value pane = editor::CodePane();
    editor::DestroyInstance(self, other, Value(static_cast<double>(OBJ_BLOCK)));
    qwl::Set(pane, row_blocks_array, NewArray(self, other, cells));
    editor::DestroyInstance(self, other, Value(static_cast<double>(OBJ_LABEL)));
    qwl::Set(pane, row_labelnum, Value(0.0));
    qwl::Set(qwl::Target(static_cast<double>(OBJ_COMPONENT_CONTROL_UNIT)), row_data, Value(0.0));
    qwl::Set(qwl::Target(static_cast<double>(OBJ_COMPONENT_ISBQ)), row_data, NewArray(self, other, kPrefetchEntries));
}

Value NewRecord(CInstance* self, CInstance* other, int32_t row, Value* fields, int32_t count)
{
    RValue callee = *Value(ScriptRow_Id(row)).get();
    RValue* pointers[20] = {&callee};
    for (int32_t i = 0; i < count; ++i) pointers[i + 1] = fields[i].get();
    Value record;
    Builtin_CallRow(self, other, record.get(), count + 1, &ref_NewQWLObject, pointers);
    return record;
}

Value Create(CInstance* self, CInstance* other, GameObject object, double depth, Value& record)
{
    Value zero(0.0), layer(depth), index(static_cast<double>(object)), instance;
    qwl::CallBuiltin(self, other, instance.get(), ref_instance_create_depth, zero, zero, layer, index, record);
    return instance;
}

void BuildBlock(CInstance* self, CInstance* other, const records::BlockRecord& block)
{
    constexpr int32_t kShared = 13;
    Value fields[kShared + 4] = {TextValue(block.instruction_name),
                                 Value(block.main_color),
                                 Value(block.secondary_color),
                                 TextValue(block.opcode),
                                 TextValue(block.purpose),
                                 Value(block.instruction_width),
                                 Value(block.creates_modrm),
                                 Value(block.ram_position),
                                 TextValue(block.longname),
                                 TextValue(block.subtitle),
                                 Value(block.occupancy),
                                 Value(block.instruction),
                                 Value(block.value)};
    if (!block.is_modrm) {
        Value record = NewRecord(self, other, SCRIPT_LOADED_BLOCK_RECORD, fields, kShared);
        editor::SetCell(block.cell, Create(self, other, OBJ_BLOCK, 0, record));
    } else {
        const Value position = TextValue(block.position_text);
        program_file::Log(self, other, position);
        fields[kShared] = block.opcode_cell >= 0 ? editor::Cell(block.opcode_cell) : Value(0.0);
        fields[kShared + 1] = Value(block.modrm_source);
        fields[kShared + 2] = Value(block.modrm_dest);
        fields[kShared + 3] = Value(block.mode);
        Value record = NewRecord(self, other, SCRIPT_LOADED_MODRM_BLOCK_RECORD, fields, kShared + 4);
        const Value byte = Create(self, other, OBJ_MOD_RM_BYTE_BLOCK, 0, record);
        editor::SetCell(block.cell, byte);
        program_file::Log(self, other, SavingText(str_saving_loading::Spawned_a_MODRM_BYTE_at));
        program_file::Log(self, other, position);
        program_file::Log(self, other, program_file::Joined(str_saving_loading::MODE, block.mode_text));
        Value method = qwl::Get(byte, row_update_mode);
        qwl::CallMethod(self, other, *method.get());
    }
    qwl::Set(editor::Cell(block.cell), row_show_imm_editor, Value(false));
}

void BuildLabel(CInstance* self, CInstance* other, const records::LabelRecord& label, double number)
{
    Value fields[] = {TextValue(label.color), TextValue(label.text), TextValue(label.location), Value(number)};
    Value record = NewRecord(self, other, SCRIPT_LABEL_RECORD, fields, 4);
    Create(self, other, OBJ_LABEL, -50, record);
}

void LogSkipped(CInstance* self, CInstance* other, const std::string& problem, const Value& line)
{
    Value format = SavingText(str_saving_loading::Skipped_record), reason = TextValue(problem), text(line), message;
    qwl::CallBuiltin(self, other, message.get(), ref_string, format, reason, text);
    program_file::Log(self, other, message);
}

// Builds what the lines describe; answers how many records were left out.
int32_t Build(CInstance* self, CInstance* other, const std::vector<ReadLine>& lines)
{
    int32_t skipped = 0;
    const Value pane = editor::CodePane();
    for (const ReadLine& line : lines) {
        program_file::Log(self, other, line.text);
        try {
            switch (line.record.kind) {
            case records::RecordKind::Block: {
                // A later record for a filled cell takes it; the block it
                // replaces goes, so that no block stands outside the grid.
                const Value earlier = editor::Cell(line.record.block.cell);
                if (!editor::IsEmpty(earlier)) editor::DestroyInstance(self, other, earlier);
                BuildBlock(self, other, line.record.block);
                break;
            }
            case records::RecordKind::Label: {
                const double number = editor::Number(qwl::Get(pane, row_labelnum));
                BuildLabel(self, other, line.record.label, number);
                qwl::Set(pane, row_labelnum, Value(number + 1));
                break;
            }
            case records::RecordKind::Malformed:
                LogSkipped(self, other, line.record.problem, line.text);
                ++skipped;
                break;
            case records::RecordKind::Other: break;
            }
        } catch (OVQWLException& exception) {
            qwl::Caught caught(exception);
            LogSkipped(self, other, caught.Message(), line.text);
            ++skipped;
        }
    }
    return skipped;
}

}  // namespace

// load_program(file name): the name as the file browser lists it, ".cvlp" included.
RValue* qwl_Script_load_program(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_load_program");
    RValue_InitUndefined(result);
    const std::string fileName = program_file::TextOf(argc > 0 && args[0] != nullptr ? Value(*args[0]) : Value());
    const std::string extension = program_file::TextOf(SavingText(str_saving_loading::cvlp));
    const bool named = fileName.size() >= extension.size() &&
                       fileName.compare(fileName.size() - extension.size(), extension.size(), extension) == 0;
    const std::string name = named ? fileName.substr(0, fileName.size() - extension.size()) : fileName;
    const std::string path = program_file::TextOf(SavingText(str_saving_loading::myprograms)) + fileName;

    const double cells =
        editor::Number(qwl::Get(qwl::Target(static_cast<double>(OBJ_V_OPERATING_SYSTEM)), row_end_of_displaybuffer)) +
        1;
    std::vector<ReadLine> lines;
    Opened opened = Opened::NotOpened;
    if (named && records::NameAcceptable(name) && cells >= 1 && cells <= editor::kMemoryCells)
        opened = ReadFile(self, other, path, static_cast<int32_t>(cells), &lines);
    // A file that is gone, too large or has lines but no block or label
    // among them leaves the program, and the name a quick save writes to,
    // as they were.
    int32_t refusal = -1;
    if (opened == Opened::NotOpened)
        refusal = str_saving_loading::Could_not_open;
    else if (opened == Opened::TooLarge)
        refusal = str_saving_loading::Too_large;
    else if (!lines.empty() && std::none_of(lines.begin(), lines.end(), Usable))
        refusal = str_saving_loading::No_program;
    if (refusal >= 0) {
        program_file::Log(self, other, program_file::Joined(refusal, " " + fileName));
        program_file::Tell(self, other, SavingText(refusal));
        RValue_InitReal(result, 1);
        return result;
    }

    const Value controller = editor::Controller();
    qwl::Set(controller, row_save_as_name, SavingText(str_saving_loading::empty_2));
    Clear(self, other, cells);
    const int32_t skipped = Build(self, other, lines);
    qwl::Set(controller, row_save_as_name, TextValue(name));
    program_file::Log(self, other, TextValue(name));
    if (skipped > 0) {
        Value format = SavingText(str_saving_loading::Records_skipped), count(static_cast<double>(skipped)), message;
        qwl::CallBuiltin(self, other, message.get(), ref_string, format, count);
        program_file::Tell(self, other, message);
    }
    return result;
}

}  // namespace game
