// The whole runner in child processes, starting, ending, restarting and
// changing its game as a game does it: the order of game end, what a
// restart leaves behind, the file picker when no game file is given, the
// debug companion file, and game_change between two real games.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/kernel/process.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/debug_companion.h"
#include "runner/instance/events/event_types.h"
#include "runner/shell/runner_main.h"
#include "runner/system/display_presence.h"
#include "runner/system/file_picker.h"
#include "runner/window/window_routines.h"
#include "runner/window_base/window_record.h"
#include "runner/window_base/window_shared_block.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/runner_child.h"
#include "tools/gamedata/game_description.h"

namespace game_cycle_test {

using test_support::ChildRun;
using test_support::ReadFile;
using test_support::RunRunner;
using test_support::WriteFile;

std::string MakeFolder(const std::string& name) { return test_support::MakeRunFolder("game_cycle", name); }

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines)
{
    size_t position = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, position);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << line << "\" missing or out of order in:\n" << text;
        position = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

gamedata::GameDescription OneObjectGame(const char* name, std::vector<gamedata::EventDescription> events)
{
    gamedata::GameDescription game;
    game.header.name = name;
    game.header.gameName = name;
    game.header.roomOrder = {0};
    game.header.lastInstanceId = 100100;
    gamedata::ObjectDescription object;
    object.name = "obj_game";
    object.events = std::move(events);
    game.objects = {object};
    gamedata::RoomDescription room;
    room.name = "rm_only";
    gamedata::RoomInstanceDescription placed;
    placed.objectIndex = 0;
    placed.id = 100001;
    room.instances = {placed};
    game.rooms = {room};
    return game;
}

OVCVarRow* s_noVariables[] = {nullptr};
OVCVarRow s_codeId{"", -1};

// --- game end and restart ------------------------------------------------------------------------

// obj_game: Create prints whether the sound plays; the second Step of the
// first run calls game_restart(); Game End plays the sound looping; Clean Up
// prints. The extension's finalisation prints whether Game End ran before it.
OVCVarRow s_restartRef{"game_restart", -1};
OVCVarRow s_playRef{"audio_play_sound", -1};
OVCVarRow s_isPlayingRef{"audio_is_playing", -1};
OVCVarRow* s_restartRefs[] = {&s_restartRef, &s_playRef, &s_isPlayingRef, nullptr};
int s_starts = 0;
int s_steps = 0;
bool s_gameEndRan = false;

void RestartCreate(CInstance* self, CInstance* other)
{
    ++s_starts;
    s_gameEndRan = false;
    qwl::Value sound(0.0);
    qwl::Value playing;
    qwl::CallBuiltin(self, other, playing.get(), s_isPlayingRef, sound);
    std::printf("start %d: sound playing %d\n", s_starts, static_cast<int>(RValue_ToReal(playing.get())));
}

void RestartStep(CInstance* self, CInstance* other)
{
    if (s_starts != 1 || ++s_steps != 2) return;
    qwl::Value ignored;
    qwl::CallBuiltin(self, other, ignored.get(), s_restartRef);
}

void RestartGameEnd(CInstance* self, CInstance* other)
{
    qwl::Value sound(0.0), priority(1.0), loop(1.0), voice;
    qwl::CallBuiltin(self, other, voice.get(), s_playRef, sound, priority, loop);
    s_gameEndRan = true;
    std::printf("game end played the sound\n");
}

void RestartCleanUp(CInstance*, CInstance*) { std::printf("clean up\n"); }

RValue* RestartExtensionFinal(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    RValue_InitUndefined(result);
    std::printf("extension finalised %s game end\n", s_gameEndRan ? "after" : "before");
    return result;
}

OVCVarRow s_finalId{"qwl_Script_ext_final", 100000};
OVCScriptRow s_restartScripts[] = {
    {"qwl_Create", reinterpret_cast<void*>(RestartCreate), &s_codeId},
    {"qwl_Step", reinterpret_cast<void*>(RestartStep), &s_codeId},
    {"qwl_GameEnd", reinterpret_cast<void*>(RestartGameEnd), &s_codeId},
    {"qwl_CleanUp", reinterpret_cast<void*>(RestartCleanUp), &s_codeId},
    {"qwl_Script_ext_final", reinterpret_cast<void*>(RestartExtensionFinal), &s_finalId},
};

void LinkRestartGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(s_restartScripts));
    record->varNames = s_noVariables;
    record->builtinRefs = s_restartRefs;
    record->scripts = s_restartScripts;
    record->stackTraceHead = &g_StackTraceHead;
}

void PrepareRestartRun() { g_RunnerDrive.frameLimit = 6; }

TEST(GameCycle, GameEndRunsItsEventsBeforeTheExtensionsAndARestartStopsTheirSounds)
{
    const std::string folder = MakeFolder("restart");
    gamedata::GameDescription game = OneObjectGame(
        "Restarting",
        {{EVENT_CREATE, 0, 0}, {EVENT_STEP, 0, 1}, {EVENT_OTHER, EVENT_OTHER_GAME_END, 2}, {EVENT_CLEAN_UP, 0, 3}});
    for (const OVCScriptRow& row : s_restartScripts) game.codeEntries.push_back(row.name);
    game.scripts = {gamedata::ScriptDescription{"qwl_Script_ext_final", 4}};
    game.sounds = {{"snd_loop.wav", 0, 1.0f, 0, audio_test_support::MakeWav(1, 1, 8000, 16, 16000)}};
    gamedata::ExtensionPackageDescription extension;
    extension.name = "ext";
    gamedata::ExtensionFileDescription file;
    file.fileName = "ext.qwl";
    file.initName = "";
    file.finalName = "ext_final";
    extension.files = {file};
    game.extensions = {extension};
    WriteFile(folder + "/restart.win", gamedata::WriteGameData(game));

    const ChildRun run = RunRunner(folder, "prog -game restart.win", {LinkRestartGame, PrepareRestartRun, 60});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(
        InOrder(run.output, {"start 1: sound playing 0\n", "game end played the sound\n", "clean up\n",
                             "extension finalised after game end\n", "start 2: sound playing 0\n",
                             "game end played the sound\n", "clean up\n", "extension finalised after game end\n"}));
    EXPECT_EQ(Count(run.output, "extension finalised before"), 0u) << run.output;
    // The event lists are built at every start, the restart's included.
    EXPECT_EQ(Count(run.output, "CreateColPairs took "), 2u) << run.output;
}

// --- no game file --------------------------------------------------------------------------------

std::string s_pickedFile;  // what the scripted picker answers; empty: cancelled

bool ScriptedPicker(std::span<const char* const> argv, std::string* output)
{
    std::string call;
    for (const char* arg : argv)
        if (arg != nullptr) call += std::string(" ") + arg;
    std::printf("picker:%s\n", call.c_str());
    *output = s_pickedFile.empty() ? "" : s_pickedFile + "\n";
    return !s_pickedFile.empty();
}

void UseScriptedPicker()
{
    System_SetDisplayOverride(1);
    FilePicker_SetRunOverride(ScriptedPicker);
    g_RunnerDrive.frameLimit = 1;
}

TEST(GameCycle, WithoutAGameFileThePickerAsksForOne)
{
    const std::string folder = MakeFolder("picker");
    WriteFile(folder + "/picked.win", gamedata::WriteGameData(OneObjectGame("Picked", {})));

    s_pickedFile = folder + "/picked.win";
    // The picked file is the only game there: the run enters its room.
    const ChildRun chosen = RunRunner(folder, "prog", {nullptr, UseScriptedPicker, 60});
    EXPECT_EQ(chosen.status, 0) << chosen.output;
    EXPECT_NE(chosen.output.find("picker: zenity --file-selection --file-filter=All Files (*.*) | *.*\n"),
              std::string::npos)
        << chosen.output;
    EXPECT_NE(chosen.output.find("Entering main loop."), std::string::npos);

    s_pickedFile.clear();
    const ChildRun cancelled = RunRunner(folder, "prog", {nullptr, UseScriptedPicker, 60});
    EXPECT_EQ(cancelled.status, 1) << cancelled.output;
    EXPECT_NE(cancelled.output.find("picker: zenity"), std::string::npos);
    EXPECT_EQ(cancelled.output.find("No game file"), std::string::npos) << cancelled.output;
    EXPECT_EQ(cancelled.output.find("Entering main loop."), std::string::npos);

    s_pickedFile = folder + "/picked.win";
    const ChildRun headless = RunRunner(folder, "prog -headless", {nullptr, UseScriptedPicker, 60});
    EXPECT_EQ(headless.status, 1) << headless.output;
    EXPECT_EQ(headless.output.find("picker:"), std::string::npos) << headless.output;
    EXPECT_EQ(headless.output.find("No game file"), std::string::npos) << headless.output;
}

