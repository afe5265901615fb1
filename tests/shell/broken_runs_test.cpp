// The whole program on broken input, each run in a child process: a game
// file that cannot be used is refused with its reason and exit status 1,
// without waiting on a named pipe or reading a huge file, and so is a
// playback file that cannot be played; creation codes that name scripts run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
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
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/script/link_record.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"
#include "tests/audio/audio_test_support.h"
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
    WriteFile(folder + "/short.win", {'F', 'O', 'R', 'M', 0});
    WriteFile(folder + "/container.win", {'F', 'O', 'R', 'M', 0, 0, 0, 0});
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
        {"short.win", "too short for its header"},
        // Only the container's header: no chunk, so no game.
        {"container.win", "has no header chunk (GEN8), so it holds no game"},
        {"far_room.win", "names room 2147483647"},
        {"window.win", "window size -2147483648 x 480"},
        // There but not readable as a game-data file: reported as not found.
        {"pipe.win", "Unable to find game!!: "},
        {"folder.win", "Unable to find game!!: "},
        {"huge.win", "Unable to find game!!: "},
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

// A header whose format-version byte was changed reads its room order from
// other words; a game whose rooms its order does not reach is refused, not
// ended quietly. (A game with no rooms at all still ends with status 0.)
TEST(BrokenRuns, AGameWithNoFirstRoomEndsWithItsReasonAndStatusOne)
{
    const std::string folder = MakeFolder("no_room");
    gamedata::GameDescription empty = OneRoomGame();
    empty.header.roomOrder = {};
    WriteFile(folder + "/empty.win", gamedata::WriteGameData(empty));
    std::vector<uint8_t> changed = gamedata::WriteGameData(OneRoomGame());
    size_t chunk = 8;
    while (chunk + 8 <= changed.size() && std::memcmp(&changed[chunk], "GEN8", 4) != 0) {
        uint32_t length = 0;
        std::memcpy(&length, &changed[chunk + 4], 4);
        chunk += 8 + length;
    }
    ASSERT_LT(chunk + 9, changed.size());
    changed[chunk + 8 + 1] = 12;  // the second byte of the header's first word
    WriteFile(folder + "/version.win", changed);

    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"empty.win",
         "The game has 1 rooms but no first room to start: its room order (read as data format version 17) is empty"},
        {"version.win", "(read as data format version 12) is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ChildRun run = RunRunner(folder, std::string("prog -headless -game ") + c.file);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("About to startroom"), std::string::npos) << run.output;
    }
    std::filesystem::remove_all(folder);
}

// A playback file is played while it lasts; one that cannot be played (not
// there, or not a regular file: a pipe is refused unread, so that no writer
// is waited for) is said so, and the run ends before the game starts, with
// status 1.
TEST(BrokenRuns, APlaybackFileIsPlayedToItsEndAndOneThatCannotBePlayedFailsTheRun)
{
    const std::string folder = MakeFolder("playback");
    WriteFile(folder + "/game.win", gamedata::WriteGameData(OneRoomGame()));
    WriteFile(folder + "/two.rec", std::vector<uint8_t>(2 * kFrameBytes));
    WriteFile(folder + "/cut.rec", std::vector<uint8_t>(2 * kFrameBytes + 100));
    WriteFile(folder + "/empty.rec", {});
    ASSERT_EQ(mkfifo((folder + "/pipe.rec").c_str(), 0644), 0);
    std::filesystem::create_directory(folder + "/folder.rec");

    const struct {
        const char* file;
        const char* refusal;  // on the debug console; null when the file is played
    } cases[] = {
        {"two.rec", nullptr},
        {"empty.rec", nullptr},  // plays no frame
        {"cut.rec", nullptr},    // a short last record is the file's end
        {"absent.rec", "Unable to open input playback file absent.rec: No such file or directory\n"},
        {"pipe.rec",
         "Unable to open input playback file pipe.rec: it is not a regular file (a named pipe, device or socket)\n"},
        {"folder.rec", "Unable to open input playback file folder.rec: it is a folder, not a file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ChildRun run = RunRunner(folder, std::string("prog -headless -game game.win -playback ") + c.file);
        EXPECT_EQ(run.status, c.refusal == nullptr ? 0 : 1) << run.output;
        EXPECT_EQ(run.output.find("Entering main loop.") != std::string::npos, c.refusal == nullptr) << run.output;
        EXPECT_EQ(run.output.find("Unable to open input playback file") != std::string::npos, c.refusal != nullptr)
            << run.output;
        if (c.refusal != nullptr) {
            EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
        }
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

// A room's creation code that fails: the uncaught error ends the process.
RValue* qwl_Script_fails(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    Error_Show("the creation code gave up");
    return result;
}
OVCVarRow s_failsId{"qwl_Script_fails", 0};
OVCScriptRow s_failingScripts[] = {{"qwl_Script_fails", reinterpret_cast<void*>(qwl_Script_fails), &s_failsId}};

void LinkFailingScript(OVCLinkRecord* record)
{
    record->scriptCount = 1;
    record->varNames = s_noRows;
    record->builtinRefs = s_noRows;
    record->scripts = s_failingScripts;
}

// A runtime error ends the process from deep inside a frame; what the game
// loaded (its sounds among it) is still owned, so a sanitizer run of the
// failing game reports the error and no leak.
TEST(BrokenRuns, ARuntimeErrorOfAGameWithSoundsEndsWithStatusOneAndNothingLeaked)
{
    const std::string folder = MakeFolder("runtime_error");
    gamedata::GameDescription game = OneRoomGame();
    game.codeEntries = {"qwl_Script_fails"};
    game.rooms[0]->creationCode = 0;
    game.sounds = {{"snd_click.wav", 0, 1.0f, 0, audio_test_support::MakeWav(1, 1, 8000, 16, 400)},
                   {"snd_named_at_some_length_beyond_short_strings.wav", 0, 1.0f, 0,
                    audio_test_support::MakeWav(1, 1, 8000, 16, 400)}};
    WriteFile(folder + "/game.win", gamedata::WriteGameData(game));

    const ChildRun run = RunRunner(folder, "prog -headless -game game.win", LinkFailingScript);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("the creation code gave up"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("LeakSanitizer"), std::string::npos) << run.output;
    std::filesystem::remove_all(folder);
}

}  // namespace broken_runs_test
