// Program, macro and settings files that could lose the player's work or
// hold the game, on the live room with the dialogs answered by a script:
// files that hold no program (and an empty one, which is a program), name a
// cell twice, hold more records than the grid has cells or are far too
// large; saves that do not reach the disk (writes past
// a file-size limit fail as on a full disk); a macro file that is a named
// pipe; and the unfinished saves of a killed run, cleared at the start.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/dialog/dialog.h"
#include "runner/room/variables/instance_targets.h"
#include "tests/game/editor/editor_fixture.h"
#include "tests/game/os/program_dump.h"
#include "tests/support/file_size_limit.h"

namespace file_safety_test {

using namespace editor_fixture;
namespace ed = game::editor;
namespace fs = std::filesystem;

void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

std::string Area() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Corvellan/"; }

std::string FileText(const std::string& relative)
{
    std::ifstream file(Area() + relative, std::ios::binary);
    if (!file) return "(none)";
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::string& relative, const std::string& text, uintmax_t size = 0)
{
    const std::string path = Area() + relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    if (size > text.size()) fs::resize_file(path, size);  // sparse: no disk spent
}

ScriptedDialogForm s_form;
std::string Messages()
{
    std::string text;
    for (const ScriptedDialogForm::Shown& shown : s_form.shown)
        if (shown.kind == DIALOG_MESSAGE) text += (text.empty() ? "" : " | ") + shown.prompt;
    s_form.shown.clear();
    return text.empty() ? "(none)" : text;
}

Value Con() { return ed::Controller(); }
std::string SaveAsName() { return Read(Con(), game::row_save_as_name); }
void Save(const char* name) { Script(game::SCRIPT_SAVE_PROGRAM, name); }
// The script's answer: nothing when it loaded, 1 when it kept the program.
std::string Load(const char* file) { return editor_fixture::Text(Script(game::SCRIPT_LOAD_PROGRAM, file)); }

int32_t Count(game::GameObject object)
{
    int32_t count = 0;
    Value target = qwl::Target(static_cast<double>(object));
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    qwl::WithLoop with(self, other, *target.get());
    if (with.Runs()) do {
            ++count;
        } while (with.Next());
    return count;
}

// MOV "8B /r" at 10 with its ModR/M byte at 11.
void Program()
{
    ClearMemory();
    PlaceBlock(Palette(PAL_MOV), 10);
}

void Loads(std::FILE* out)
{
    Dialog_SetForm(&s_form);
    Program();
    Save("good");
    const std::string good = FileText("myprograms/good.cvlp");
    std::string wide = "\xFF\xFE";
    for (const char c : good) wide += std::string(1, c) + '\0';
    WriteFile("myprograms/empty.cvlp", "");
    WriteFile("myprograms/blank.cvlp", "\r\n\r\nREMARK::x\r\n");
    WriteFile("myprograms/wide.cvlp", wide);
    WriteFile("myprograms/huge.cvlp", good, 40u << 20);

    // Nothing usable, or far too large: the program and the quick save's
    // name stay, and the file is never written over.
    qwl::Set(Con(), game::row_save_as_name, Value("good"));
    const std::string program = program_dump::Dump();
    for (const char* file : {"blank.cvlp", "wide.cvlp", "huge.cvlp"}) {
        const std::string answer = Load(file);
        const std::string name = SaveAsName();
        Save(name.c_str());  // what Ctrl+S does with that name
        Fact(out, std::string("load_") + file,
             answer + " " + std::string(program_dump::Dump() == program ? "kept " : "changed ") + name + " " +
                 std::to_string(FileText(std::string("myprograms/") + file).size()) + " " + Messages());
    }

    // An empty file is what a save of an empty grid writes: it loads as
    // that empty program.
    const std::string answer = Load("empty.cvlp");
    Fact(out, "load_empty", answer + " " + program_dump::Dump() + " [" + SaveAsName() + "] " + Messages());

    // A cell named twice: the later record takes it and the earlier block
    // goes, no block left outside the grid (the ModR/M byte read between
    // them names the earlier one, which is gone).
    const std::string mov = good.substr(0, good.find("\r\n") + 2);
    WriteFile("myprograms/twice.cvlp", good + mov);
    ClearMemory();
    Load("twice.cvlp");
    Fact(out, "twice", program_dump::Dump() + " blocks " + std::to_string(Count(game::OBJ_BLOCK)) + " " + Messages());

    // More records than the grid has cells: labels take none, so every
    // record is read to the end; a block for a cell past memory is damaged
    // and left out, the one after it still goes to its cell.
    std::string many;
    for (int i = 0; i < 1500; ++i) many += "LABEL::255::a::5\r\n";
    many += "BLOCK::HLT::1::2::F4::p::1::0::1400::Halt::F4::1::7::244::0\r\n";
    many += "BLOCK::HLT::1::2::F4::p::1::0::5::Halt::F4::1::7::244::0\r\n";
    WriteFile("myprograms/many.cvlp", many);
    Load("many.cvlp");
    Fact(out, "many", Read(Pane(), game::row_labelnum) + " " + std::to_string(Count(game::OBJ_LABEL)) + " " +
                          Read(Cell(5), game::row_instruction_name) + " " + std::to_string(Count(game::OBJ_BLOCK)) + " " +
                          SaveAsName() + " " + Messages());

    // Labels that mark addresses past either end of memory load like any
    // other: a label is drawn wherever its address falls.
    WriteFile("myprograms/far.cvlp", "LABEL::255::after::1400\r\nLABEL::255::before::-3\r\n");
    Load("far.cvlp");
    RunEvent(game::OBJ_LABEL, game::qwl_Object_label_Step_0);
    Fact(out, "far", Read(Pane(), game::row_labelnum) + " " + std::to_string(Count(game::OBJ_LABEL)) + " " +
                         Messages());
}

CInstance* Os() { return Target_FirstLiveOfObject(game::OBJ_V_OPERATING_SYSTEM); }

void GenerateMacro(const char* name)
{
    qwl::Set(qwl::Target(Os()), game::row_macromaker_macroname, Value(name));
    qwl::Set(qwl::Target(Os()), game::row_macromaker_firstaddress, Value(10.0));
    qwl::Set(qwl::Target(Os()), game::row_macromaker_lastaddress, Value(11.0));
    Value ignored;
    game::qwl_Script_generate_macro(Os(), Os(), ignored.get(), 0, nullptr);
}

Value Import(const char* file)
{
    Value method(*qwl::Member(Os(), game::row_import_macro)), name(file);
    return qwl::CallMethod(Os(), Os(), *method.get(), name);
}

void Saves(std::FILE* out)
{
    Dialog_SetForm(&s_form);
    Program();
    Save("kept");
    // A file the player made private stays private when saved again.
    chmod((Area() + "myprograms/kept.cvlp").c_str(), 0600);
    Save("kept");
    struct stat info {};
    stat((Area() + "myprograms/kept.cvlp").c_str(), &info);
    Fact(out, "private_mode", std::to_string(info.st_mode & 0777));
    GenerateMacro("mac");
    const std::string program = FileText("myprograms/kept.cvlp");
    const std::string macro = FileText("mymacros/mac.cvlm");
    Fact(out, "first_saves", Messages());

    // The disk takes no more: both saves say so and the old files stay whole.
    PlaceBlock(Palette(PAL_HLT), 20);
    std::fflush(nullptr);  // the run's own output files are past the limit too
    std::string saves, savedAs;
    {
        FileSizeLimit limit(16);
        Save("kept");
        GenerateMacro("mac");
        saves = Messages();
        // Saved as a new name, which the quick save would then use unasked.
        qwl::Set(Con(), game::row_save_as_name, Value(""));
        s_form.answers = {{true, "other", ""}};
        Script(game::SCRIPT_SAVE_PROGRAM_AS);
        savedAs = "[" + SaveAsName() + "] " + Messages();
    }
    Fact(out, "full_saves", saves);
    Fact(out, "full_save_as", savedAs);
    Fact(out, "full_files",
         std::string(FileText("myprograms/kept.cvlp") == program ? "program kept" : "program changed") +
             (FileText("mymacros/mac.cvlm") == macro ? ", macro kept" : ", macro changed"));
    std::string left;
    for (const char* folder : {"myprograms", "mymacros"})
        for (const auto& entry : fs::directory_iterator(Area() + folder)) left += entry.path().filename().string() + " ";
    Fact(out, "full_left", left);

    // A named pipe, and a file far larger than any macro, are refused unread.
    mkfifo((Area() + "mymacros/pipe.cvlm").c_str(), 0600);
    WriteFile("mymacros/huge.cvlm", macro, 40u << 20);
    alarm(30);  // a read of the pipe would wait for ever
    for (const char* file : {"pipe.cvlm", "huge.cvlm"}) {
        const std::string result = editor_fixture::Text(Import(file));
        Fact(out, std::string("import_") + file, result + " " + Messages());
    }
    alarm(0);
}

// Left by a killed run before the game starts: three unfinished saves (of
// a program, a macro and the settings file), and the player's own files
// and others no save makes. The settings file is far larger than any: its
// first line must not be read.
const char* const kUnfinished[] = {"myprograms/a.cvlp.~saving-Ab12Cd", "mymacros/m.cvlm.~saving-Zz99Yy",
                                   "data.txt.~saving-q1W2e3"};
const char* const kKept[] = {"myprograms/keep.cvlp",
                             "myprograms/notes.cvlp.backup",
                             "mymacros/loop.cvlm.copy01",
                             "myprograms/b.cvlp.~saving-TooLong1",
                             "myprograms/c.cvlp.~saving-a_b-cd",
                             "mydata.txt.~saving-q1W2e3"};

void Leftovers()
{
    NoteEffects();
    for (const char* name : kUnfinished) WriteFile(name, "half");
    for (const char* name : kKept) WriteFile(name, "mine");
    WriteFile("data.txt", "LaptopMode:true\r\n", 2u << 20);
}

void AtStart(std::FILE* out)
{
    std::string left;
    for (const char* folder : {"", "myprograms/", "mymacros/"})
        for (const auto& entry : fs::directory_iterator(Area() + folder))
            left += folder + entry.path().filename().string() + " ";
    Fact(out, "left", left);
    Value map = qwl::Global(game::row_programdata), key("LaptopMode"), found;
    qwl::CallBuiltin(nullptr, nullptr, found.get(), game::ref_ds_map_find_value, map, key);
    Fact(out, "laptop", editor_fixture::Text(found));
}

TEST(FileSafety, LoadsThatYieldNoProgramKeepTheProgramAndItsFile)
{
    const game_run::Run run = RunEditor(Loads);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const std::string none = "This file holds no program. Your current program is unchanged.";
    EXPECT_EQ(run.Fact("load_empty"), "undefined labelnum 0 [empty] (none)");
    EXPECT_EQ(run.Fact("load_blank.cvlp"), "1 kept good 15 " + none);
    EXPECT_EQ(run.Fact("load_wide.cvlp").substr(0, 12), "1 kept good ");
    EXPECT_NE(run.Fact("load_wide.cvlp").find(none), std::string::npos);
    EXPECT_EQ(run.Fact("load_huge.cvlp"),
              "1 kept good 41943040 This file is too large to be a program. Your current program is unchanged.");
    EXPECT_EQ(run.Fact("twice"), "10:MOV,8B /r,10,0,1,c- 11:/r,{varying},11,0,1,-m,300? labelnum 0 blocks 2 (none)");
    EXPECT_EQ(run.Fact("many"), "1500 1500 HLT 1 many 1 damaged line(s) of this program file could not be "
                                "read and were left out.");
    EXPECT_EQ(run.Fact("far"), "2 2 (none)");
}

TEST(FileSafety, SavesThatDoNotReachTheDiskSaySoAndKeepTheOldFiles)
{
    const game_run::Run run = RunEditor(Saves);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    EXPECT_EQ(run.Fact("first_saves"), "Macro Completed.");
    EXPECT_EQ(run.Fact("private_mode"), std::to_string(0600));
    EXPECT_EQ(run.Fact("full_saves"),
              "This program could not be saved. | The macro could not be written to mymacros\\mac.cvlm.");
    EXPECT_EQ(run.Fact("full_save_as"), "[] This program could not be saved.");
    EXPECT_EQ(run.Fact("full_files"), "program kept, macro kept");
    EXPECT_EQ(run.Fact("full_left"), "kept.cvlp mac.cvlm ");
    EXPECT_EQ(run.Fact("import_pipe.cvlm"), "-1 There was an issue opening: mymacros/pipe.cvlm");
    EXPECT_EQ(run.Fact("import_huge.cvlm"),
              "-1 This macro file cannot be imported: mymacros/huge.cvlm (it is far larger than any macro).");
}

TEST(FileSafety, TheStartClearsUnfinishedSavesAndRefusesAHugeSettingsFile)
{
    const game_run::Run run = game_run::RunGame(1, Leftovers, AtStart);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string left = " " + run.Fact("left");
    for (const char* name : kUnfinished) EXPECT_EQ(left.find(std::string(" ") + name + " "), std::string::npos) << left;
    for (const char* name : kKept) EXPECT_NE(left.find(std::string(" ") + name + " "), std::string::npos) << left;
    EXPECT_EQ(run.Fact("laptop"), "undefined");
    EXPECT_NE(run.output.find("Refused data.txt: 2097152 bytes"), std::string::npos) << run.output;
}

}  // namespace file_safety_test