// A name given alone is taken in the working folder, as its full path; a
// file of that name beside the program is not looked at.
TEST(GameCycle, AGameFileNameGivenAloneIsTakenInTheWorkingFolder)
{
    const std::string folder = MakeFolder("bundle");
    const std::string name = "game_cycle_bundle_" + std::to_string(getpid()) + ".win";
    const std::string program = Process_ExecutablePath();
    const std::string beside = program.substr(0, program.rfind('/') + 1) + name;
    // Only the file in the working folder is a game: the run that enters its
    // room read that one.
    std::ofstream(beside) << "not a game";
    WriteFile(folder + "/" + name, gamedata::WriteGameData(OneObjectGame("Working", {})));

    const ChildRun both = RunRunner(folder, "prog -headless -game " + name);
    EXPECT_EQ(both.status, 0) << both.output;
    EXPECT_NE(both.output.find("Entering main loop."), std::string::npos) << both.output;
    std::filesystem::remove(folder + "/" + name);

    // With the name gone from the working folder, the game beside the
    // program is not looked for.
    WriteFile(beside, gamedata::WriteGameData(OneObjectGame("Beside", {})));
    const ChildRun onlyBeside = RunRunner(folder, "prog -headless -game " + name);
    std::filesystem::remove(beside);
    EXPECT_EQ(onlyBeside.status, 1) << onlyBeside.output;
    EXPECT_NE(onlyBeside.output.find("Unable to find game!!: " + folder + "/" + name), std::string::npos)
        << onlyBeside.output;
}

// The real picker: zenity on a virtual X display, a file chosen by typing
// its path as a person would. The runner under test is this program again.
constexpr const char* kRealPickerVariable = "CORVELLAN_REAL_PICKER";

bool OnPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

TEST(GameCycleRealPicker, RunsWithoutAGameFile)
{
    const char* folder = std::getenv(kRealPickerVariable);
    if (folder == nullptr) GTEST_SKIP() << "runs only under the real picker's test";
    if (chdir(folder) != 0) _exit(99);
    g_RunnerDrive.frameLimit = 2;
    Runner_SetCommandLine("prog");
    const int32_t status = RunnerMain();
    std::fflush(nullptr);
    _exit(status);
}

TEST(GameCycle, TheRealPickerOnAVirtualDisplayChoosesTheGame)
{
    for (const char* program : {"xvfb-run", "zenity", "xdotool"})
        if (!OnPath(program))
            GTEST_SKIP() << program << " is not installed: the real file picker is not tried (the scripted one is)";
    const std::string folder = MakeFolder("real_picker");
    const std::string picked = folder + "/picked game.win";
    WriteFile(picked, gamedata::WriteGameData(OneObjectGame("RealPicked", {})));
    std::ofstream(folder + "/drive.sh")
        << "timeout 90 \"$PROGRAM\" --gtest_filter=GameCycleRealPicker.RunsWithoutAGameFile > runner.txt 2>&1 &\n"
           "runner=$!\n"
           // A loaded machine may draw the dialog after the keys were sent:
           // the path is typed again until the dialog goes.
           "for attempt in 1 2 3 4 5; do\n"
           "  window=$(timeout 30 xdotool search --sync --onlyvisible --class zenity | tail -1)\n"
           "  [ -n \"$window\" ] || break\n"
           "  sleep $attempt\n"
           "  xdotool windowfocus \"$window\"\n"
           "  xdotool key --clearmodifiers ctrl+l\n"
           "  sleep 0.3\n"
           "  xdotool type --delay 5 \"$PICKED\"\n"
           "  sleep 0.3\n"
           "  xdotool key Return\n"
           "  sleep 2\n"
           "  xdotool search --onlyvisible --class zenity >/dev/null || break\n"
           "done\n"
           "wait $runner\n";
    const std::string command = "cd \"" + folder + "\" && env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " +
                                kRealPickerVariable + "=\"" + folder + "\" PROGRAM=\"" + Process_ExecutablePath() +
                                "\" PICKED=\"" + picked + "\" timeout 120 xvfb-run -a sh drive.sh > drive.txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << ReadFile(folder + "/drive.txt") << ReadFile(folder + "/runner.txt");
    // The picked file is the only game there: the run enters its room.
    EXPECT_NE(ReadFile(folder + "/runner.txt").find("Entering main loop."), std::string::npos)
        << ReadFile(folder + "/runner.txt");
}

