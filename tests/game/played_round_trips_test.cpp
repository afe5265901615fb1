// Round trips as a player plays them, pressing on the desk on the fixed
// clock with the dialogs answered by the scripted form: a program built on
// the grid, saved under a typed name, cleared with "New" and opened again
// from the file browser; two labels saved and opened twice; the empty grid
// saved and opened; and a macro made of cells 400..403 in the Macro-Maker,
// imported from My Macros, placed from the palette and expanded by a Step.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/dialog/dialog.h"
#include "tests/game/os/program_dump.h"
#include "tests/game/played_input.h"
#include "tests/support/runner_child.h"

namespace played_round_trips_test {

using editor_fixture::Read;
using editor_fixture::Text;
using played_input::kCellMiddle;
using played_input::Press;
using qwl::Value;

// The default layout: the palette's 79 cards of 256 scroll by 288 a card
// over the track from 556 to 2600 at x 5345; a card pressed at y 1130 has
// its top near 1001 after the track was pressed at the right place.
constexpr double kTrackX = 5345, kCardX = 4300, kCardY = 1130;
constexpr double Track(double progress) { return 556 + 2044 * progress; }
constexpr double kToolX = 3990;  // the toolbox's left column
constexpr double kGridBarX = 2940;
constexpr Press kStep = {"Step", 790, 2857};

ScriptedDialogForm s_dialogs;
void Answer(std::initializer_list<DialogAnswer> answers)
{
    s_dialogs.answers.assign(answers.begin(), answers.end());
    Dialog_SetForm(&s_dialogs);
}
std::string Shown()
{
    std::string text;
    for (const auto& shown : s_dialogs.shown) text += (text.empty() ? "" : ";") + shown.prompt;
    return text;
}

// --- save, New, Open ----------------------------------------------------------

const Press kSaveNewOpen[] = {
    {"card MOV (8B /r), shown at the top", kCardX, 1496},
    {"cell 10", kCellMiddle, kCellMiddle, 10},
    {"palette track at 0.86", kTrackX, Track(0.86)},
    {"card HLT", kCardX, kCardY},
    {"cell 20", kCellMiddle, kCellMiddle, 20},
    {"tool imm32", kToolX, 2598},
    {"cell 23", kCellMiddle, kCellMiddle, 23},
    {"tool label", kToolX, 2652},
    {"cell 10", kCellMiddle, kCellMiddle, 10},
    {"the label's Edit", 50, -50, 10},
    {"Save", 4630, 60},
    {"New", 4230, 60},
    {"Open", 5030, 60},
    {"the first file", 600, 440},
};
constexpr int32_t kNewPress = 11;

std::string s_beforeNew;

TEST(PlayedRoundTrips, SaveNewAndOpenGiveTheSameGrid)
{
    const game_run::Run run = game_run::RunGame(
        played_input::FramesFor(std::size(kSaveNewOpen)),
        [] {
            Answer({{true, "loop top"}, {true, "played"}, {true, ""}});
            played_input::Start(kSaveNewOpen, [](int32_t press) {
                if (press == kNewPress) s_beforeNew = program_dump::Dump();
            });
        },
        [](std::FILE* out) {
            std::fprintf(out, "before %s\n", s_beforeNew.c_str());
            std::fprintf(out, "after %s\n", program_dump::Dump().c_str());
            std::fprintf(out, "name %s\n", Read(game::editor::Controller(), game::row_save_as_name).c_str());
            std::fprintf(out, "shown %s\n", Shown().c_str());
            std::fprintf(out, "saved %s/Corvellan/myprograms/played.cvlp\n", std::getenv("XDG_DATA_HOME"));
        });
    ASSERT_EQ(run.status, 0) << run.output;
    // Labels keep the letters and digits of their text in the file.
    EXPECT_EQ(run.Fact("before"),
              "10:MOV,8B /r,10,0,1,c- 11:/r,{varying},11,0,1,-m,300< 20:HLT,F4,20,-12,1,-- "
              "23:imm,00 00 00 00,23,0,4,-- L:loop top@10 labelnum 1");
    std::string expected = run.Fact("before");
    expected.replace(expected.find("loop top"), 8, "looptop");
    EXPECT_EQ(run.Fact("after"), expected);
    EXPECT_EQ(run.Fact("name"), "played");
    EXPECT_EQ(run.Fact("shown"),
              "Set Label Text;Enter a name for your program:;Are you sure you want to start a new program? "
              "(Unsaved changes will be deleted)");
    const std::string written = test_support::ReadFile(run.Fact("saved"));
    ASSERT_FALSE(written.empty()) << run.Fact("saved") << "\n" << run.output;
    const std::string golden = std::string(CORVELLAN_GOLDEN_DIR) + "/played_round_trip.cvlp";
    const char* update = std::getenv("CORVELLAN_UPDATE_GOLDEN");
    if (update != nullptr && update[0] == '1') std::ofstream(golden, std::ios::binary) << written;
    EXPECT_EQ(written, test_support::ReadFile(golden));
}

// --- labels and the empty program ---------------------------------------------

std::string SavedFile(const char* name)
{
    return test_support::ReadFile(std::string(std::getenv("XDG_DATA_HOME")) + "/Corvellan/myprograms/" + name);
}

// Line ends made visible, so that a file fits on one fact line.
std::string Visible(const std::string& text)
{
    std::string shown;
    for (const char c : text)
        shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return shown;
}

// Two labels saved, opened and saved again (the quick save, to the same
// file), twice. A load makes the labels in the file's order and the runtime
// visits the newest first, so each save after a load writes them in the
// order opposite the file's. A label read from a file keeps the line end of
// its location, so from the first load on each LABEL line is followed by an
// empty one.
const Press kLabelsTwice[] = {
    {"tool label", kToolX, 2652},
    {"cell 10", kCellMiddle, kCellMiddle, 10},
    {"the label's Edit", 50, -50, 10},
    {"tool label", kToolX, 2652},
    {"cell 20", kCellMiddle, kCellMiddle, 20},
    {"the label's Edit", 50, -50, 20},
    {"Save", 4630, 60},
    {"Open", 5030, 60},
    {"the first file", 600, 440},
    {"Save", 4630, 60},
    {"Open", 5030, 60},
    {"the first file", 600, 440},
    {"Save", 4630, 60},
    {"palette track at 0.86", kTrackX, Track(0.86)},
};
std::vector<std::string> s_labelSaves;

TEST(PlayedRoundTrips, EachOpenAndSaveTurnsTheLabelsOrder)
{
    const game_run::Run run = game_run::RunGame(
        played_input::FramesFor(std::size(kLabelsTwice)),
        [] {
            Answer({{true, "first"}, {true, "second"}, {true, "labels"}});
            played_input::Start(kLabelsTwice, [](int32_t press) {
                // Before each press that follows a save.
                if (press == 7 || press == 10 || press == 13) s_labelSaves.push_back(SavedFile("labels.cvlp"));
            });
        },
        [](std::FILE* out) {
            for (size_t i = 0; i < s_labelSaves.size(); ++i)
                std::fprintf(out, "save%zu %s\n", i + 1, Visible(s_labelSaves[i]).c_str());
            std::fprintf(out, "labels %s\n", program_dump::Dump().c_str());
        });
    ASSERT_EQ(run.status, 0) << run.output;
    // The runtime's order: the newer label first.
    EXPECT_EQ(run.Fact("save1"), "LABEL::255::second::20\\r\\nLABEL::255::first::10\\r\\n");
    EXPECT_EQ(run.Fact("save2"), "LABEL::255::first::10\\r\\n\\r\\nLABEL::255::second::20\\r\\n\\r\\n");
    EXPECT_EQ(run.Fact("save3"), "LABEL::255::second::20\\r\\n\\r\\nLABEL::255::first::10\\r\\n\\r\\n");
    EXPECT_EQ(run.Fact("labels"), "L:first@10 L:second@20 labelnum 2");
}

// The player saves the empty grid of a new game, builds something, and
// opens the saved file: the empty program comes back.
const Press kEmptyProgram[] = {
    {"Save", 4630, 60},           {"palette track at 0.86", kTrackX, Track(0.86)},
    {"card HLT", kCardX, kCardY}, {"cell 20", kCellMiddle, kCellMiddle, 20},
    {"Open", 5030, 60},           {"the first file", 600, 440},
};
std::string s_beforeOpen;

TEST(PlayedRoundTrips, TheEmptyProgramSavedOpensAgain)
{
    const game_run::Run run = game_run::RunGame(
        played_input::FramesFor(std::size(kEmptyProgram)),
        [] {
            Answer({{true, "nothing"}});
            played_input::Start(kEmptyProgram, [](int32_t press) {
                if (press == 4) s_beforeOpen = program_dump::Dump() + " [" + SavedFile("nothing.cvlp") + "]";
            });
        },
        [](std::FILE* out) {
            std::fprintf(out, "before %s\n", s_beforeOpen.c_str());
            std::fprintf(out, "after %s\n", program_dump::Dump().c_str());
            std::fprintf(out, "name %s\n", Read(game::editor::Controller(), game::row_save_as_name).c_str());
            std::fprintf(out, "shown %s\n", Shown().c_str());
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("before"), "20:HLT,F4,20,-12,1,-- labelnum 0 []");
    EXPECT_EQ(run.Fact("after"), "labelnum 0");
    EXPECT_EQ(run.Fact("name"), "nothing");
    EXPECT_EQ(run.Fact("shown"), "Enter a name for your program:");
}

// --- the macro ------------------------------------------------------------------

// The grid scrolled so that 400..403 show, MOV with its ModR/M byte at
// 400 and a 16-bit immediate at 402, the macro made of them, imported,
// and its card (the 80th, at the palette's end) placed in cell 0.
const Press kMacro[] = {
    {"grid scrollbar near 400", kGridBarX, Track(0.2785)},
    {"card MOV (8B /r), shown at the top", kCardX, 1496},
    {"cell 400", kCellMiddle, kCellMiddle, 400},
    {"tool imm16", kToolX, 2544},
    {"cell 402", kCellMiddle, kCellMiddle, 402},
    {"tool Create Macro", 4250, 2490},
    {"the macro's name", 1000, 510},
    {"first address", 900, 835},
    {"last address", 900, 1135},
    {"Generate Macro", 1000, 1660},
    {"tool Import Macro", 4250, 2544},
    {"the first macro", 480, 430},
    {"grid thumb dragged to the top", kGridBarX, Track(0.2785), -1, 300},
    {"palette track at the 80th card", kTrackX, Track((600 + 79 * 256 - 1001) / (288.0 * 80))},
    {"card MAC", kCardX, kCardY},
    {"cell 0", kCellMiddle, kCellMiddle, 0},
    kStep,
};

std::string Cells(int32_t first, int32_t last)
{
    std::string text;
    for (int32_t a = first; a <= last; ++a) {
        const Value cell = editor_fixture::Cell(a);
        text += std::to_string(a) + ":" +
                (game::editor::IsEmpty(cell)
                     ? std::string("-")
                     : Read(cell, game::row_instruction_name) + "/" + Read(cell, game::row_opcode)) +
                " ";
    }
    return text;
}

TEST(PlayedRoundTrips, MacroMadeImportedPlacedAndExpandedByAStep)
{
    const game_run::Run run = game_run::RunGame(
        played_input::FramesFor(std::size(kMacro)),
        [] {
            Answer({{true, "pair"}, {true, "400"}, {true, "403"}, {true, ""}, {true, ""}});
            played_input::Start(kMacro);
        },
        [](std::FILE* out) {
            std::fprintf(out, "source %s\n", Cells(400, 403).c_str());
            std::fprintf(out, "expanded %s\n", Cells(0, 4).c_str());
            std::fprintf(out, "shown %s\n", Shown().c_str());
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("source"), "400:MOV/8B /r 401:/r/{varying} 402:imm/00 00 403:- ");
    EXPECT_EQ(run.Fact("expanded"), "0:MOV/8B /r 1:/r/{varying} 2:imm/00 00 3:- 4:- ");
    EXPECT_EQ(run.Fact("shown"),
              "Enter Macro Name: ;Enter First Address;Enter Last Address;Macro Completed.;"
              "Macro Imported! Find it at the bottom of the blocks section!");
}

}  // namespace played_round_trips_test
