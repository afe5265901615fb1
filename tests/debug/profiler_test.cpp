// The profiler on a clock of the test's own: the call tree and its export,
// the text report, the periodic and final dumps, and its own cost kept out
// of what it measures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/value/value.h"
#include "runner/debug/profiler.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/scratch_folder.h"

namespace profiler_test {

// Every read of the clock costs it s_readCost nanoseconds.
int64_t s_now = 0;
int64_t s_readCost = 0;
int64_t FakeNow()
{
    s_now += s_readCost;
    return s_now;
}

class ProfilerTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        s_now = 1'000'000;
        s_readCost = 0;
        Profiler_SetClock(FakeNow);
        g_DebugConsole = &m_console;
    }

    // One frame: a step holding `work` nanoseconds of marked blocks.
    template <typename Work>
    void Frame(Work&& work, int64_t frameNs = 0)
    {
        Profiler_BeginFrame();
        Profiler_BeginStep();
        work();
        s_now += frameNs;
        Profiler_EndStep();
        Profiler_EndFrame();
    }

    static void Block(uint32_t kind, uint32_t id, int64_t ns)
    {
        ProfileMarkScope mark(kind, id);
        s_now += ns;
    }

    static std::vector<uint8_t> Export()
    {
        std::vector<uint8_t> out;
        g_Profiler.WriteToBuffer(&out);
        return out;
    }

    test_support::CapturingConsole m_console;
    ScratchFolder m_scratch{"corvellan-profiler"};
};

