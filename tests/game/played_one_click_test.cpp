// Clicks as a player makes them, on the fixed clock of a game run, where
// one press must act on one thing: the close button of the information
// box, which lies over the palette's cards, closes the box and picks up no
// card; and the message box a file of the open list brings up takes the
// press's release with it, leaving no selection rectangle that a later
// click would end over half the desk.
#include <filesystem>
#include <fstream>
#include <string>

#include "runner/dialog/dialog.h"
#include "tests/game/played_input.h"

namespace played_one_click_test {

using editor_fixture::Pane;
using editor_fixture::Read;
using played_input::Press;

// The default layout: the palette's cards start at x 3959.9 and are
// 1145.5 wide, card i's top at 600 + 256 i, its information button at
// 0.95 of the width and 25.6 below the top. The information box of card 5
// (MOV to EAX) starts at y 150 + 256 * 5 = 1430 with its close button 60
// below that, over card 3 (MOV 8B /r, 1368 to 1624).
constexpr double kButtonX = 3959.9 + 0.95 * 1145.5;
const Press kInfoBox[] = {
    {"card MOV to EAX's information button", kButtonX, 1880 + 25.6},
    {"the box's close button", kButtonX, 1430 + 60},
    {"the same place, the box closed", kButtonX, 1430 + 60},
};

std::string s_afterOpen, s_afterClose;

std::string BoxAndHeld()
{
    const Value held = qwl::Get(Pane(), game::row_block_held);
    return Read(Pane(), game::row_info_box_on) + " " +
           (RValue_Kind(held.get()) == VALUE_REAL ? Read(Pane(), game::row_block_held)
                                                  : Read(held, game::row_longname));
}

TEST(PlayedOneClick, TheInformationBoxsCloseButtonPicksUpNoCardUnderIt)
{
    const game_run::Run run = game_run::RunGame(
        played_input::FramesFor(std::size(kInfoBox)),
        [] {
            played_input::Start(kInfoBox, [](int32_t press) {
                if (press == 1) s_afterOpen = BoxAndHeld();
                if (press == 2) s_afterClose = BoxAndHeld();
            });
        },
        [](std::FILE* out) {
            std::fprintf(out, "after_open %s\n", s_afterOpen.c_str());
            std::fprintf(out, "after_close %s\n", s_afterClose.c_str());
            std::fprintf(out, "after_card %s\n", BoxAndHeld().c_str());
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("after_open"), "true -4");
    EXPECT_EQ(run.Fact("after_close"), "false -4");
    // With the box closed, the card under that place takes the press.
    EXPECT_EQ(run.Fact("after_card"), "false MOV (dest,src)");
}

// The file list lies over the desk, where a press also starts a selection
// rectangle; a file that holds no program brings up a message. The System
// pane's tab is pressed next, below the desk's left column of panels.
const Press kOpenDamaged[] = {
    {"Open", 5030, 60},
    {"the first file", 600, 440},
    {"the System tab", 140, 2778},
};

ScriptedDialogForm s_dialogs;
std::string s_afterMessage;

TEST(PlayedOneClick, AMessageBoxAfterAPressOnTheDeskLeavesNoSelectionRectangle)
{
    const game_run::Run run = game_run::RunGame(
        played_input::FramesFor(std::size(kOpenDamaged)),
        [] {
            const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/Corvellan/myprograms";
            std::filesystem::create_directories(folder);
            std::ofstream(folder + "/damaged.cvlp", std::ios::binary) << "hello\r\nworld\r\n";
            Dialog_SetForm(&s_dialogs);
            played_input::Start(kOpenDamaged, [](int32_t press) {
                if (press == 2) s_afterMessage = Read(game::editor::Controller(), game::row_selection_marquee);
            });
        },
        [](std::FILE* out) {
            std::string shown;
            for (const auto& dialog : s_dialogs.shown) shown += dialog.prompt + ";";
            std::fprintf(out, "shown %s\n", shown.c_str());
            std::fprintf(out, "marquee_after_message %s\n", s_afterMessage.c_str());
            std::fprintf(out, "selected %s\n", editor_fixture::Text(qwl::Global(game::row_components_selected)).c_str());
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("shown"), "This file holds no program. Your current program is unchanged.;");
    EXPECT_EQ(run.Fact("marquee_after_message"), "0");
    // No panel lies under the tab, and its release ends no rectangle.
    EXPECT_EQ(run.Fact("selected"), "0");
}

}  // namespace played_one_click_test
