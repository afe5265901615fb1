// debug_event called by name as game code calls it: which command a word
// selects, the switches it sets, and what it reports in its struct and on
// the consoles.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/vm_switches.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tools/gamedata/game_description.h"

namespace debug_event_test {

// Loads a game with one object before each test, sets up an empty room and swaps both consoles for
// capturing ones. The tests read the returned struct through Present and Member and the printed
// text through m_debug and m_output.
class DebugEvent : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        // Cleared first, so that the registration does not start on top of a table left by an
        // earlier test.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        gamedata::ObjectDescription player;
        player.name = "obj_player";
        game.objects = {player};
        const std::vector<uint8_t> bytes = gamedata::WriteGameData(game);
        // The runner takes ownership of the block it loads, so the bytes are copied into memory
        // from MM_Alloc; the vector's own storage goes away when SetUp ends.
        auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
        ASSERT_TRUE(Game_LoadBlock(data, static_cast<uint32_t>(bytes.size())));
        m_room = std::make_unique<CRoom>();
        // The global only borrows the room. m_room owns it, which is why TearDown clears the
        // global before the reset.
        g_RunRoom = m_room.get();
        m_savedDebug = g_DebugConsole;
        m_savedOutput = g_OutputConsole;
        // Redirected only after the load, so whatever loading prints stays out of the texts that
        // the tests compare exactly.
        g_DebugConsole = &m_debug;
        g_OutputConsole = &m_output;
    }

    void TearDown() override
    {
        // The capturing consoles are members of this fixture, so the globals must be pointed
        // elsewhere before the test object is destroyed.
        g_DebugConsole = m_savedDebug;
        g_OutputConsole = m_savedOutput;
        g_RunRoom = nullptr;
        m_room.reset();
        test_support::ReleaseGame();
        Builtin_FreeTable();
    }

    // The members the struct has, of those named.
    static std::vector<std::string> Present(qwl::Value& result, std::initializer_list<const char*> names)
    {
        // A missing name is left out without failing the test, so callers can ask for none, some
        // or the full set by looking at the size.
        std::vector<std::string> present;
        for (const char* name : names)
            if (OVObjectBase_HasVar(result->obj, name)) present.emplace_back(name);
        return present;
    }

    // A missing member fails the test and reads as -999, which none of the expected values equals
    // or allows; the test carries on and can report its other checks.
    static double Member(qwl::Value& result, const char* name)
    {
        const RValue* member = OVObjectBase_FindMember(result->obj, name);
        EXPECT_NE(member, nullptr) << name;
        return member != nullptr ? RValue_ToReal(member) : -999.0;
    }

    std::unique_ptr<CRoom> m_room;
    test_support::CapturingConsole m_debug;
    test_support::CapturingConsole m_output;
    tagIConsole* m_savedDebug = nullptr;
    tagIConsole* m_savedOutput = nullptr;
};

// Each word is compared over its prefix length only: a command given as
// those first characters, or going on past them, selects it; fewer do not.
TEST_F(DebugEvent, WordsSelectTheirCommandsByPrefix)
{
    // Each row holds the state of all four switches afterwards, so a word is also checked for
    // leaving the others alone. The collector switch starts as true, so true in that column means
    // untouched.
    const struct {
        const char* word;
        bool trace, ignoreBadRefs, multithreadedGC, breakOnError;
    } cases[] = {
        {"VMTraceOn", true, false, true, false},         {"VMTraceOnAndMore", true, false, true, false},
        {"VMTraceO", false, false, true, false},  // too short for either trace word
        {"VMBadRefsIgnore", false, true, true, false},   {"MultithreadGCOff", false, false, false, false},
        {"MultithreadGCOf", false, false, false, false},  // the Off word's 15 characters
        {"BreakOnError", false, false, true, true},      {"nothing at all", false, false, true, false},
    };
    for (const auto& c : cases) {
        // The switches are global and would carry over between rows: trace left on by
        // VMTraceOnAndMore would make the too short VMTraceO look like a match.
        g_VMSwitches = VMSwitches{};
        g_GCMultithreadedRequested = true;
        ErrorSettings_SetBreakOnError(false);
        const qwl::Value result = Call("debug_event", {qwl::Value(c.word)});
        // A word that selects no command still returns a struct.
        ASSERT_EQ(RValue_Kind(result.get()), VALUE_OBJECT) << c.word;
        EXPECT_EQ(g_VMSwitches.trace, c.trace) << c.word;
        EXPECT_EQ(g_VMSwitches.ignoreBadRefs, c.ignoreBadRefs) << c.word;
        EXPECT_EQ(g_GCMultithreadedRequested, c.multithreadedGC) << c.word;
        EXPECT_EQ(g_ErrorSettings.breakOnError, c.breakOnError) << c.word;
    }
    // These globals outlive the fixture, so they are put back to the values each row began with.
    g_GCMultithreadedRequested = true;
    ErrorSettings_SetBreakOnError(false);

    // The rows above begin with trace and ignoreBadRefs off, so they could not tell a word that
    // switches off from one that does nothing. Here each switch is turned on first.
    Call("debug_event", {qwl::Value("VMTraceOn")});
    Call("debug_event", {qwl::Value("VMTraceOff")});
    EXPECT_FALSE(g_VMSwitches.trace);
    Call("debug_event", {qwl::Value("VMBadRefsIgnore")});
    Call("debug_event", {qwl::Value("VMBadRefsCrash")});
    EXPECT_FALSE(g_VMSwitches.ignoreBadRefs);
}