template <typename T>
T Read(const std::vector<uint8_t>& bytes, size_t* at)
{
    T value;
    std::memcpy(&value, bytes.data() + *at, sizeof value);
    *at += sizeof value;
    return value;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(ProfilerTest, ExportsOnlyZeroWhileNothingWasMeasured)
{
    // Never started, started without a dump file (disabled), paused, and in
    // the middle of a measured frame.
    EXPECT_EQ(Export(), std::vector<uint8_t>(4, 0));
    Profiler_Start(nullptr, 0);
    Frame([] { Block(PROFILE_KIND_SCRIPT, 3, 500); });
    EXPECT_EQ(Export(), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(g_Profiler.Nodes().size(), 1u);

    g_Profiler.SetEnabled(true);
    g_Profiler.SetPaused(true);
    Frame([] { Block(PROFILE_KIND_SCRIPT, 3, 500); });
    EXPECT_FALSE(g_ProfilerActive);
    EXPECT_EQ(Export(), std::vector<uint8_t>(4, 0));

    g_Profiler.SetPaused(false);
    Profiler_BeginFrame();
    EXPECT_TRUE(g_ProfilerActive);
    EXPECT_EQ(Export(), std::vector<uint8_t>(4, 0));
    Profiler_EndFrame();
    EXPECT_FALSE(g_ProfilerActive);
    size_t at = 0;
    EXPECT_EQ(Read<int32_t>(Export(), &at), 1);
}

TEST_F(ProfilerTest, ScriptUnderTwoBlocksIsTwoNodesAndOneReportRow)
{
    Profiler_Start(m_scratch.File("prof.txt").c_str(), 0);
    for (int i = 0; i < 4; ++i) {
        Frame([] {
            {
                ProfileBlockScope step(PROFILE_BLOCK_HANDLE_STEP);
                Block(PROFILE_KIND_SCRIPT, 7, 3'000'000);
            }
            {
                ProfileBlockScope other(PROFILE_BLOCK_HANDLE_OTHER);
                Block(PROFILE_KIND_SCRIPT, 7, 1'000'000);
                Block(PROFILE_KIND_SCRIPT, 7, 1'000'000);
                s_now += 500'000;
            }
        });
    }
    ASSERT_TRUE(g_Profiler.DumpToFile());
    const std::string report = ReadFile(g_Profiler.DumpPath());
    EXPECT_NE(m_console.text.find("Dumping profile data to " + std::string(g_Profiler.DumpPath()) + "\n"),
              std::string::npos);

    // Root, DoAStep, HandleStep, script, HandleOther, script.
    const std::vector<uint8_t> bytes = Export();
    size_t at = 0;
    EXPECT_EQ(Read<int32_t>(bytes, &at), 4);
    EXPECT_FLOAT_EQ(Read<float>(bytes, &at), 22.0f);  // frames
    EXPECT_FLOAT_EQ(Read<float>(bytes, &at), 22.0f);  // steps
    EXPECT_FLOAT_EQ(Read<float>(bytes, &at), 16.5f);  // wall: three frame intervals
    ASSERT_EQ(Read<int32_t>(bytes, &at), 6);
    struct Expected {
        uint32_t key, calls, us;
        int32_t child, sibling;
    };
    const Expected nodes[] = {
        {0, 0, 0, 1, -1},           {600021, 4, 22000, 2, -1}, {600004, 4, 12000, 3, 4},
        {100007, 4, 12000, -1, -1}, {600010, 4, 10000, 5, -1}, {100007, 8, 8000, -1, -1},
    };
    for (const Expected& node : nodes) {
        SCOPED_TRACE(node.key);
        EXPECT_EQ(Read<uint32_t>(bytes, &at), node.key);
        EXPECT_EQ(Read<uint32_t>(bytes, &at), node.calls);
        EXPECT_EQ(Read<uint32_t>(bytes, &at), node.us);
        EXPECT_EQ(Read<int32_t>(bytes, &at), node.child);
        EXPECT_EQ(Read<int32_t>(bytes, &at), node.sibling);
    }
    EXPECT_EQ(Read<uint32_t>(bytes, &at), 0u);
    EXPECT_EQ(at, bytes.size());
    // The export started a new period.
    EXPECT_EQ(Export(), std::vector<uint8_t>(4, 0));

    // The script's two nodes are one row, named "<?>" with no script table;
    // rows run from the largest time down.
    EXPECT_EQ(report.find(" (Win32)\n"), report.find('\n') - 8);
    EXPECT_NE(report.find("Frame Count:                   4\n"), std::string::npos);
    EXPECT_NE(report.find("Frame total ms:                22\n"), std::string::npos);
    EXPECT_NE(report.find("Average frame time(ms):        5.50\n"), std::string::npos);
    const std::string table = report.substr(report.find("\n\nCALL") + 2);
    const std::string rows[] = {
        "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME",
        "[DoAStep]                                          5.500        5.500        1.000",
        "<?>                                                5.000        1.667        3.000",
        "[HandleStep]                                       3.000        3.000        1.000",
        "[HandleOther]                                      2.500        2.500        1.000",
    };
    std::string expected;
    for (const std::string& row : rows) expected += row + "\n";
    EXPECT_EQ(table, expected);
}

TEST_F(ProfilerTest, ReportRowsKeepCallTimeEqualToFrameTimeOverCalls)
{
    Profiler_Start(m_scratch.File("prof.txt").c_str(), 0);
    for (int i = 0; i < 3; ++i)
        Frame([i] {
            for (int k = 0; k <= i; ++k) Block(PROFILE_KIND_BUILTIN, 5, 1'234'567 + k * 77'777);
            Block(PROFILE_KIND_BLOCK, PROFILE_BLOCK_DRAW_ROOM, 333'333);
        });
    ASSERT_TRUE(g_Profiler.DumpToFile());
    std::istringstream report(ReadFile(g_Profiler.DumpPath()));
    std::string line;
    while (std::getline(report, line) && line.rfind("CALL", 0) != 0) {}
    int rows = 0;
    while (std::getline(report, line)) {
        char name[64];
        double perFrame = 0, perCall = 0, callsPerFrame = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%63s %lf %lf %lf", name, &perFrame, &perCall, &callsPerFrame), 4) << line;
        EXPECT_NEAR(perCall, perFrame / callsPerFrame, 0.0015) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 3);
}

TEST_F(ProfilerTest, OwnBookkeepingIsNotChargedToTheBlocksAroundIt)
{
    // Each clock read costs 100 ns; ten empty blocks inside one. Without the
    // subtraction the outer block would carry all four reads of each inner
    // one (4,100 ns); with it only the reads no interval can see.
    s_readCost = 100;
    Profiler_Start(nullptr, 0);
    g_Profiler.SetEnabled(true);
    Profiler_BeginFrame();
    {
        ProfileBlockScope outer(PROFILE_BLOCK_HANDLE_STEP);
        for (int i = 0; i < 10; ++i) ProfileMarkScope inner(PROFILE_KIND_BUILTIN, 1);
    }
    Profiler_EndFrame();
    const auto nodes = g_Profiler.Nodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[1].totalNs, 2'100u);
    EXPECT_EQ(nodes[2].calls, 10u);
    EXPECT_EQ(nodes[2].totalNs, 1'000u);
}

TEST_F(ProfilerTest, PopOnAnEmptyStackDoesNothing)
{
    g_Profiler.Pop();  // not even started
    Profiler_Start(nullptr, 0);
    g_Profiler.SetEnabled(true);
    Profiler_BeginFrame();
    g_Profiler.Pop();
    g_Profiler.Push(PROFILE_KIND_BLOCK, PROFILE_BLOCK_HANDLE_ALARM);
    s_now += 1000;
    g_Profiler.Pop();
    g_Profiler.Pop();
    g_Profiler.Push(PROFILE_KIND_BLOCK, PROFILE_BLOCK_HANDLE_MOUSE);
    g_Profiler.Pop();
    Profiler_EndFrame();
    const auto nodes = g_Profiler.Nodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].calls, 0u);
    EXPECT_EQ(nodes[1].calls, 1u);
    EXPECT_EQ(nodes[1].totalNs, 1000u);
    // The second block is the root's child again, after the first.
    EXPECT_EQ(nodes[1].nextSibling, 2);
}

TEST_F(ProfilerTest, UnopenableDumpFileIsReportedAndProfilingGoesOn)
{
    Profiler_Start(m_scratch.File("missing/prof.txt").c_str(), 0);
    Frame([] { Block(PROFILE_KIND_SCRIPT, 1, 10); });
    EXPECT_FALSE(g_Profiler.DumpToFile());
    EXPECT_NE(m_console.text.find("...FAILED to open file\n"), std::string::npos);
    Frame([] { Block(PROFILE_KIND_SCRIPT, 1, 10); });
    EXPECT_EQ(g_Profiler.FrameCount(), 2);
}

void Probe(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, 1.0);
    s_now += 2'000;
}

// Built-in calls mark themselves by their index in the table, and the
// report names them.
TEST_F(ProfilerTest, BuiltinCallsAreMarkedByTheirIndex)
{
    Builtin_FreeTable();
    Builtin_Register("first_probe", Probe, -1);
    Builtin_Register("second_probe", Probe, -1);
    Profiler_Start(m_scratch.File("prof.txt").c_str(), 0);
    Frame([] {
        RValue result;
        RValue_InitUndefined(&result);
        for (int i = 0; i < 3; ++i) Builtin_Call(nullptr, nullptr, &result, 0, 1, nullptr);
        RValue_Release(&result);
    });
    const auto nodes = g_Profiler.Nodes();
    ASSERT_EQ(nodes.size(), 3u);  // root, DoAStep, the built-in
    EXPECT_EQ(nodes[2].key, PROFILE_KIND_BUILTIN << 28 | 1);
    EXPECT_EQ(nodes[2].calls, 3u);
    EXPECT_EQ(nodes[2].totalNs, 6'000u);
    ASSERT_TRUE(g_Profiler.DumpToFile());
    EXPECT_NE(ReadFile(g_Profiler.DumpPath()).find("\nsecond_probe    "), std::string::npos);
    Builtin_FreeTable();
}

class ProfilerDumpTest : public test_support::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        s_now = 1'000'000;
        s_readCost = 0;
        Profiler_SetClock(FakeNow);
        g_DebugConsole = &m_console;
        std::filesystem::create_directories(Root());
    }

    int Dumps() const
    {
        int count = 0;
        for (size_t at = m_console.text.find("Dumping"); at != std::string::npos;
             at = m_console.text.find("Dumping", at + 1))
            ++count;
        return count;
    }

    test_support::CapturingConsole m_console;
};

TEST_F(ProfilerDumpTest, DumpsEveryIntervalOfFramesAndOnceAtShutDown)
{
    // A bare name goes into the save area; 12 seconds of 60 frames a second
    // with an interval of 5 dump twice, and the end once more.
    Profiler_Start("prof.txt", 5);
    EXPECT_EQ(std::string(g_Profiler.DumpPath()), Root() + "prof.txt");
    int dumpFrames[2] = {0, 0};
    for (int frame = 1; frame <= 720; ++frame) {
        Profiler_BeginFrame();
        s_now += 16'666'667;
        Profiler_EndFrame();
        const int dumps = Dumps();
        if (dumps > 0 && dumpFrames[dumps - 1] == 0) dumpFrames[dumps - 1] = frame;
    }
    EXPECT_EQ(Dumps(), 2);
    EXPECT_EQ(dumpFrames[0], 301);  // the timer starts at the first frame's end
    EXPECT_EQ(dumpFrames[1], 601);
    Profiler_FinalDump();
    EXPECT_EQ(Dumps(), 3);
    EXPECT_NE(ReadFile(Root() + "prof.txt").find("Frame Count:                   720\n"), std::string::npos);

    // A path naming a folder is kept as it is.
    const std::string elsewhere = Base() + "/tmp/prof.txt";
    Profiler_Start(elsewhere.c_str(), 0);
    EXPECT_EQ(std::string(g_Profiler.DumpPath()), elsewhere);
}

}  // namespace profiler_test