// --- the debug companion -------------------------------------------------------------------------

void PrintCompanionStrings()
{
    for (int32_t index : {0, 1, 2, 3, -1})
        std::printf("debug string %d: %s\n", index,
                    GameData_GetStringByIndex(index) != nullptr ? GameData_GetStringByIndex(index) : "(none)");
    std::printf("scripts at %u, %u instances at %u\n", g_DebugCompanion.scripts, g_DebugCompanion.instanceCount,
                g_DebugCompanion.instances);
}

void ReportCompanion() { g_RunnerDrive.afterMainLoop = PrintCompanionStrings; }

std::vector<uint8_t> Companion()
{
    // FORM, DBGI {3 entries -> strings 1, 0, 7; 2 string offsets}, SCPT {4 bytes}, INST {count 2}, strings.
    std::vector<uint32_t> words = {0, 0};
    auto chunk = [&words](const char* tag, std::vector<uint32_t> data) {
        uint32_t t = 0;
        std::memcpy(&t, tag, 4);
        words.push_back(t);
        words.push_back(static_cast<uint32_t>(data.size() * 4));
        words.insert(words.end(), data.begin(), data.end());
    };
    const uint32_t strings = 72;  // after the header and the three chunks
    chunk("DBGI", {3, 1, 0, 7, 2, strings, strings + 6});
    chunk("SCPT", {0xABCD});
    chunk("INST", {2, 100001});
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    for (const char* text : {"first", "second"}) bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
    const auto size = static_cast<uint32_t>(bytes.size() - 8);
    std::memcpy(bytes.data(), "FORM", 4);
    std::memcpy(bytes.data() + 4, &size, 4);
    return bytes;
}

TEST(GameCycle, TheDebugCompanionBesideTheGameIsKeptForTheRun)
{
    const std::string folder = MakeFolder("companion");
    WriteFile(folder + "/game.win", gamedata::WriteGameData(OneObjectGame("Debugged", {})));
    WriteFile(folder + "/game.ovdebug", Companion());

    // The chunk walk is named on the console that drops its lines; what the
    // run kept of each chunk shows.
    const ChildRun run = RunRunner(folder, "prog -headless -game game.win", {nullptr, ReportCompanion});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(InOrder(
        run.output, {"debug string 0: second\n", "debug string 1: first\n", "debug string 2: (none)\n",
                     "debug string 3: (none)\n", "debug string -1: (none)\n", "scripts at 52, 2 instances at 68\n"}));
}

// --- game_change ---------------------------------------------------------------------------------

constexpr const char* kChangeFolderVariable = "CORVELLAN_GAME_CHANGE_FOLDER";

// The new game: this program again, started by the first game's
// game_change; it runs the second game for a few frames in the first one's
// folder and reports the window it was handed.
void ReportNewGame()
{
    std::printf("new game: inherited %d, window at %d,%d\n", SharedRunnerBlock_IsInherited() ? 1 : 0,
                Window_GetClientX(), Window_GetClientY());
    const SharedRunnerBlock* block = SharedRunnerBlock_Get();
    std::printf("new game: largest client %ux%u, target %dx%d\n", block->clientWidth, block->clientHeight,
                Window_GetTargetWidth(), Window_GetTargetHeight());
}

