// A window size the game asks for while it starts (as the game does in its
// first room's Create) holds from the first frame: the picture fills the
// window, and a click maps into the room where the player sees it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/core/value/value.h"
#include "runner/room/camera/view_regions.h"
#include "runner/script/calls.h"
#include "runner/script/compiled_value.h"
#include "runner/script/link_record.h"
#include "tests/support/golden_image.h"
#include "tests/support/runner_frame.h"
#include "tools/gamedata/game_description.h"

namespace first_frame_size_test {

constexpr int32_t kAskedWidth = 160;
constexpr int32_t kAskedHeight = 120;

OVCVarRow g_refWindowSetSize{"window_set_size", 0};
OVCVarRow* g_builtinRefs[] = {&g_refWindowSetSize, nullptr};
OVCVarRow* g_noVarRows[] = {nullptr};

// The room's creation code: half the window in each direction.
RValue* qwl_Script_ask_size(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    qwl::Value width(static_cast<double>(kAskedWidth)), height(static_cast<double>(kAskedHeight));
    RValue* arguments[] = {width.get(), height.get(), nullptr};
    qwl::Value ignored;
    Builtin_CallRow(self, self, ignored.get(), 2, &g_refWindowSetSize, arguments);
    return result;
}

// obj_probe, Draw (first frame on): where the window's points land in the room.
void ProbeDraw(CInstance*, CInstance*)
{
    for (const int32_t at : {40, 100}) {
        float x = 0, y = 0;
        Window_MouseToRoom(at, at / 2, &x, &y);
        std::printf("probe %d %d -> %.0f %.0f\n", at, at / 2, x, y);
    }
}

OVCVarRow g_scriptId{"qwl_Script_ask_size", 0};
OVCScriptRow g_rows[] = {
    {"qwl_Script_ask_size", reinterpret_cast<void*>(qwl_Script_ask_size), &g_scriptId},
    {"qwl_Object_obj_probe_Draw_0", reinterpret_cast<void*>(ProbeDraw), nullptr},
};

void LinkGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(g_rows));
    record->varNames = g_noVarRows;
    record->builtinRefs = g_builtinRefs;
    record->scripts = g_rows;
}

// A 320 x 240 room of one colour with the probe in it, whose creation code
// asks for the 160 x 120 window.
gamedata::GameDescription AskingGame()
{
    gamedata::GameDescription game;
    game.header.name = "first_frame_size";
    game.header.windowWidth = 320;
    game.header.windowHeight = 240;
    game.header.roomOrder = {0};
    for (const OVCScriptRow& row : g_rows) game.codeEntries.push_back(row.name);
    gamedata::ObjectDescription probe;
    probe.name = "obj_probe";
    probe.events = {{8, 0, 1}};  // Draw
    game.objects = {probe};
    gamedata::RoomDescription room;
    room.name = "rm_only";
    room.width = 320;
    room.height = 240;
    room.colour = 0x2040C0;
    room.creationCode = 0;
    gamedata::RoomInstanceDescription placed;
    placed.id = 100001;
    room.instances = {placed};
    game.rooms = {room};
    game.header.lastInstanceId = 100001;
    return game;
}

TEST(FirstFrameSize, AWindowSizeAskedWhileStartingHoldsFromTheFirstFrame)
{
    const gamedata::GameDescription game = AskingGame();
    const std::string png =
        test_support::RunGameForFrame(gamedata::WriteGameData(game), LinkGame, "first_frame_size", 1);
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(golden::ReadPng(png, &pixels, &width, &height)) << "no frame saved at " << png;
    EXPECT_EQ(width, kAskedWidth);
    EXPECT_EQ(height, kAskedHeight);
    // The room fills the window to its far corner, as at its near one.
    EXPECT_EQ(pixels.back(), pixels.front());

    // The room (320 x 240) is shown in the 160 x 120 window: each window
    // pixel is two room pixels.
    std::ifstream log(png.substr(0, png.size() - 4) + ".txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("probe 40 20 -> 80 40\n"), std::string::npos) << text;
    EXPECT_NE(text.find("probe 100 50 -> 200 100\n"), std::string::npos) << text;
}

// The size applies while the start-up's frame is open: that frame still
// draws on the frame target the present shows, so the first frame is the
// room and not the empty target.
TEST(FirstFrameSize, TheFirstFrameShowsTheRoomDrawnForIt)
{
    const std::string png =
        test_support::RunGameForFrame(gamedata::WriteGameData(AskingGame()), LinkGame, "first_frame_colour", 1);
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(golden::ReadPng(png, &pixels, &width, &height)) << "no frame saved at " << png;
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kAskedWidth) * kAskedHeight);
    // The room's colour 0x2040C0 (blue, green, red from the top byte), opaque.
    constexpr uint32_t kRoomColour = 0xFF2040C0u;
    size_t wrong = 0;
    for (const uint32_t pixel : pixels) wrong += pixel != kRoomColour ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "first pixel " << std::hex << pixels.front();
}

}  // namespace first_frame_size_test
