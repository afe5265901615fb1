// SIGTERM and SIGINT end a game as closing its window does, also one whose
// code never finishes: each run in a child process, the signal sent once
// the game is under way.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/value/value.h"
#include "runner/instance/events/event_types.h"
#include "runner/script/builtin_table.h"
#include "runner/script/link_record.h"
#include "tests/support/runner_child.h"
#include "tools/gamedata/game_description.h"
#include "tools/vmasm/vm_assembler.h"

namespace stop_requests_test {

using test_support::ChildRun;
using test_support::StartedRun;

// Longer than any start-up here takes.
constexpr unsigned kWaitSeconds = 60;

struct Builtins {
    int32_t tryHook = -1;
    int32_t throwValue = -1;
    int32_t showDebugMessage = -1;
};

// The indexes the units call, as the run's start-up and load register them.
Builtins FindBuiltins()
{
    Builtin_FreeTable();
    BuiltinRegistry_RegisterStartRows();
    BuiltinRegistry_RegisterGroups();
    Builtins found;
    Builtin_Find("@@try_hook@@", &found.tryHook);
    Builtin_Find("@@throw@@", &found.throwValue);
    Builtin_Find("show_debug_message", &found.showDebugMessage);
    Builtin_FreeTable();
    return found;
}

std::string Call(int32_t index, int32_t n)
{
    return "call.i " + std::to_string(index) + " imm=" + std::to_string(n) + "\n";
}

AssembledUnit Assembled(const std::string& text)
{
    AssembledUnit unit;
    std::string error;
    EXPECT_TRUE(VM_Assemble(text, &unit, &error)) << error;
    return unit;
}

std::vector<uint32_t> Assemble(const std::string& text) { return Assembled(text).words; }

// A loop back to itself: while (true) {}.
std::string BranchLoop() { return "b 0x0\nexit.i\n"; }

// A try whose handler throws again, into itself: no branch at all.
std::string ThrowLoop(const Builtins& builtins)
{
    const std::string hook = "push.i -1\nconv.i.v\npush.i 0x1c\nconv.i.v\n" + Call(builtins.tryHook, 2) + "popz.v\n";
    EXPECT_EQ(Assemble(hook).size() * 4, 0x1cu);
    return hook + "push.d 1\nconv.d.v\n" + Call(builtins.throwValue, 1) + "popz.v\nexit.i\n";
}

// One object placed in the only room: the loop runs in its step event, or
// in the room's creation code; its game end event says it ran.
gamedata::GameDescription LoopingGame(const std::string& loop, bool inCreationCode)
{
    const Builtins builtins = FindBuiltins();
    gamedata::GameDescription game;
    game.header.name = "stop_requests";
    game.header.roomOrder = {0};
    // The only unit with a text: its first is the string table's first.
    const AssembledUnit gameEnd = Assembled("push.s \"the game end event ran\"\nconv.s.v\n" +
                                            Call(builtins.showDebugMessage, 1) + "popz.v\nexit.i\n");
    game.strings = gameEnd.strings;
    game.bytecode = {
        {"gml_loop", Assemble(loop), 0, 0, {}},
        {"gml_Object_obj_looping_Other_3", gameEnd.words, 0, 0, {}},
    };
    gamedata::ObjectDescription object;
    object.name = "obj_looping";
    object.events = {{EVENT_OTHER, EVENT_OTHER_GAME_END, 1}};
    if (!inCreationCode) object.events.push_back({EVENT_STEP, 0, 0});
    game.objects = {object};
    gamedata::RoomDescription room;
    room.name = "rm_only";
    if (inCreationCode) room.creationCode = 0;
    gamedata::RoomInstanceDescription placed;
    placed.id = 100001;
    room.instances = {placed};
    game.rooms = {room};
    return game;
}

TEST(StopRequests, AGameWhoseCodeNeverEndsEndsAsAClosedWindowDoes)
{
    const Builtins builtins = FindBuiltins();
    const struct {
        const char* name;
        std::string loop;
        bool inCreationCode;
        int signal;
    } cases[] = {
        {"branch loop in a step", BranchLoop(), false, SIGTERM},
        {"throw loop in a step", ThrowLoop(builtins), false, SIGINT},
        {"branch loop in the first room's creation code, headless", BranchLoop(), true, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = test_support::MakeRunFolder("stop_requests", "loop");
        test_support::WriteFile(folder + "/game.win", gamedata::WriteGameData(LoopingGame(c.loop, c.inCreationCode)));
        const StartedRun run = test_support::StartRunner(
            folder, c.inCreationCode ? "prog -headless -game game.win" : "prog -game game.win");
        // The step runs after this line; the creation code after the room's.
        ASSERT_TRUE(test_support::WaitForOutput(run, c.inCreationCode ? "About to startroom" : "Entering main loop.",
                                                kWaitSeconds));
        kill(run.process, c.signal);
        const ChildRun ended = test_support::FinishRunner(run, kWaitSeconds);
        EXPECT_EQ(ended.status, 0) << ended.output;
        EXPECT_NE(ended.output.find("the game end event ran"), std::string::npos) << ended.output;
        std::filesystem::remove_all(folder);
    }
}

// Compiled code that never finishes never comes back to be told: a second
// request ends the process as the signal does.
volatile bool s_looping = true;

void LoopingRoomCode(CInstance*, CInstance*)
{
    while (s_looping) {
    }
}

OVCVarRow s_loopId{"", -1};
OVCScriptRow s_loopScripts[] = {{"qwl_RoomCode", reinterpret_cast<void*>(LoopingRoomCode), &s_loopId}};
OVCVarRow* s_noRows[] = {nullptr};

void LinkLoopingGame(OVCLinkRecord* record)
{
    record->scriptCount = 1;
    record->varNames = s_noRows;
    record->builtinRefs = s_noRows;
    record->scripts = s_loopScripts;
}

TEST(StopRequests, ASecondRequestEndsCompiledCodeThatNeverComesBack)
{
    const std::string folder = test_support::MakeRunFolder("stop_requests", "compiled");
    gamedata::GameDescription game;
    game.header.name = "stop_requests";
    game.header.roomOrder = {0};
    game.codeEntries = {"qwl_RoomCode"};
    gamedata::RoomDescription room;
    room.name = "rm_only";
    room.creationCode = 0;
    game.rooms = {room};
    test_support::WriteFile(folder + "/game.win", gamedata::WriteGameData(game));

    test_support::ChildRunOptions options;
    options.link = LinkLoopingGame;
    const StartedRun run = test_support::StartRunner(folder, "prog -headless -game game.win", options);
    ASSERT_TRUE(test_support::WaitForOutput(run, "About to startroom", kWaitSeconds));
    kill(run.process, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(test_support::RunEnded(run));
    kill(run.process, SIGTERM);
    const ChildRun ended = test_support::FinishRunner(run, kWaitSeconds);
    EXPECT_EQ(ended.signal, SIGTERM) << ended.output;
    std::filesystem::remove_all(folder);
}

}  // namespace stop_requests_test