TEST(GameChangeNewGame, RunsTheSecondGame)
{
    const char* folder = std::getenv(kChangeFolderVariable);
    if (folder == nullptr || std::getenv("QUILLWORK_RUNNER_BLOCK_HANDLE") == nullptr)
        GTEST_SKIP() << "runs only as the game a game_change started";
    if (chdir(folder) != 0) _exit(99);
    if (std::freopen("new_game.txt", "w", stdout) == nullptr) _exit(98);
    dup2(STDOUT_FILENO, STDERR_FILENO);
    g_RunnerDrive.frameLimit = 4;
    g_RunnerDrive.afterMainLoop = ReportNewGame;
    Runner_SetCommandLine("prog -game second.win");
    const int32_t status = RunnerMain();
    std::fflush(nullptr);
    _exit(status);
}

// The first game: its Create moves the window; its second Step changes game.
OVCVarRow s_positionRef{"window_set_position", -1};
OVCVarRow s_changeRef{"game_change", -1};
OVCVarRow* s_changeRefs[] = {&s_positionRef, &s_changeRef, nullptr};
int s_changeSteps = 0;

void ChangeCreate(CInstance* self, CInstance* other)
{
    qwl::Value x(37.0), y(41.0), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), s_positionRef, x, y);
}

void ChangeStep(CInstance* self, CInstance* other)
{
    if (++s_changeSteps != 2) return;
    qwl::Value folder(""), parameters("--gtest_filter=GameChangeNewGame.RunsTheSecondGame"), ignored;
    std::printf("changing game\n");
    qwl::CallBuiltin(self, other, ignored.get(), s_changeRef, folder, parameters);
    std::printf("game_change returned\n");
}

OVCScriptRow s_changeScripts[] = {
    {"qwl_Create", reinterpret_cast<void*>(ChangeCreate), &s_codeId},
    {"qwl_Step", reinterpret_cast<void*>(ChangeStep), &s_codeId},
};

void LinkChangingGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(s_changeScripts));
    record->varNames = s_noVariables;
    record->builtinRefs = s_changeRefs;
    record->scripts = s_changeScripts;
    record->stackTraceHead = &g_StackTraceHead;
}

std::string s_changeFolder;
void PrepareChangingRun()
{
    setenv(kChangeFolderVariable, s_changeFolder.c_str(), 1);
    g_RunnerDrive.frameLimit = 200;  // game_change ends the run long before
}

// The new game is reparented to this process while it outlives the first;
// it is waited for, and ended if it hangs, so that no game is left running.
int WaitForOrphan(int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const pid_t got = waitpid(-1, &status, WNOHANG);
        if (got > 0) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (got < 0 || std::chrono::steady_clock::now() > end) return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(GameCycle, GameChangeHandsTheWindowToTheNewGameAndEnds)
{
    s_changeFolder = MakeFolder("change");
    gamedata::GameDescription first = OneObjectGame("First", {{EVENT_CREATE, 0, 0}, {EVENT_STEP, 0, 1}});
    for (const OVCScriptRow& row : s_changeScripts) first.codeEntries.push_back(row.name);
    WriteFile(s_changeFolder + "/first.win", gamedata::WriteGameData(first));
    // The new game asks for a smaller window than the first one was made with.
    gamedata::GameDescription smaller = OneObjectGame("Second", {});
    smaller.header.windowWidth = 400;
    smaller.header.windowHeight = 300;
    WriteFile(s_changeFolder + "/second.win", gamedata::WriteGameData(smaller));

    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const ChildRun run = RunRunner(s_changeFolder, "prog -game first.win", {LinkChangingGame, PrepareChangingRun, 60});
    const int newGame = WaitForOrphan(60);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("changing game\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("game_change returned"), std::string::npos) << run.output;
    EXPECT_EQ(newGame, 0);
    const std::string second = ReadFile(s_changeFolder + "/new_game.txt");
    EXPECT_NE(second.find("new game: inherited 1, window at 37,41\n"), std::string::npos) << second;
    // It keeps the largest client size the first game's window had (its
    // 640 x 480 room), so its own 640 x 480 room is not cut to 400 x 300.
    EXPECT_NE(second.find("new game: largest client 640x480, target 640x480\n"), std::string::npos) << second;
}

}  // namespace game_cycle_test
