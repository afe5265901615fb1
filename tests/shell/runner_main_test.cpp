/*
 * Runs the whole runner in child processes, on small game files written into a folder per test,
 * and judges it by exit status, output and the files left behind. A test describes a game, writes
 * it, and hands RunRunner a command line with optional hooks: one fills the link record with
 * compiled code, one prepares the child before the runner starts. Game code reaches the test's own
 * built-ins by name, so a built-in must be registered under the name its reference row carries.
 * State set by the hooks lives in the child, so results come back as printed lines.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/command_line.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_registry.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/object/weak_ref.h"
#include "runner/core/random.h"
#include "runner/gamedata/save_area.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/runner_globals.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"
#include "runner/system/highscore.h"
#include "tests/support/runner_child.h"
#include "tools/gamedata/game_description.h"

namespace {

using test_support::ChildRun;
using test_support::ReadFile;
using test_support::RunRunner;
using test_support::WriteFile;

std::string MakeFolder(const std::string& name) { return test_support::MakeRunFolder("runner_main", name); }

// The header names are the only content. Both get the same text, and the highscore test finds its
// save folder under that name.
gamedata::GameDescription PlainGame(const char* name)
{
    gamedata::GameDescription game;
    game.header.name = name;
    game.header.gameName = name;
    return game;
}

// True when the lines appear in the text in this order.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines)
{
    // The search resumes behind the last match, so a line listed twice must occur twice: two
    // "Entering main loop.\n" entries need two main loops. Other text may stand between the
    // matches.
    size_t position = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, position);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << line << "\" missing or out of order in:\n" << text;
        position = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search moves on by one character, so overlapping matches count too: "aa" is found twice
    // in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The child's temporary folders go to <run folder>/tmp.
void UseRunTemporaryFolder()
{
    // This has to run in the child, where the working folder is the run folder. In the parent it
    // would redirect the temporary files of the tests that follow.
    const std::string here = std::filesystem::current_path().string();
    setenv("TMPDIR", (here + "/tmp").c_str(), 1);
    setenv("XDG_DATA_HOME", (here + "/data").c_str(), 1);
}

TEST(RunnerMain, TheRunsTemporaryFolderIsGoneAfterItEnds)
{
    const std::string folder = MakeFolder("temp_folder");
    // The folder is made beforehand because is_empty throws on a path that does not exist. The
    // check thus shows that the run removed what it made, and not the folder itself.
    std::filesystem::create_directory(folder + "/tmp");
    WriteFile(folder + "/game.win", gamedata::WriteGameData(PlainGame("TempGame")));
    const ChildRun run = RunRunner(folder, "prog -headless -game game.win", {nullptr, UseRunTemporaryFolder, 60});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::is_empty(folder + "/tmp"));
}

// The start-up steps, the loading and the chunks are named on a console that
// drops its lines unless -debugoutput names a file: then they land there in
// order, with the debug console's own lines. The preparation lines reach
// standard output in order either way.
TEST(RunnerMain, HeadlessRunsThePreparationInOrderAndExitsZero)
{
    const std::string folder = MakeFolder("headless");
    gamedata::GameDescription game = PlainGame("HeadlessGame");
    for (const char* name : {"o_first", "o_second"}) {
        gamedata::ObjectDescription object;
        object.name = name;
        game.objects.push_back(object);
    }
    WriteFile(folder + "/game.win", gamedata::WriteGameData(game));
    std::ofstream(folder + "/options.ini") << "[Options]\nSleepMargin=3\n";
    // The list is in order of appearance, and InOrder depends on that. Entries without a line end
    // match only the start or the middle of a line, so the text that follows them may vary.
    const std::vector<std::string> steps = {"Create Error Form\n",
                                            "Orva Games Runner",
                                            "RunnerLoadGame: " + folder + "/game.win\n",
                                            "RunnerLoadGame() - " + folder + "/game.win\n",
                                            "INIFile " + folder + "/options.ini Exists",
                                            "Get Resolution\n",
                                            "Create Window\n",
                                            "Init Graphics\n",
                                            "Part Create Textures\n",
                                            "Debug Init Remote Interface\n",
                                            "VM Init\n",
                                            "Do The Work\n",
                                            "Process Chunk: GEN8",
                                            "Preparing 3 objects:\n"};  // the two and the internal object

    const ChildRun quiet = RunRunner(folder, "prog -headless -game game.win");
    EXPECT_EQ(quiet.status, 0) << quiet.output;
    // Each step is looked for by itself here, as a single one showing up would mean that the
    // console no longer drops its lines.
    for (const std::string& step : steps) EXPECT_EQ(quiet.output.find(step), std::string::npos) << step;

    const ChildRun run = RunRunner(folder, "prog -headless -game game.win -debugoutput debug.txt");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string debug = ReadFile(folder + "/debug.txt");
    EXPECT_TRUE(InOrder(debug, steps)) << debug;
    // Naming a debug file does not move the steps away from standard output: they must appear in
    // both places.
    EXPECT_TRUE(InOrder(run.output, steps)) << run.output;
    for (const ChildRun* each : {&quiet, &run})
        EXPECT_TRUE(InOrder(each->output,
                            {"Variable_Global_Init()\n", "PrepareGame()\n", "Audio_Init()\n", "Script_Prepare() \n",
                             "Finished PrepareGame() \n", "Run_Start\n", "Entering main loop.\n"}));
    // The main loop line is a plain output line and not one of the console's, so the debug file
    // must not hold it.
    EXPECT_EQ(debug.find("Entering main loop."), std::string::npos);
}

// The child's standard error goes to a file of its own.
void SeparateErrors()
{
    // Status 97 keeps a failed redirection apart from the status 1 the test expects. _exit also
    // leaves out the exit handlers and buffered output that the fork copied from the parent.
    if (std::freopen("errors.txt", "w", stderr) == nullptr) _exit(97);
}

// Headless there is nobody to ask for a game file: the run says on standard
// error which file it looked for, and ends with status 1.
TEST(RunnerMain, WithoutAGameFileAHeadlessRunExitsOne)
{
    const std::string folder = MakeFolder("nogame");
    const ChildRun run = RunRunner(folder, "prog -headless", {nullptr, SeparateErrors, 60});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.find("Entering main loop."), std::string::npos);
    // Without -game the runner looks beside its executable and not in the working folder. The
    // child is a fork of this test program, so the parent's own executable link gives the same
    // folder.
    const std::string beside = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/data.win";
    EXPECT_EQ(ReadFile(folder + "/errors.txt"), "Unable to find game!!: " + beside + "\n");

    // No hook separates the errors this time, so the message is looked for in the collected
    // output.
    const ChildRun missing = RunRunner(folder, "prog -headless -game absent.win");
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_NE(missing.output.find("Unable to find game!!: "), std::string::npos) << missing.output;
}

TEST(RunnerMain, ABrokenFileFailsToLoadAndExitsNonZero)
{
    const std::string folder = MakeFolder("broken");
    std::vector<uint8_t> bytes = gamedata::WriteGameData(PlainGame("Broken"));
    // Flipping a bit changes the byte whatever it held, so the damage does not depend on the size
    // of the written file.
    bytes[4] ^= 0x10;  // the size word no longer matches
    WriteFile(folder + "/broken.win", bytes);

    const ChildRun run = RunRunner(folder, "prog -headless -game broken.win");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("Failed to load the game\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Entering main loop."), std::string::npos);
}

TEST(RunnerMain, ExitRunsTheNextGameInTheSameProcessOnce)
{
    const std::string folder = MakeFolder("exit");
    WriteFile(folder + "/first.win", gamedata::WriteGameData(PlainGame("First")));
    // The space in the name checks that the quotes on the command line keep it together as one
    // argument.
    WriteFile(folder + "/second game.win", gamedata::WriteGameData(PlainGame("Second")));

    const ChildRun run = RunRunner(folder, "prog -headless -game first.win -exit \"second game.win\"");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"Entering main loop.\n", "Entering main loop.\n"})) << run.output;
    // InOrder would accept a third main loop. The exact count shows that the second game does not
    // start the chain again.
    EXPECT_EQ(Count(run.output, "Entering main loop."), 2u);
    EXPECT_EQ(Count(run.output, "Orva Games Runner"), 0u);  // the step lines stay hidden

    // The second game is the one named: one that does not load ends the chain.
    std::filesystem::remove(folder + "/second game.win");
    std::ofstream(folder + "/second game.win") << "not a game";
    const ChildRun broken = RunRunner(folder, "prog -headless -game first.win -exit \"second game.win\"");
    EXPECT_TRUE(InOrder(broken.output, {"Entering main loop.\n", "Failed to load the game\n"})) << broken.output;
    // Only the first game reached its loop; the second stopped while loading.
    EXPECT_EQ(Count(broken.output, "Entering main loop."), 1u);
}

// A game whose global script calls a built-in that crashes.
OVCVarRow s_crashRef{"test_crash", 0};
// The link record gets no count for this list, so the null entry marks its end. The list of
// variable names below holds nothing but that mark.
OVCVarRow* s_crashRefs[] = {&s_crashRef, nullptr};
OVCVarRow* s_noVariables[] = {nullptr};

// The frame object puts the function on the script stack under the name given here, and that is
// the name the crash report must print. It has to be alive while the built-in runs, so it is made
// before the call.
RValue* qwl_GlobalScript_crash(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_GlobalScript_crash");
    RValue_InitUndefined(result);
    frame.line = 2;
    qwl::Value ignored;
    qwl::CallBuiltin(self, other, ignored.get(), s_crashRef);
    return result;
}

OVCVarRow s_crashScriptId{"qwl_GlobalScript_crash", 100000};
OVCScriptRow s_crashScripts[] = {
    {"qwl_GlobalScript_crash", reinterpret_cast<void*>(qwl_GlobalScript_crash), &s_crashScriptId}};

// The counts must agree with the arrays: one script row, and no variables to go with the empty
// name list.
void LinkCrashingGame(OVCLinkRecord* record)
{
    record->globalVarCount = 0;
    record->instanceVarCount = 0;
    record->scriptCount = 1;
    record->varNames = s_noVariables;
    record->builtinRefs = s_crashRefs;
    record->scripts = s_crashScripts;
    record->stackTraceHead = &g_StackTraceHead;
}

// Raising the signal gives the same crash on every run without touching bad memory. SIGSEGV is 11
// on Linux, which the report prints as code=0000000b.
void F_TestCrash(RValue&, CInstance*, CInstance*, int32_t, RValue*) { std::raise(SIGSEGV); }
void RegisterCrashBuiltin() { Builtin_Register("test_crash", F_TestCrash, 0); }

TEST(RunnerMain, ACrashInHeadlessModePrintsTheScriptStackAndExitsOne)
{
    const std::string folder = MakeFolder("crash");
    gamedata::GameDescription game = PlainGame("Crashing");
    // The game reaches the function through a chain of indices: global initialiser 0 names script
    // 0, script 0 names code entry 0, and the entry has the same name as the linked script row.
    game.codeEntries = {"qwl_GlobalScript_crash"};
    game.scripts = {gamedata::ScriptDescription{"qwl_GlobalScript_crash", 0}};
    game.globalInits = {0};
    WriteFile(folder + "/crash.win", gamedata::WriteGameData(game));

    // The dump folder is given relative to the run folder, and the test does not make it. The run
    // has to create it, or the directory iterator below throws.
    const ChildRun run = RunRunner(folder, "prog -headless -minidumpdir dumps -game crash.win",
                                   {LinkCrashingGame, RegisterCrashBuiltin});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"\nException detected during headless!\nQWL stack frame is!\n"
                                     "qwl_GlobalScript_crash\nFailing function is\nqwl_GlobalScript_crash\n",
                                     "Minidump created.\n", "Exception happened code=0000000b address="}));
    // The last line is left unended.
    ASSERT_FALSE(run.output.empty());
    EXPECT_NE(run.output.back(), '\n');
    int dumps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/dumps"))
        dumps += entry.path().extension() == ".dmp" ? 1 : 0;
    // Exactly one dump: a second would mean that the crash was handled twice.
    EXPECT_EQ(dumps, 1);
}

// A game whose first room's creation code makes two structs that hold only
// each other and asks for a collection; a rooted weak reference watches one.
CWeakRef* s_cycleWatch = nullptr;

// Both links are set before the local values are released, so afterwards the structs are held by
// nothing but each other. Dropping references cannot free such a pair; only a collection can.
void F_TestMakeCycle(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue first;
    RValue second;
    for (RValue* made : {&first, &second}) {
        RValue_InitUndefined(made);
        RValue_SetNewStruct(made);
        Struct_InitObject(made);
    }
    OVObjectBase_SetMemberObject(first.obj, "next", second.obj, 0);
    OVObjectBase_SetMemberObject(second.obj, "next", first.obj, 0);
    s_cycleWatch = new CWeakRef();
    CWeakRef_SetTarget(s_cycleWatch, first.obj);
    OVObjectBase_AddWeakRef(first.obj, s_cycleWatch);
    // The root keeps the weak reference itself alive through a collection, so that ReportCycle can
    // still read it. It does not keep the struct it watches.
    GC_AddRoot(s_cycleWatch);
    RValue_Release(&first);
    RValue_Release(&second);
}

void ReportCycle()
{
    // A cleared target is the sign that the struct was collected. "freed" needs both a watcher and
    // a cleared target.
    std::printf("cycle %s\n", s_cycleWatch != nullptr && s_cycleWatch->m_pTarget == nullptr ? "freed" : "kept");
}

void PrepareCycleRun()
{
    Builtin_Register("test_make_cycle", F_TestMakeCycle, 0);
    // The hook reports after the main loop but ahead of the shut-down's collection, which would
    // free the pair and hide whether a step had run earlier.
    g_RunnerDrive.afterMainLoop = ReportCycle;
}

OVCVarRow s_makeCycleRef{"test_make_cycle", -1};
OVCVarRow s_gcCollectRef{"gc_collect", -1};
OVCVarRow* s_cycleRefs[] = {&s_makeCycleRef, &s_gcCollectRef, nullptr};

// The order matters: the cycle must exist before the collection is asked for, or the request would
// have nothing to find.
void RoomCodeMakingACycle(CInstance* self, CInstance* other)
{
    qwl::Value ignored;
    qwl::CallBuiltin(self, other, ignored.get(), s_makeCycleRef);
    qwl::CallBuiltin(self, other, ignored.get(), s_gcCollectRef);
}

OVCVarRow s_cycleCodeId{"", -1};
OVCScriptRow s_cycleScripts[] = {{"qwl_RoomCode", reinterpret_cast<void*>(RoomCodeMakingACycle), &s_cycleCodeId}};

void LinkCycleGame(OVCLinkRecord* record)
{
    record->scriptCount = 1;
    record->varNames = s_noVariables;
    record->builtinRefs = s_cycleRefs;
    record->scripts = s_cycleScripts;
    record->stackTraceHead = &g_StackTraceHead;
}

// Headless there is no frame, so no collector step until the run ends:
// what gc_collect asked for waits for the shut-down's collection.
TEST(RunnerMain, AHeadlessRunTakesNoCollectorStepBeforeItEnds)
{
    const std::string folder = MakeFolder("collect");
    gamedata::GameDescription game = PlainGame("Collecting");
    game.codeEntries = {"qwl_RoomCode"};
    gamedata::RoomDescription room;
    room.name = "rm_only";
    // This is an index into codeEntries, whose name matches the linked script row. The room order
    // below is likewise an index, into the rooms.
    room.creationCode = 0;
    game.rooms = {room};
    game.header.roomOrder = {0};
    WriteFile(folder + "/collect.win", gamedata::WriteGameData(game));

    const ChildRun run = RunRunner(folder, "prog -headless -game collect.win", {LinkCycleGame, PrepareCycleRun});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("cycle kept\n"), std::string::npos) << run.output;
}

// A game whose first room prints the best highscore row and adds a better one.
void F_TestHighscoreRound(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    // The row is printed before the new one is added, so the line shows what an earlier run saved
    // and not what this run did.
    std::printf("best %s %d\n", Highscore_GetName(1), Highscore_GetValue(1));
    // One more than the best value always beats it, so the new row takes first place each time.
    Highscore_Add("Ada", Highscore_GetValue(1) + 1);
}

void PrepareHighscoreRun()
{
    // The folders must be set before the save area is looked up, since its root is remembered once
    // found. Forgetting the root afterwards makes the runner find it again under the new folders.
    UseRunTemporaryFolder();
    // The parent may have found a save area of its own before the fork.
    Runner_ForgetSaveAreaRoot();
    Builtin_Register("test_highscore_round", F_TestHighscoreRound, 0);
}

OVCVarRow s_highscoreRoundRef{"test_highscore_round", -1};
OVCVarRow* s_highscoreRefs[] = {&s_highscoreRoundRef, nullptr};

void RoomCodeHighscoreRound(CInstance* self, CInstance* other)
{
    qwl::Value ignored;
    qwl::CallBuiltin(self, other, ignored.get(), s_highscoreRoundRef);
}

OVCVarRow s_highscoreCodeId{"", -1};
OVCScriptRow s_highscoreScripts[] = {
    {"qwl_RoomCode", reinterpret_cast<void*>(RoomCodeHighscoreRound), &s_highscoreCodeId}};

void LinkHighscoreGame(OVCLinkRecord* record)
{
    record->scriptCount = 1;
    record->varNames = s_noVariables;
    record->builtinRefs = s_highscoreRefs;
    record->scripts = s_highscoreScripts;
    record->stackTraceHead = &g_StackTraceHead;
}

TEST(RunnerMain, TheHighscoreTableIsReadAtStartAndWrittenAtTheEnd)
{
    const std::string folder = MakeFolder("highscore");
    std::filesystem::create_directory(folder + "/tmp");
    gamedata::GameDescription game = PlainGame("Scoring");
    game.codeEntries = {"qwl_RoomCode"};
    gamedata::RoomDescription room;
    room.name = "rm_only";
    room.creationCode = 0;
    game.rooms = {room};
    game.header.roomOrder = {0};
    WriteFile(folder + "/score.win", gamedata::WriteGameData(game));

    // The runs share one folder. The first finds an empty table and adds Ada with 0 + 1 = 1, the
    // second reads that 1 and adds 2, and the third reads 2. A table that was not saved or not
    // read would repeat the first line.
    const char* expected[] = {"best <nobody> 0\n", "best Ada 1\n", "best Ada 2\n"};
    for (const char* line : expected) {
        const ChildRun run =
            RunRunner(folder, "prog -headless -game score.win", {LinkHighscoreGame, PrepareHighscoreRun, 60});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "/data/Scoring/hiscore.dat"));
}

TEST(RunnerAtFiles, NamesWithAtSignsMoveIntoFolders)
{
    const std::string folder = MakeFolder("at");
    // Each file holds its own original name, so its contents tell where it came from after a move.
    for (const char* name : {"a@b@c.txt", "x@y.txt", ".hidden@z.txt", "locked@z.txt", "plain.txt"})
        std::ofstream(folder + "/" + name) << name;
    // The mode changes only after the file is written. A read-only file is one of the cases that
    // must stay where it is, as are the hidden one and the folder with an at sign.
    chmod((folder + "/locked@z.txt").c_str(), 0444);
    mkdir((folder + "/dir@name").c_str(), 0755);

    Runner_MoveAtFiles(folder.c_str());
    EXPECT_EQ(ReadFile(folder + "/a/b/c.txt"), "a@b@c.txt");
    EXPECT_EQ(ReadFile(folder + "/x/y.txt"), "x@y.txt");
    for (const char* kept : {".hidden@z.txt", "locked@z.txt", "plain.txt"})
        EXPECT_EQ(ReadFile(folder + "/" + kept), kept);
    struct stat status {};
    EXPECT_EQ(stat((folder + "/dir@name").c_str(), &status), 0);
    // The old name must be gone: the file is moved and not copied.
    EXPECT_NE(stat((folder + "/a@b@c.txt").c_str(), &status), 0);
}

}  // namespace

// Two games of one -exit chain, the first disturbing what the table of
// initial values lists (the random table, the camera table past its first
// slots, the collector's registry, a texture group load left pending):
// each start reports the values that are not at their initial state.
OVCVarRow s_disturbRef{"test_disturb", 0};
OVCVarRow* s_disturbRefs[] = {&s_disturbRef, nullptr};

// Run as a global script, so each game of the chain disturbs the values during its own start,
// after ReportGlobalsAtStart has checked them.
RValue* qwl_GlobalScript_disturb(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_GlobalScript_disturb");
    RValue_InitUndefined(result);
    qwl::Value ignored;
    qwl::CallBuiltin(self, other, ignored.get(), s_disturbRef);
    return result;
}

OVCVarRow s_disturbScriptId{"qwl_GlobalScript_disturb", 100000};
OVCScriptRow s_disturbScripts[] = {
    {"qwl_GlobalScript_disturb", reinterpret_cast<void*>(qwl_GlobalScript_disturb), &s_disturbScriptId}};

void LinkDisturbingGame(OVCLinkRecord* record)
{
    record->globalVarCount = 0;
    record->instanceVarCount = 0;
    record->scriptCount = 1;
    record->varNames = s_noVariables;
    record->builtinRefs = s_disturbRefs;
    record->scripts = s_disturbScripts;
    record->stackTraceHead = &g_StackTraceHead;
}

void F_TestDisturb(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    Random_Seed(4242);
    Random_Next();
    // Four cameras more than the first slots hold force the table to grow. The test expects 32
    // slots afterwards.
    for (int32_t i = 0; i < CCameraManager::kInitialSlots + 4; ++i) g_CameraManager.CreateCamera();
    for (int32_t i = 0; i < 200; ++i) {
        RValue made;
        RValue_InitUndefined(&made);
        RValue_SetNewStruct(&made);
        Struct_InitObject(&made);
        RValue_Release(&made);
    }
    // A headless run steps no load: the group's request and its page's stay.
    g_pTextureLoadManager->LoadGroup(1, false, true);
    // The sizes are printed so that the test can tell the disturbance took hold. Without it, a
    // clean second start would prove nothing.
    std::printf("disturbed: %d camera slots, %d registry slots, %d + %d texture requests\n",
                g_CameraManager.Capacity(), g_ObjectRegistry.capacity, g_pTextureLoadManager->GroupRequestCount(),
                g_pTextureLoadManager->PageRequestCount());
}

// Both games run in one process, so the count goes on from the first to the second and tells their
// starts apart.
int s_starts = 0;
// The child is a fork of the test program: the process-start values hold only
// when no earlier test of this program made collectable objects.
bool s_freshProcess = false;
void ReportGlobalsAtStart()
{
    ++s_starts;
    // Each game's start-up registers the built-ins anew.
    Builtin_Register("test_disturb", F_TestDisturb, 0);
    for (const RunnerGlobalValue& value : Runner_GlobalTable()) {
        // Process-start values are compared only at the first start of a fresh process. By the
        // second start the first game has already used them, so a difference there would be no
        // failure.
        if (value.scope == RUNNER_GLOBAL_PROCESS_START && (s_starts > 1 || !s_freshProcess)) continue;
        const int64_t read = value.read();
        // The test looks for " is " in the whole output to find a mismatch, so this wording and
        // that search must change together, and other printed lines must not contain it.
        if (read != value.initial)
            std::printf("start %d: %s is %lld, not %lld\n", s_starts, value.name, static_cast<long long>(read),
                        static_cast<long long>(value.initial));
    }
    // Printed whether or not values differed: it shows that the whole table was walked, while the
    // mismatch lines carry the verdict.
    std::printf("start %d checked\n", s_starts);
}

void PrepareDisturbingRun()
{
    // Read before the runner starts, because the run itself fills the registry. A capacity of 0
    // means that no object was registered before the fork.
    s_freshProcess = g_ObjectRegistry.capacity == 0;
    Builtin_Register("test_disturb", F_TestDisturb, 0);
    g_RunnerDrive.atStart = ReportGlobalsAtStart;
}

TEST(RunnerMain, EachGameOfAnExitChainStartsFromTheTableOfInitialValues)
{
    const std::string folder = MakeFolder("globals");
    gamedata::GameDescription game = PlainGame("Disturbing");
    gamedata::TextureImageDescription image;
    image.width = image.height = 1;
    image.pixels = {0xFFFFFFFFu};
    game.texturePageSize = 1;
    game.images = {image, image};
    game.images[0].name = "spr_inside";
    game.images[1].name = "spr_outside";
    game.texturePages = {{1, "png", true, 0}};
    // The second group, index 1, is the one F_TestDisturb asks to load, so the order of the groups
    // matters. Its single page gives the "1 + 1" of the expected line: one group request and one
    // page request.
    game.textureGroups = {{"Default", "", "", false, {0}}, {"Level", "", "", true, {1}}};
    game.codeEntries = {"qwl_GlobalScript_disturb"};
    game.scripts = {gamedata::ScriptDescription{"qwl_GlobalScript_disturb", 0}};
    game.globalInits = {0};
    WriteFile(folder + "/first.win", gamedata::WriteGameData(game));
    // Both files hold the same game, so a value that is right at the first start and wrong at the
    // second was left over from the first run.
    WriteFile(folder + "/second.win", gamedata::WriteGameData(game));

    const ChildRun run = RunRunner(folder, "prog -headless -game first.win -exit second.win",
                                   {LinkDisturbingGame, PrepareDisturbingRun, 60});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"start 1 checked\n", "disturbed: 32 camera slots", "1 + 1 texture requests\n",
                                     "start 2 checked\n", "disturbed: 32 camera slots", "1 + 1 texture requests\n"}))
        << run.output;
    EXPECT_EQ(run.output.find(" is "), std::string::npos) << run.output;
}

// Whatever the first game of an -exit chain made, old generations included,
// is collected before the second starts, also headless, where a run's end
// otherwise leaves its objects to the process's.
namespace exit_chain_collect_test {

// A counter of its own: inside this namespace it hides the one of the test above.
int s_starts = 0;
void ReportLiveObjects()
{
    ++s_starts;
    std::printf("start %d: %d live objects\n", s_starts, g_ObjectRegistry.count);
}
void PrepareCountingRun()
{
    g_RunnerDrive.atStart = ReportLiveObjects;
    g_RunnerDrive.frameLimit = 30;  // long enough for the game's objects to grow old
}

TEST(RunnerMain, TheEndedGameOfAnExitChainLeavesNoObjectToTheNext)
{
    const std::string folder = MakeFolder("collect");
    WriteFile(folder + "/first.win", gamedata::WriteGameData(PlainGame("First")));
    WriteFile(folder + "/second.win", gamedata::WriteGameData(PlainGame("Second")));
    // Both ways to run are tried because their ends differ: only the headless one otherwise leaves
    // its objects to the end of the process.
    for (const char* line : {"prog -game first.win -exit second.win", "prog -headless -game first.win -exit second.win"}) {
        SCOPED_TRACE(line);
        const ChildRun run = RunRunner(folder, line, {nullptr, PrepareCountingRun, 60});
        EXPECT_EQ(run.status, 0) << run.output;
        // Only the second start is judged, as it is the one that follows an ended game.
        EXPECT_NE(run.output.find("start 2: 0 live objects\n"), std::string::npos) << run.output;
    }
}

}  // namespace exit_chain_collect_test
