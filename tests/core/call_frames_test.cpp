// The bookkeeping of compiled calls: the stack-trace chain and argument frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/array/arg_frame.h"
#include "runner/core/error/stack_trace.h"
#include "tests/core/value/operator_test_support.h"

namespace call_frames_test {

using namespace operator_test;

// The texts are copied into strings before StackTrace_FreeTexts releases them, so the result does
// not depend on the collected array.
std::vector<std::string> ChainTexts()
{
    int32_t count = 0;
    char** texts = StackTrace_CollectTexts(&count);
    std::vector<std::string> result;
    for (int32_t i = 0; i < count; ++i) result.emplace_back(texts[i]);
    StackTrace_FreeTexts(texts, count);
    return result;
}

// Three routines calling each other, as compiled code does: each declares its
// frame first and stores its line before each statement.
std::vector<std::string> g_SeenInnermost;

// The chain is captured here, while all three frames are still alive. The test compares it after
// they are gone.
void Innermost()
{
    StackTraceFrame frame("qwl_Script_c");
    frame.line = 7;
    g_SeenInnermost = ChainTexts();
}

void Middle()
{
    StackTraceFrame frame("qwl_Script_b");
    frame.line = 3;
    Innermost();
    frame.line = 4;
}

void OutermostEvent()
{
    StackTraceFrame frame("qwl_Object_block_Step_0");
    // A line of -1 means that no line is known, and the text is then the bare name without a line
    // suffix.
    frame.line = -1;
    Middle();
    EXPECT_EQ(ChainTexts(), std::vector<std::string>{"qwl_Object_block_Step_0"});
}

TEST(StackTrace, ChainReadsInnermostFirstAndUnwinds)
{
    // The test compares the whole chain, so a frame left over from elsewhere would spoil every
    // expectation.
    ASSERT_EQ(g_StackTraceHead, nullptr);
    OutermostEvent();
    EXPECT_EQ(g_SeenInnermost,
              (std::vector<std::string>{"qwl_Script_c (line 7)", "qwl_Script_b (line 3)", "qwl_Object_block_Step_0"}));
    EXPECT_EQ(g_StackTraceHead, nullptr);
    // Starting at -1 shows that the call writes the count even when it returns no array.
    int32_t count = -1;
    EXPECT_EQ(StackTrace_CollectTexts(&count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(StackTrace, ThrownExceptionPopsEveryFrameItLeaves)
{
    StackTraceFrame outer("qwl_Script_outer");
    try {
        // Both inner frames live inside the try block, so unwinding destroys them before the
        // handler runs and the depth falls from 3 to 1.
        StackTraceFrame inner("qwl_Script_inner");
        StackTraceFrame innermost("qwl_Script_innermost");
        EXPECT_EQ(StackTrace_Depth(), 3);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(g_StackTraceHead, &outer);
    EXPECT_EQ(outer.next, nullptr);
    EXPECT_EQ(StackTrace_Depth(), 1);
}

TEST(ArgFrame, PadsWithUndefinedAndOwnsItsCopies)
{
    V number = Real(2.5);
    V text = Str("arg");
    RValue* args[] = {number.get(), text.get()};
    {
        ArgFrame frame;
        // Two arguments are passed to a routine that declares four, so the frame holds four and
        // the last two are padding.
        ArgFrame_Init(&frame, 2, 4, args);
        ASSERT_EQ(frame.count, 4);
        EXPECT_TRUE(Same(*frame.args[0], number.value));
        // The copy shares the string rather than duplicating its characters, which raises the
        // reference count from 1 to 2.
        EXPECT_EQ(frame.args[1]->str, text.value.str);
        EXPECT_EQ(text.value.str->m_refCount, 2);
        for (int i = 2; i < 4; ++i) {
            EXPECT_EQ(frame.args[i]->kind, VALUE_UNDEFINED);
            EXPECT_EQ(frame.args[i]->flags, 0u);
            EXPECT_EQ(frame.args[i]->v64, 0);
        }
        // The callee changes its own copies only.
        RValue_AssignReal(frame.args[0], 9);
        EXPECT_TRUE(Same(number.value, Real(2.5).value));

        ArgFrame_Free(&frame);
        EXPECT_EQ(frame.count, 0);
        EXPECT_EQ(frame.args, nullptr);
        EXPECT_EQ(text.value.str->m_refCount, 1);

        // With two passed and one declared, the frame keeps both: the count is the larger of the
        // two numbers. The same frame can be filled again once it was freed.
        ArgFrame_Init(&frame, 2, 1, args);
        EXPECT_EQ(frame.count, 2);
        EXPECT_EQ(text.value.str->m_refCount, 2);
    }  // the destructor releases what the frame still holds
    EXPECT_EQ(text.value.str->m_refCount, 1);

    ArgFrame empty;
    // With nothing passed or declared there is no argument array at all, so a null source pointer
    // is fine.
    ArgFrame_Init(&empty, 0, 0, nullptr);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.args, nullptr);
}

}  // namespace call_frames_test
