// The loop with a debugger attached: a break request and single steps stop
// the run, hand control to the debugger, then run the instruction they
// stopped at.
#include <gtest/gtest.h>

#include <vector>

#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_lines.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/support/runner_fixture.h"

namespace vm_debug_test {

using vm_test_support::Real;
using vm_test_support::TestUnit;

std::vector<int32_t> s_stops;  // the instruction offsets the debugger saw

class Debugging : public test_support::RunnerTest {
protected:
    Debugging()
    {
        s_stops.clear();
        g_VMDebugHooks.linkExists = [] { return true; };
        g_VMDebugHooks.pause = [](VMContext* context) { s_stops.push_back(context->pc); };
    }
};

// Three source lines; each instruction pair belongs to one of them.
const char* const kSource = "a = 1\nb = 2\nreturn a + b";
int32_t s_pairs[] = {0, 0, 12, 6, 24, 12};

TEST_F(Debugging, ABreakRequestStopsAtTheNextInstructionOnce)
{
    TestUnit unit("push.d 1\npush.d 2\nadd.d.d\nconv.d.v\nret.v\n");
    g_VM.breakRequested = true;
    RValue result = Real(0);
    unit.Run(&result);
    EXPECT_EQ(s_stops, std::vector<int32_t>{0});
    EXPECT_EQ(result.real, 3.0);
    EXPECT_FALSE(g_VM.breakRequested);
}

TEST_F(Debugging, SteppingIntoStopsAtEachNewLine)
{
    TestUnit unit("push.d 1\npush.d 2\nadd.d.d\nconv.d.v\nret.v\n");
    VMBuffer lines(reinterpret_cast<uint8_t*>(s_pairs), sizeof s_pairs);
    unit.code->m_pLineInfo = &lines;
    unit.code->m_pText = kSource;
    RValue result = Real(0);
    // Each stop ends the step; the debugger asks for the next one.
    g_VMDebugHooks.pause = [](VMContext* context) {
        s_stops.push_back(context->pc);
        g_VM.stepMode = 0;
        g_VM.stepSource = context->source;
        g_VM.stepLine =
            DebugInfo_LineForOffset(DebugInfo_FindEntry(context->lineTable, context->pc), context->source, nullptr);
    };
    g_VM.stepMode = 0;
    unit.Run(&result);
    EXPECT_EQ(s_stops, (std::vector<int32_t>{0, 12, 24}));
    EXPECT_EQ(result.real, 3.0);
}

TEST_F(Debugging, AUnitWithoutSourceNeverStops)
{
    TestUnit unit("push.d 1\nconv.d.v\nret.v\n");
    g_VM.stepMode = 0;
    RValue result = Real(0);
    unit.Run(&result);
    EXPECT_TRUE(s_stops.empty());
    EXPECT_EQ(result.real, 1.0);
}

}  // namespace vm_debug_test