// "DumpMe" (six characters) is the memory dump; "DumpM" is no command at all.
TEST_F(DebugEvent, TheMemoryDumpFillsTheStructAndPrintsUnlessQuiet)
{
    // A true second argument silences the printing but not the struct. Leaving it out, as in the
    // next call, prints.
    qwl::Value quiet = Call("debug_event", {qwl::Value("DumpMe"), 1.0});
    // One of the three names is enough, so the test does not fix which figures the memory manager
    // reports.
    EXPECT_FALSE(Present(quiet, {"totalUsed", "free", "peakUsage"}).empty());
    EXPECT_EQ(m_output.text, "");

    qwl::Value loud = Call("debug_event", {qwl::Value("DumpMemory")});
    EXPECT_FALSE(Present(loud, {"totalUsed", "free", "peakUsage"}).empty());
    // The memory dump goes to the output console, whereas the resource counts and the instance
    // list go to the debug console.
    EXPECT_NE(m_output.text, "");

    // Without this the text of the loud call would still be there and the last check would fail.
    m_output.text.clear();
    qwl::Value none = Call("debug_event", {qwl::Value("DumpM")});
    EXPECT_TRUE(Present(none, {"totalUsed", "free", "peakUsage"}).empty());
    EXPECT_EQ(m_output.text, "");
}

TEST_F(DebugEvent, ResourceCountsReportTheLivePools)
{
    DsList_Create();
    DsList_Create();
    const int32_t buffer = Buffer_Create(16, 1, 1);
    ASSERT_GE(buffer, 0);
    m_room->CreateInstanceAtDepth(0, 0, 0, 0);

    qwl::Value quiet = Call("debug_event", {qwl::Value("ResourceCounts"), 1.0});
    EXPECT_EQ(Member(quiet, "listCount"), 2);
    // The highest index in use, not a count: two lists take the indices 0 and 1.
    EXPECT_EQ(Member(quiet, "listMaxIndex"), 1);
    // Only a lower bound, since the pool may hold more slots than are in use.
    EXPECT_GE(Member(quiet, "listArrayAllocatedSize"), 2);
    EXPECT_EQ(Member(quiet, "mapCount"), 0);
    // An empty pool reports -1, because 0 would mean that slot 0 is in use.
    EXPECT_EQ(Member(quiet, "mapMaxIndex"), -1);
    EXPECT_EQ(Member(quiet, "bufferCount"), 1);
    EXPECT_EQ(Member(quiet, "bufferMaxIndex"), buffer);
    EXPECT_EQ(Member(quiet, "mpGridMaxIndex"), -1);  // no pool yet: none used
    EXPECT_EQ(Member(quiet, "instanceCount"), 1);
    // Only the presence of these members is checked, not their values; a size of 8 means that none
    // is missing.
    EXPECT_EQ(Present(quiet, {"surfaceCount", "partEmitterCount", "timeSourceCount", "spriteCount", "pathCount",
                              "fontCount", "roomCount", "timelineCount"})
                  .size(),
              8u);
    EXPECT_EQ(m_debug.text, "");

    // Printed: the heading first, each pool's line, the single counts, the instances last.
    Call("debug_event", {qwl::Value("ResourceCounts"), 0.0});
    const std::string& text = m_debug.text;
    // rfind from position 0 can match only at the very start of the text, so nothing may be
    // printed before the heading.
    EXPECT_EQ(text.rfind("Resource Counts\n", 0), 0u) << text;
    EXPECT_NE(text.find("DS Lists: 2 (Max Index 1 Allocated Size "), std::string::npos) << text;
    EXPECT_NE(text.find("Buffers : 1 (Max Index "), std::string::npos) << text;
    // The positions are compared to fix the order of the lines.
    EXPECT_LT(text.find("Particle Types : 0"), text.find("Surfaces: "));
    EXPECT_LT(text.find("Rooms: "), text.find("Timelines: 0\n"));
    EXPECT_NE(text.find("Timelines: 0\nInstances: 1\n"), std::string::npos) << text;
}

