// The whole program on broken input, each run in a child process: a game
// file or playback file that cannot be used is refused with its reason and
// exit status 1, without waiting on a named pipe or reading a huge file;
// creation codes that name scripts run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "runner/core/command_line.h"
#include "runner/core/value/value.h"
#include "runner/script/link_record.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"
#include "tests/support/runner_child.h"
#include "tools/gamedata/game_description.h"

namespace broken_runs_test {

using test_support::ChildRun;
using test_support::WriteFile;

// A playback record of the input stream.
constexpr size_t kFrameBytes = 5146;
// Longer than any start-up here takes: a run still going then is waiting on something.
constexpr unsigned kHangSeconds = 60;

std::string MakeFolder(const std::string& name) { return test_support::MakeRunFolder("broken_runs", name); }

ChildRun RunRunner(const std::string& folder, const std::string& line, GameLinkFunction link = nullptr)
{
    return test_support::RunRunner(folder, line, {link, nullptr, kHangSeconds});
}

gamedata::GameDescription OneRoomGame()
{
    gamedata::GameDescription game;
    game.header.name = "broken_runs";
    game.header.roomOrder = {0};
    gamedata::RoomDescription room;
    room.name = "rm_only";
    game.rooms = {room};
    return game;
}

TEST(BrokenRuns, AGameFileThatCannotBeLoadedEndsWithItsReasonAndStatusOne)
{
    const std::string folder = MakeFolder("game");
    std::vector<uint8_t> noForm = gamedata::WriteGameData(OneRoomGame());
    noForm[0] = 'X';
    WriteFile(folder + "/no_form.win", noForm);
    WriteFile(folder + "/eight.win", {'F', 'O', 'R', 'M', 0, 0, 0, 0});
    gamedata::GameDescription farRoom = OneRoomGame();
    farRoom.header.roomOrder = {0x7FFFFFFF};
    WriteFile(folder + "/far_room.win", gamedata::WriteGameData(farRoom));
    gamedata::GameDescription tiny = OneRoomGame();
    tiny.header.windowWidth = INT32_MIN;
    WriteFile(folder + "/window.win", gamedata::WriteGameData(tiny));
    mkfifo((folder + "/pipe.win").c_str(), 0644);
    std::filesystem::create_directory(folder + "/folder.win");
    {
        // A hole of 3 GiB: nothing is written, and the runner must not read it.
        const int huge = open((folder + "/huge.win").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(huge, 0);
        ASSERT_EQ(ftruncate(huge, off_t{3} << 30), 0);
        close(huge);
    }

    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"no_form.win", "does not start with the tag FORM"},
        {"eight.win", "no header chunk (GEN8)"},
        {"far_room.win", "names room 2147483647"},
        {"window.win", "window size -2147483648 x 480"},
        {"pipe.win", "pipe.win: it is not a regular file"},
        {"folder.win", "folder.win: it is a folder"},
        {"huge.win", "huge.win: it is 3221225472 bytes long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ChildRun run = RunRunner(folder, std::string("prog -headless -game ") + c.file);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Entering main loop."), std::string::npos) << run.output;
    }
    std::filesystem::remove_all(folder);
}

TEST(BrokenRuns, APlaybackFileThatCannotBePlayedWholeEndsTheRun)
{
    const std::string folder = MakeFolder("playback");
    WriteFile(folder + "/game.win", gamedata::WriteGameData(OneRoomGame()));
    WriteFile(folder + "/two.rec", std::vector<uint8_t>(2 * kFrameBytes));
    WriteFile(folder + "/cut.rec", std::vector<uint8_t>(2 * kFrameBytes + 100));
    mkfifo((folder + "/pipe.rec").c_str(), 0644);
    std::filesystem::create_directory(folder + "/folder.rec");

    const ChildRun whole = RunRunner(folder, "prog -headless -game game.win -playback two.rec");
    EXPECT_EQ(whole.status, 0) << whole.output;
    EXPECT_NE(whole.output.find("Entering main loop."), std::string::npos) << whole.output;

    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"absent.rec", "Unable to open input playback file absent.rec: No such file or directory"},
        {"folder.rec", "Unable to open input playback file folder.rec: it is a folder"},
        {"pipe.rec", "Unable to open input playback file pipe.rec: it is not a regular file"},
        {"cut.rec",
         "Input playback file cut.rec is cut short: its 10392 bytes are not a whole number of 5146-byte "
         "frames (100 bytes past the last whole one)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ChildRun run = RunRunner(folder, std::string("prog -headless -game game.win -playback ") + c.file);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Entering main loop."), std::string::npos) << run.output;
    }
    std::filesystem::remove_all(folder);
}

// A script named as creation code: it is called with a place for its result
// and writes it, as every script does.
RValue* qwl_Script_created(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    RValue_InitReal(result, 1.0);
    std::printf("created by a script\n");
    return result;
}
OVCVarRow s_createdId{"qwl_Script_created", 0};
OVCScriptRow s_scripts[] = {{"qwl_Script_created", reinterpret_cast<void*>(qwl_Script_created), &s_createdId}};
OVCVarRow* s_noRows[] = {nullptr};

void LinkCreationScript(OVCLinkRecord* record)
{
    record->scriptCount = 1;
    record->varNames = s_noRows;
    record->builtinRefs = s_noRows;
    record->scripts = s_scripts;
}

TEST(BrokenRuns, CreationCodesThatNameAScriptRunIt)
{
    const std::string folder = MakeFolder("script");
    gamedata::GameDescription game = OneRoomGame();
    game.codeEntries = {"qwl_Script_created"};
    gamedata::ObjectDescription object;
    object.name = "obj_placed";
    game.objects = {object};
    game.rooms[0]->creationCode = 0;
    gamedata::RoomInstanceDescription placed;
    placed.id = 100001;
    placed.creationCode = 0;
    placed.preCreationCode = 0;
    game.rooms[0]->instances = {placed};
    WriteFile(folder + "/game.win", gamedata::WriteGameData(game));

    const ChildRun run = RunRunner(folder, "prog -headless -game game.win", LinkCreationScript);
    EXPECT_EQ(run.status, 0) << run.output;
    size_t runs = 0;
    for (size_t at = run.output.find("created by a script"); at != std::string::npos;
         at = run.output.find("created by a script", at + 1))
        ++runs;
    EXPECT_EQ(runs, 3u) << run.output;  // the instance's pre-creation and creation codes, the room's
    std::filesystem::remove_all(folder);
}

}  // namespace broken_runs_test
