// Saving and loading programs on the live room, with the dialogs answered
// by a script and the files in the run's own save area: the quick save's
// file against a golden file, the name query's flows, a save and load that
// gives the same grid back, damaged files and files that are gone.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "game/os/program_records.h"
#include "runner/dialog/dialog.h"
#include "runner/input/io_window_handlers.h"
#include "tests/game/editor/editor_fixture.h"
#include "tests/game/os/program_dump.h"

namespace program_files_test {

using namespace editor_fixture;
namespace ed = game::editor;

void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

std::string Programs() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Corvellan/myprograms/"; }

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return "(none)";
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The line with field `index` (0 = the first after the tag) replaced.
std::string WithField(const std::string& line, size_t index, const std::string& field)
{
    const std::vector<std::string_view> fields = game::program_records::SplitFields(line);
    std::string changed(fields[0]);
    for (size_t i = 1; i < fields.size(); ++i) changed += "::" + std::string(i - 1 == index ? field : fields[i]);
    return changed;
}

// Line ends made visible, so that a file's text fits on one fact line.
std::string Visible(const std::string& text)
{
    std::string shown;
    for (const char c : text)
        shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return shown;
}

// --- the dialogs --------------------------------------------------------------

ScriptedDialogForm s_form;

DialogAnswer Ok(const char* text = "") { return {true, text, ""}; }
DialogAnswer Refuse() { return {}; }

void Answer(std::initializer_list<DialogAnswer> answers)
{
    s_form.answers.assign(answers.begin(), answers.end());
    s_form.shown.clear();
    Dialog_SetForm(&s_form);
}

// What was shown: "query[default]", "question", "message".
std::string Shown()
{
    std::string text;
    for (const ScriptedDialogForm::Shown& shown : s_form.shown) {
        if (!text.empty()) text += " ";
        if (shown.kind == DIALOG_TEXT_QUERY) text += "query[" + shown.text + "]";
        if (shown.kind == DIALOG_QUESTION) text += "question";
        if (shown.kind == DIALOG_MESSAGE) text += "message";
    }
    return text;
}

std::string LastMessage()
{
    for (auto shown = s_form.shown.rbegin(); shown != s_form.shown.rend(); ++shown)
        if (shown->kind == DIALOG_MESSAGE) return shown->prompt;
    return "(none)";
}

// --- the program --------------------------------------------------------------

Value Con() { return ed::Controller(); }
std::string SaveAsName() { return Read(Con(), game::row_save_as_name); }

Value NewLabel(double number, const char* text, double location)
{
    Value x(0.0), depth(-50.0), object(static_cast<double>(game::OBJ_LABEL)), label;
    qwl::CallBuiltin(nullptr, nullptr, label.get(), game::ref_instance_create_depth, x, x, depth, object);
    qwl::Set(label, game::row_color, Value(255.0));
    qwl::Set(label, game::row_text, Value(text));
    qwl::Set(label, game::row_location, Value(location));
    qwl::Set(label, game::row_number, Value(number));
    qwl::Set(Pane(), game::row_labelnum, Value(number + 1));
    return label;
}

void ClearProgram()
{
    ClearMemory();
    ed::DestroyInstance(nullptr, nullptr, Value(static_cast<double>(game::OBJ_LABEL)));
    qwl::Set(Pane(), game::row_labelnum, Value(0.0));
}

// MOV "8B /r" at 10 with its ModR/M byte at 11, and a label at 10.
void GoldenProgram()
{
    ClearProgram();
    PlaceBlock(Palette(PAL_MOV), 10);
    NewLabel(0, "loop start!", 10);
}

using program_dump::Dump;
using program_dump::Labels;

// The labels' numbers, in order.
std::string LabelNumbers()
{
    std::set<std::string> numbers;
    for (const Value& label : Labels()) numbers.insert(Read(label, game::row_number));
    std::string text;
    for (const std::string& number : numbers) text += number + " ";
    return text;
}

void SaveAs() { Script(game::SCRIPT_SAVE_PROGRAM_AS); }
void Save(const char* name) { Script(game::SCRIPT_SAVE_PROGRAM, name); }
void Load(const char* file) { Script(game::SCRIPT_LOAD_PROGRAM, file); }

// --- the quick save -----------------------------------------------------------

int32_t s_frame = 0;
void SteppedController(CInstance* self, CInstance* other)
{
    ++s_frame;
    if (s_frame == 1) {
        GoldenProgram();
        Answer({Ok("golden")});
        // Handed over in this frame, seen by the next Step.
        IO_KeyDownEvent(17, 4, false);
        IO_KeyDownEvent('S', 4, false);
    }
    game::qwl_Object_con_Step_0(self, other);
}

TEST(ProgramFiles, QuickSaveWritesTheGoldenFile)
{
    const game_run::Run run = game_run::RunGame(
        4,
        [] {
            NoteEffects();
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(SteppedController));
        },
        [](std::FILE* out) {
            Fact(out, "shown", Shown());
            Fact(out, "name", SaveAsName());
            Fact(out, "path", Programs() + "golden.cvlp");
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("shown"), "query[myprogram]");
    EXPECT_EQ(run.Fact("name"), "golden");
    const std::string written = FileText(run.Fact("path"));
    const std::string golden = std::string(CORVELLAN_GOLDEN_DIR) + "/mov_modrm_label.cvlp";
    const char* update = std::getenv("CORVELLAN_UPDATE_GOLDEN");
    if (update != nullptr && update[0] == '1') WriteFile(golden, written);
    EXPECT_EQ(Visible(written), Visible(FileText(golden)));
}

// --- the name query -----------------------------------------------------------

int32_t s_deletes = 0;
void NoteDelete(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_deletes;
    RValue_InitReal(&result, 0);
}

void SaveAsScenarios(std::FILE* out)
{
    GoldenProgram();
    std::filesystem::remove_all(Programs());
    const auto report = [out](const std::string& key) {
        Fact(out, key, Shown() + " | " + SaveAsName());
        std::string files;
        const std::filesystem::path area = std::filesystem::path(Programs()).parent_path().parent_path();
        if (std::filesystem::exists(area))
            for (const auto& entry : std::filesystem::directory_iterator(area))
                files += entry.path().filename().string() + "/";
        std::set<std::string> programs;
        if (std::filesystem::exists(Programs()))
            for (const auto& entry : std::filesystem::directory_iterator(Programs()))
                programs.insert(entry.path().filename().string());
        for (const std::string& program : programs) files += program + " ";
        Fact(out, key + "_files", files);
    };

    // A cancelled query answers the empty name: the file ".cvlp", and the
    // quick save goes on asking.
    qwl::Set(Con(), game::row_save_as_name, Value(""));
    Answer({Refuse()});
    SaveAs();
    report("cancel");
    // The offered name, taken as it is.
    Answer({Ok("myprogram")});
    SaveAs();
    report("default");
    const std::string first = FileText(Programs() + "myprogram.cvlp");
    // The file exists: "No" writes nothing and keeps the name the program had.
    qwl::Set(Con(), game::row_save_as_name, Value(""));
    PlaceBlock(Palette(PAL_HLT), 50);
    Answer({Ok("myprogram"), Refuse()});
    SaveAs();
    report("no");
    Fact(out, "no_unchanged", FileText(Programs() + "myprogram.cvlp") == first ? "yes" : "no");
    // "Yes" replaces it, without deleting the old file first.
    Builtin_Replace("file_delete", NoteDelete);
    Answer({Ok("myprogram"), Ok()});
    SaveAs();
    report("yes");
    Fact(out, "yes_deletes", std::to_string(s_deletes));
    Fact(out, "yes_changed", FileText(Programs() + "myprogram.cvlp") != first ? "yes" : "no");
    // Names that would lead out of the folder are refused and asked again,
    // offered back; any other name stands as typed.
    qwl::Set(Con(), game::row_save_as_name, Value(""));
    Answer({Ok("../up"), Ok(), Ok("a\\b"), Ok(), Ok("fine")});  // a message takes an answer too
    SaveAs();
    report("refused");
    Fact(out, "refused_message", LastMessage());
    Answer({Ok("tab\there"), Ok(), Ok("c:d")});
    SaveAs();
    report("refused_then_colon");
    // save_program on its own refuses such a name too.
    Answer({});
    Save("x/y");
    report("save_refused");
}

TEST(ProgramFiles, SaveAsAsksForANameAndBeforeReplacing)
{
    const game_run::Run run = RunEditor(SaveAsScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("error"), "(none)");
    EXPECT_EQ(run.Fact("cancel"), "query[myprogram] | ");
    EXPECT_EQ(run.Fact("cancel_files"), "myprograms/.cvlp ");
    EXPECT_EQ(run.Fact("default"), "query[myprogram] | myprogram");
    EXPECT_EQ(run.Fact("default_files"), "myprograms/.cvlp myprogram.cvlp ");
    EXPECT_EQ(run.Fact("no"), "query[myprogram] question | ");
    EXPECT_EQ(run.Fact("no_unchanged"), "yes");
    EXPECT_EQ(run.Fact("yes"), "query[myprogram] question | myprogram");
    EXPECT_EQ(run.Fact("yes_changed"), "yes");
    EXPECT_EQ(run.Fact("yes_deletes"), "0");
    EXPECT_EQ(run.Fact("refused"), "query[myprogram] message query[../up] message query[a\\b] | fine");
    EXPECT_EQ(run.Fact("refused_files"), "myprograms/.cvlp fine.cvlp myprogram.cvlp ");
    EXPECT_EQ(run.Fact("refused_message"),
              "A name cannot hold \"/\", \"\\\", \"..\" or control characters. Please choose another name.");
    EXPECT_EQ(run.Fact("refused_then_colon"), "query[myprogram] message query[tab\there] | c:d");
    EXPECT_EQ(run.Fact("save_refused"), "message | c:d");
    EXPECT_EQ(run.Fact("save_refused_files"), "myprograms/.cvlp c:d.cvlp fine.cvlp myprogram.cvlp ");
}

// --- the round trip -----------------------------------------------------------

void RoundTripScenarios(std::FILE* out)
{
    ClearProgram();
    PlaceBlock(Palette(PAL_MOV), 10);
    const Value modrm = Cell(11);
    qwl::Set(modrm, game::row_mode, Value(3.0));
    qwl::Set(modrm, game::row_modrm_source, Value(1.0));
    qwl::Set(modrm, game::row_modrm_dest, Value(2.0));
    Value update = qwl::Get(modrm, game::row_update_mode);
    qwl::CallMethod(nullptr, nullptr, *update.get());
    // Saved with two decimals, read back rounded to them.
    qwl::Set(PlaceBlock(Palette(PAL_IMM32), 20), game::row_value, Value(1.006));
    PlaceBlock(Palette(PAL_HLT), 998);
    PlaceBlock(Palette(PAL_HLT), 999);   // the end of the stack: not saved
    PlaceBlock(Palette(PAL_HLT), 1000);  // the display buffer: not saved
    NewLabel(0, "loop start!", 10);
    NewLabel(1, "end", 998);
    Answer({});
    Save("trip");
    Fact(out, "before", Dump());

    // New, with a block of its own that the load replaces.
    ClearProgram();
    PlaceBlock(Palette(PAL_HLT), 0);
    qwl::Set(Con(), game::row_save_as_name, Value(""));
    Answer({});
    Load("trip.cvlp");
    Fact(out, "after", Dump());
    Fact(out, "after_name", SaveAsName());
    Fact(out, "after_numbers", LabelNumbers());
    Fact(out, "after_shown", Shown());
    Fact(out, "after_machine",
         Read(qwl::Target(static_cast<double>(game::OBJ_COMPONENT_CONTROL_UNIT)), game::row_data) + " " +
             Read(qwl::Target(static_cast<double>(game::OBJ_COMPONENT_ISBQ)), game::row_data));
    Fact(out, "after_imm_editor", Read(Cell(20), game::row_show_imm_editor));
    Fact(out, "after_sizes", Read(Cell(10), game::row_width) + " " + Read(Cell(10), game::row_args));
    // Loaded labels keep texts, which their Step reads as numbers.
    RunEvent(game::OBJ_LABEL, game::qwl_Object_label_Step_0);
    Fact(out, "after_label_step", "ran");

    // Saved again, a loaded label's location carries its line end along,
    // and the empty line after it is skipped on the next load.
    Save("trip");
    const std::string again = FileText(Programs() + "trip.cvlp");
    Fact(out, "again_tail", Visible(again.substr(again.find("LABEL"))));
    Load("trip.cvlp");
    Fact(out, "again", Dump());
    Fact(out, "again_shown", Shown());
}

TEST(ProgramFiles, SaveNewAndLoadGiveTheSameGrid)
{
    const game_run::Run run = RunEditor(RoundTripScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("error"), "(none)");
    const std::string before = run.Fact("before");
    EXPECT_NE(before.find("998:"), std::string::npos);
    EXPECT_NE(before.find("1000:"), std::string::npos);
    std::string expected = before;
    // The end of the stack and the display buffer stay out of the file;
    // label texts keep their letters and digits.
    expected.erase(expected.find("999:"), expected.find("L:") - expected.find("999:"));
    expected.replace(expected.find("loop start!"), 11, "loopstart");
    expected.replace(expected.find(",1.006,"), 7, ",1.01,");
    EXPECT_EQ(run.Fact("after"), expected);
    EXPECT_EQ(run.Fact("after_name"), "trip");
    EXPECT_EQ(run.Fact("after_numbers"), "0 1 ");
    EXPECT_EQ(run.Fact("after_shown"), "");
    EXPECT_EQ(run.Fact("after_machine"), "0 array6");
    EXPECT_EQ(run.Fact("after_imm_editor"), "false");
    EXPECT_EQ(run.Fact("after_sizes"), "200 array1");
    EXPECT_EQ(run.Fact("after_label_step"), "ran");
    // The labels are made in the order of the file they were read from, and
    // the runtime visits the newest first: a save writes them back reversed.
    EXPECT_EQ(run.Fact("again_tail"), "LABEL::255::loopstart::10\\r\\n\\r\\nLABEL::255::end::998\\r\\n\\r\\n");
    EXPECT_EQ(run.Fact("again"), expected);
    EXPECT_EQ(run.Fact("again_shown"), "");
    // The debug log of a save and of a load.
    for (const char* line :
         {"myprograms\\trip.cvlp", "Block written.", "File Closed.", "Spawned a MODRM BYTE at location: ", "MODE: 3"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line;
}

// --- damaged and missing files ------------------------------------------------

void DamagedScenarios(std::FILE* out)
{
    GoldenProgram();
    Answer({});
    Save("good");
    const std::string good = FileText(Programs() + "good.cvlp");
    const std::string mov = good.substr(0, good.find("\r\n") + 2);
    std::string modrm = good.substr(mov.size());
    modrm = modrm.substr(0, modrm.find("\r\n") + 2);
    const std::string damaged = good + "BLOCK::MOV::4210752\r\n" +                // short record
                                WithField(mov, 1, "abc") +                        // "abc" number
                                WithField(mov, 7, "5000") +                       // cell 5000
                                WithField(WithField(modrm, 7, "12"), 14, "20") +  // distance 20
                                WithField(mov, 13, "maybe\r\n") +                 // bad bool
                                "REMARK::not a record\r\n" + "\r\n";              // unknown tag, empty line
    WriteFile(Programs() + "damaged.cvlp", damaged);
    ClearProgram();
    Answer({});
    Load("damaged.cvlp");
    Fact(out, "damaged", Dump());
    Fact(out, "damaged_shown", Shown() + " " + LastMessage());
    Fact(out, "damaged_name", SaveAsName());

    // The distance to the opcode block: its cell, or down to cell 0 at most.
    ClearProgram();
    PlaceBlock(Palette(PAL_MOV), 10);
    std::string distances = std::to_string(game::program_records::OpcodeDistance(11)) + " ";
    ed::SetCell(10, Value(0.0));
    for (int32_t cell : {11, 1, 0}) distances += std::to_string(game::program_records::OpcodeDistance(cell)) + " ";
    Fact(out, "distances", distances);
    ClearProgram();
    GoldenProgram();

    // A file that is gone, or a name that leads out of the folder, leaves
    // the program as it is.
    qwl::Set(Con(), game::row_save_as_name, Value("keep"));
    const std::string current = Dump();
    for (const char* file : {"gone.cvlp", "../escape.cvlp", "a:b.cvlp", "noextension", ".cvlp"}) {
        Answer({});
        Load(file);
        Fact(out, std::string("missing_") + file,
             std::string(Dump() == current ? "kept " : "changed ") + SaveAsName() + " " + Shown());
    }
    Fact(out, "missing_message", LastMessage());
}

TEST(ProgramFiles, DamagedRecordsAreLeftOutAndCountedAndMissingFilesKeepTheProgram)
{
    const game_run::Run run = RunEditor(DamagedScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("error"), "(none)");
    EXPECT_EQ(run.Fact("damaged"), "10:MOV,8B /r,10,0,1,c- 11:/r,{varying},11,0,1,-m,300< L:loopstart@10 labelnum 1");
    EXPECT_EQ(run.Fact("damaged_shown"),
              "message 5 damaged line(s) of this program file could not be read and were left out.");
    EXPECT_EQ(run.Fact("damaged_name"), "damaged");
    EXPECT_EQ(run.Fact("distances"), "1.000000 11.000000 1.000000 0.000000 ");
    for (const char* file : {"gone.cvlp", "../escape.cvlp", "a:b.cvlp", "noextension", ".cvlp"})
        EXPECT_EQ(run.Fact(std::string("missing_") + file), "kept keep message") << file;
    EXPECT_EQ(run.Fact("missing_message"), "This program could not be opened. Your current program is unchanged.");
    // One log line a damaged record, with its reason.
    EXPECT_NE(run.output.find("Skipped a damaged record (the cell is outside the grid)"), std::string::npos);
}

}  // namespace program_files_test