// Every pool the subsystems beside this one keep, made and freed by game code.
TEST_F(DebugEvent, ResourceCountsReachEveryPool)
{
    // The emitters take the indices 0, 1 and 2. Freeing the middle one lowers the count to 2,
    // while the highest index stays 2 and the array keeps its 3 slots.
    for (int32_t i = 0; i < 3; ++i) Call("audio_emitter_create", {});
    Call("audio_emitter_free", {1});
    for (int32_t i = 0; i < 2; ++i) Call("mp_grid_create", {0, 0, 4, 4, 16, 16});
    // This system takes index 0 and stays alive for the two emitters made in it below. The second
    // system is created by the inner call and destroyed at once, which leaves a count of 1 and a
    // highest index of 0.
    const double system = Num("part_system_create", {});
    Call("part_system_destroy", {Num("part_system_create", {})});
    Call("part_type_create", {});
    for (int32_t i = 0; i < 2; ++i) Call("part_emitter_create", {system});
    for (int32_t i = 0; i < 3; ++i) Call("timeline_add", {});
    Call("timeline_delete", {1});

    qwl::Value counts = Call("debug_event", {qwl::Value("ResourceCounts"), 1.0});
    const struct {
        const char* member;
        double value;
    } expected[] = {
        {"audioEmitterCount", 2},  {"audioEmitterMaxIndex", 2}, {"audioEmitterArrayAllocatedSize", 3},
        {"mpGridCount", 2},        {"mpGridMaxIndex", 1},       {"partSystemCount", 1},
        {"partSystemMaxIndex", 0}, {"partTypeCount", 1},        {"partEmitterCount", 2},
        {"timelineCount", 2},  // the deleted timeline's slot stays, empty
    };
    for (const auto& e : expected) EXPECT_EQ(Member(counts, e.member), e.value) << e.member;

    // With no second argument the counts are printed, just as with 0.0.
    Call("debug_event", {qwl::Value("ResourceCounts")});
    EXPECT_NE(m_debug.text.find("Audio Emitters : 2 (Max Index 2 Allocated Size 3)\n"), std::string::npos)
        << m_debug.text;
    EXPECT_NE(m_debug.text.find("Timelines: 2\n"), std::string::npos) << m_debug.text;
}

TEST_F(DebugEvent, InstancesAreListedAndMemoryMeasured)
{
    // With all arguments 0 the instance is of object 0, the obj_player that SetUp wrote.
    m_room->CreateInstanceAtDepth(0, 0, 0, 0);
    m_room->CreateInstanceAtDepth(0, 0, 0, 0);
    Call("debug_event", {qwl::Value("DumpInstancesPlease")});
    // The whole text is compared, so the listing has no heading and no other line. The word also
    // shows that characters after the command's prefix are ignored.
    EXPECT_EQ(m_debug.text, "Instance 0 of type obj_player\nInstance 1 of type obj_player\n");

    qwl::Value used = Call("debug_event", {qwl::Value("GetUsedMem")});
    // The amount differs from run to run, so only its sign is checked.
    EXPECT_GT(Member(used, "usedMem"), 0.0);
}

// The crash command stops the game with an error game code can catch.
TEST_F(DebugEvent, CrashNowIsAnErrorNotACrash)
{
    // ErrorOf hands back the text of the raised error. A real crash would end the test process
    // instead of failing this check.
    EXPECT_NE(ErrorOf("debug_event", {qwl::Value("CrashNow")}).find("CrashNow"), std::string::npos);
}

}  // namespace debug_event_test
