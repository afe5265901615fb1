// The breakpoint table on real code buffers (planting, restoring, the
// addresses it accepts), conditions and watch expressions run with errors
// suppressed, and a planted breakpoint stopping a run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/bytecode/vm_breakpoints.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_watch.h"
#include "runner/core/value/value.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/bytecode/watch_expression.h"
#include "tests/support/runner_fixture.h"

namespace vm_breakpoints_test {

using vm_test_support::Real;
using vm_test_support::TestUnit;
using watch_test::WatchExpression;

class Breakpoints : public test_support::RunnerTest {
protected:
    static uint64_t AddressOf(TestUnit& unit, int32_t offset)
    {
        return reinterpret_cast<uint64_t>(unit.assembled.words.data()) + static_cast<uint64_t>(offset);
    }
    static uint32_t WordAt(TestUnit& unit, int32_t offset) { return unit.assembled.words[static_cast<size_t>(offset / 4)]; }

    // The value of a watch, or its failure as the link answers it.
    static std::string Watch(const WatchExpression& expression)
    {
        const std::vector<uint8_t> bytes = expression.Bytes();
        RValue result;
        RValue_InitUndefined(&result);
        bool failed = false;
        Debug_EvaluateExpression(bytes.data(), static_cast<uint32_t>(bytes.size()), &result, &failed);
        std::string text = failed ? kWatchFailedText
                                  : RValue_Kind(&result) == VALUE_STRING ? RValue_GetStringOrEmpty(&result)
                                                                          : std::to_string(result.real);
        RValue_Release(&result);
        return text;
    }
};

TEST_F(Breakpoints, ArmingPlantsTheBreakWordAndRestoringPutsTheSavedWordBack)
{
    TestUnit unit("push.d 1\npush.d 2\nadd.d.d\nconv.d.v\nret.v\n");
    const uint32_t original = WordAt(unit, 24);
    ASSERT_TRUE(Breakpoint_Add(AddressOf(unit, 24), 0, nullptr));
    Breakpoint_ArmAll();
    EXPECT_EQ(WordAt(unit, 24), 0xFFFF0000u);
    Breakpoint_RestoreAll();
    EXPECT_EQ(WordAt(unit, 24), original);

    // Disarmed, arming leaves the code alone; so does a restore after a remove.
    g_BreakpointsDisarmed = true;
    Breakpoint_ArmAll();
    EXPECT_EQ(WordAt(unit, 24), original);
    g_BreakpointsDisarmed = false;
    Breakpoint_ArmAll();
    Breakpoint_RestoreAll();
    Breakpoint_Remove(AddressOf(unit, 24));
    Breakpoint_ArmAll();
    EXPECT_EQ(WordAt(unit, 24), original);
    EXPECT_EQ(Breakpoint_UsedCount(), 0);
}

TEST_F(Breakpoints, OnlyWholeWordsInsideLiveCodeAreAccepted)
{
    TestUnit unit("push.d 1\nconv.d.v\nret.v\n");
    const int32_t size = static_cast<int32_t>(unit.assembled.words.size() * 4);
    uint32_t notCode[4] = {1, 2, 3, 4};
    const uint64_t refused[] = {
        0,
        kBreakpointFree,
        AddressOf(unit, 2),          // inside a word
        AddressOf(unit, size),       // just past the end
        AddressOf(unit, size - 2),   // a word running past the end
        AddressOf(unit, -4),         // just before the start
        reinterpret_cast<uint64_t>(&notCode[1]),
    };
    for (uint64_t address : refused) EXPECT_FALSE(Breakpoint_Add(address, 0, nullptr)) << std::hex << address;
    Breakpoint_ArmAll();
    EXPECT_EQ(notCode[1], 2u);
    EXPECT_EQ(Breakpoint_UsedCount(), 0);
    EXPECT_TRUE(Breakpoint_Add(AddressOf(unit, size - 4), 0, nullptr));

    // A unit freed after its breakpoint was set is not written through.
    {
        TestUnit gone("push.d 1\nret.v\n");
        ASSERT_TRUE(Breakpoint_Add(AddressOf(gone, 0), 0, nullptr));
    }
    EXPECT_EQ(Breakpoint_UsedCount(), 2);
    Breakpoint_ArmAll();
    EXPECT_EQ(Breakpoint_UsedCount(), 1);
    Breakpoint_RestoreAll();
}

TEST_F(Breakpoints, TheTableHolds256AndAnAddressOnce)
{
    std::string text;
    for (int i = 0; i < 300; ++i) text += "popz.v\n";
    TestUnit unit(text);
    for (int32_t i = 0; i < 257; ++i) Breakpoint_Add(AddressOf(unit, i * 4), 0, nullptr);
    EXPECT_EQ(Breakpoint_UsedCount(), kBreakpointCount);
    EXPECT_EQ(Breakpoint_Find(AddressOf(unit, 256 * 4)), nullptr);
    Breakpoint_Remove(AddressOf(unit, 0));
    const uint8_t condition[] = {1, 2, 3};
    EXPECT_FALSE(Breakpoint_Add(AddressOf(unit, 4), sizeof condition, condition));
    EXPECT_EQ(Breakpoint_Find(AddressOf(unit, 4))->condition, nullptr);
    EXPECT_TRUE(Breakpoint_Add(AddressOf(unit, 256 * 4), sizeof condition, condition));
    Breakpoint_Reset();
    EXPECT_EQ(Breakpoint_UsedCount(), 0);
}

TEST_F(Breakpoints, AConditionStopsOnlyAboveOneHalfAndNeverWhenItRaises)
{
    TestUnit unit("push.d 1\nconv.d.v\nret.v\n");
    struct Case {
        const char* condition;
        bool stops;
    } cases[] = {
        {"push.d 0.5\nconv.d.v\n", false}, {"push.d 0.51\nconv.d.v\n", true},
        {"push.i 1\nconv.i.v\n", true},    {"push.i 7\npush.i 0\ndiv.i.i\nconv.i.v\n", false},
        {"push.ds \"1\nconv.s.v\n", true}, {"push.ds \"one\nconv.s.v\n", false},
    };
    for (const Case& c : cases) {
        const WatchExpression expression = WatchExpression::Of(c.condition);
        const std::vector<uint8_t> bytes = expression.Bytes();
        ASSERT_TRUE(Breakpoint_Add(AddressOf(unit, 0), static_cast<uint32_t>(bytes.size()), bytes.data()));
        VMContext context;
        context.bytecode = reinterpret_cast<uint8_t*>(unit.assembled.words.data());
        EXPECT_EQ(VM_BreakpointHit(0, &context), c.stops) << c.condition;
        Breakpoint_Remove(AddressOf(unit, 0));
    }
    // No record at all: a step or a break request, which always stops.
    VMContext context;
    context.bytecode = reinterpret_cast<uint8_t*>(unit.assembled.words.data());
    EXPECT_TRUE(VM_BreakpointHit(0, &context));
}

TEST_F(Breakpoints, WatchesAnswerTheirValueOrUnableToEvaluate)
{
    WatchExpression sum = WatchExpression::Of("push.d 2\npush.d 3\nadd.d.d\nconv.d.v\n");
    EXPECT_EQ(Watch(sum), std::to_string(5.0));
    // Strings come from the expression's own table.
    WatchExpression text = WatchExpression::Of("push.ds \"one\nconv.s.v\n");
    EXPECT_EQ(Watch(text), "one");
    text.strings = {"uno"};
    EXPECT_EQ(Watch(text), "uno");
    EXPECT_EQ(Watch(WatchExpression::Of("push.i 7\npush.i 0\ndiv.i.i\nconv.i.v\n")), kWatchFailedText);

    // Fix-ups outside the code, and names nothing has, are refused before
    // anything runs or is written.
    WatchExpression outside = WatchExpression::Of("push.d 1\nconv.d.v\n");
    outside.variables = {{"x", {{0, static_cast<uint32_t>(outside.code.size() * 4)}}}};
    EXPECT_EQ(Watch(outside), kWatchFailedText);
    WatchExpression negative = WatchExpression::Of("push.d 1\nconv.d.v\n");
    negative.returns = {0};
    EXPECT_EQ(Watch(negative), kWatchFailedText);
    WatchExpression unknown = WatchExpression::Of("push.d 1\nconv.d.v\n");
    unknown.functions = {{"no_such_function_anywhere", {0}}};
    EXPECT_EQ(Watch(unknown), kWatchFailedText);

    // A truncated expression fails whole.
    std::vector<uint8_t> bytes = sum.Bytes();
    RValue result;
    RValue_InitUndefined(&result);
    bool failed = false;
    Debug_EvaluateExpression(bytes.data(), static_cast<uint32_t>(bytes.size() - 3), &result, &failed);
    EXPECT_TRUE(failed);
    RValue_Release(&result);

    // The game runs on: errors are neither pending nor thrown afterwards.
    EXPECT_FALSE(g_ErrorPending);
    TestUnit after("push.d 4\nconv.d.v\nret.v\n");
    RValue four = Real(0);
    after.Run(&four);
    EXPECT_EQ(four.real, 4.0);
}

std::vector<int32_t> s_stops;

TEST_F(Breakpoints, APlantedBreakpointStopsTheRunOnceAndTheInstructionStillRuns)
{
    s_stops.clear();
    g_VMDebugHooks.linkExists = [] { return true; };
    g_VMDebugHooks.pause = [](VMContext* context) { s_stops.push_back(context->pc); };
    TestUnit unit("push.d 1\npush.d 2\nadd.d.d\nconv.d.v\nret.v\n");
    const uint32_t saved = WordAt(unit, 24);
    ASSERT_TRUE(Breakpoint_Add(AddressOf(unit, 24), 0, nullptr));
    Breakpoint_ArmAll();
    RValue result = Real(0);
    unit.Run(&result);
    EXPECT_EQ(s_stops, std::vector<int32_t>{24});
    EXPECT_EQ(result.real, 3.0);
    // The word stays restored until the link's next tick plants it again.
    EXPECT_EQ(WordAt(unit, 24), saved);
    EXPECT_EQ(Breakpoint_HitCount(), 1);
}

// A break word that carries an operand (a file's bytes, never a planted
// breakpoint) stops the run as a break no breakpoint stands in for; its
// operand is not run as an instruction.
TEST_F(Breakpoints, ABreakWordWithAnOperandRunsNoneOfItsOperand)
{
    TestUnit unit("push.d 2\nconv.d.v\nret.v\n");
    unit.assembled.words[0] = 0xFF000000u;
    RValue result = Real(0);
    const std::string message = vm_test_support::ThrownMessage([&] { unit.Run(&result); });
    EXPECT_NE(message.find("Unhandled break instruction 0"), std::string::npos) << message;
}

VM_HANDLER(DupDouble)
{
    (void)word;
    (void)operand;
    (void)context;
    return VM_PushItem(sp, VM_Peek<double>(sp));
}

// A breakpoint inside a loop stops on its first pass only: the passes after
// it run the restored word until the link's tick arms the table again.
TEST_F(Breakpoints, ABreakpointInALoopStopsOncePerTickOfTheLink)
{
    s_stops.clear();
    g_VMDebugHooks.linkExists = [] { return true; };
    g_VMDebugHooks.pause = [](VMContext* context) { s_stops.push_back(context->pc); };
    struct DupSlot {
        VMHandler saved = g_VMHandlers[VM_SLOT_DUP];
        DupSlot() { g_VMHandlers[VM_SLOT_DUP] = DupDouble; }
        ~DupSlot() { g_VMHandlers[VM_SLOT_DUP] = saved; }
    } dup;
    // Counts 3 down to 0; "push.d 1" at 68 runs on every pass.
    TestUnit unit(
        "push.d 3\ndup.d\npush.d 0\nset.d.d mode=6\nbf 0x58\npush.d 3\nmul.d.d\npush.d 3\ndiv.d.d\n"
        "push.d 1\nsub.d.d\nb 0x0c\nconv.d.v\nret.v\n");
    const uint32_t saved = WordAt(unit, 68);
    ASSERT_TRUE(Breakpoint_Add(AddressOf(unit, 68), 0, nullptr));
    for (int32_t tick = 0; tick < 2; ++tick) {
        Breakpoint_ArmAll();
        RValue result = Real(-1);
        unit.Run(&result);
        EXPECT_EQ(result.real, 0.0);
        EXPECT_EQ(WordAt(unit, 68), saved);
    }
    EXPECT_EQ(s_stops, (std::vector<int32_t>{68, 68}));
    EXPECT_EQ(Breakpoint_HitCount(), 2);
}

}  // namespace vm_breakpoints_test
