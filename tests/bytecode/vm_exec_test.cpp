// Running units: preparation, the loop's ends, arguments going in and back,
// stack growth, errors, and the native stack guard.
#include <gtest/gtest.h>

#include <cstring>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_watch.h"
#include "runner/core/command_line.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/script/script.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/bytecode/watch_expression.h"
#include "tests/support/runner_fixture.h"

namespace vm_exec_test {

using vm_test_support::Real;
using vm_test_support::TestUnit;
using vm_test_support::ThrownMessage;

// A stand-in for one handler slot for the length of a test.
class SlotScope {
public:
    SlotScope(uint32_t slot, VMHandler handler) : m_slot(slot), m_saved(g_VMHandlers[slot])
    {
        g_VMHandlers[slot] = handler;
    }
    ~SlotScope() { g_VMHandlers[m_slot] = m_saved; }
    SlotScope(const SlotScope&) = delete;
    SlotScope& operator=(const SlotScope&) = delete;

private:
    uint32_t m_slot;
    VMHandler m_saved;
};

// What the probe saw of the running frame.
struct Seen {
    int32_t argumentCount = -1;
    std::string kinds;  // the arguments' kinds, one digit each (5 undefined)
    int32_t stackSize = 0;
    bool argumentsInBlock = false;
    bool guardIntact = false;
    // Set by a test before its run, not by the probe: asks the probe to leave a script exception
    // pending.
    bool raiseException = false;
};
// Handlers are plain functions that capture nothing, so the probe reports through this global. It
// keeps its values from one run to the next until the probe runs again.
Seen s_seen;

// popv with immediate N: stores the value on top into argument N, after
// noting what the frame looks like.
VM_HANDLER(ArgumentProbe)
{
    (void)operand;
    s_seen.argumentCount = g_CurrentArgumentCount;
    s_seen.kinds.clear();
    for (int32_t i = 0; i < g_CurrentArgumentCount; ++i)
        s_seen.kinds += std::to_string(RValue_Kind(&g_pCurrentArguments[i]));
    s_seen.stackSize = context->stackSize;
    const auto* args = reinterpret_cast<uint8_t*>(g_pCurrentArguments);
    // The global pointer must agree with the context's and also point into the current stack
    // block; a pointer left on an outgrown block fails the range test.
    s_seen.argumentsInBlock = g_pCurrentArguments == context->arguments && args >= context->stackBlock &&
                              args < context->stackBlock + context->stackSize;
    uint32_t guard = 0;
    std::memcpy(&guard, context->frameRecord, 4);
    s_seen.guardIntact = guard == VM_FRAME_GUARD;
    // The immediate is used as an index without a range check, so a listing must name an argument
    // the frame has.
    RValue* target = &g_pCurrentArguments[VM_Immediate(word)];
    // The old argument is released before its 16 bytes are overwritten. The copy takes no new
    // reference: returning sp + 16 drops the stack's item, so its reference passes to the
    // argument.
    RValue_Release(target);
    std::memcpy(target, sp, 16);
    // Raised only after the store, so the frame's argument has already changed when the run ends
    // with the exception pending.
    if (s_seen.raiseException) JS_SetExceptionPending(true);
    return sp + 16;
}

class Execution : public test_support::RunnerTest {
protected:
    // The pending flag is global; clearing it here keeps a test that raised it from affecting the
    // next one.
    ~Execution() override { JS_SetExceptionPending(false); }
    SlotScope probe{VM_SLOT_POP, ArgumentProbe};
};

TEST_F(Execution, AnEmptyUnitRunsNothingAndLeavesTheResult)
{
    TestUnit unit("");
    RValue result = Real(42.0);
    unit.Run(&result);
    EXPECT_EQ(result.real, 42.0);
    // The tables exist even for empty code: running the unit prepared it, and the single index
    // entry of -1 says that no instruction starts there.
    ASSERT_NE(unit.buffer->m_pIndex, nullptr);
    EXPECT_EQ(unit.buffer->m_pIndex[0], -1);
    EXPECT_EQ(unit.buffer->m_pHandlers[0], nullptr) << "only the spare entry";
}

TEST_F(Execution, ATypeOfEightOrMoreBringsNoOperand)
{
    // push.e and push.u have bit 30 set but types 15 and 9: the
    // word after each is the next instruction.
    TestUnit unit(R"(push.e 5
push.u
conv.i.v
ret.v
)");
    RValue result = Real(0.0);
    unit.Run(&result);
    EXPECT_EQ(RValue_Kind(&result), VALUE_REAL);
    EXPECT_EQ(result.real, 5.0);
    // Four instructions of one word each, so word and instruction numbers coincide. Had push.e
    // taken push.u as its operand, the numbers would fall behind the words from there on.
    for (int32_t word = 0; word < 4; ++word) EXPECT_EQ(unit.buffer->m_pIndex[word], word);
}

// The typed item on top becomes a whole value of its own, whatever its width.
TEST_F(Execution, ATypedReturnAtTheRunsOwnLevelMakesAWholeValue)
{
    const struct {
        const char* code;
        uint32_t kind;
        double real;
    } cases[] = {
        {"push.i 5\nret.i\n", VALUE_REAL, 5.0},
        {"push.d 2.5\nret.d\n", VALUE_REAL, 2.5},
        {"push.s \"back\"\nret.s\n", VALUE_STRING, 0.0},
        {"push.i 5\nret.e\n", VALUE_UNDEFINED, 0.0},
    };
    for (const auto& c : cases) {
        TestUnit unit(c.code);
        // Starts as a value no case expects, so a ret that left the result alone would show, also
        // for ret.e, which has to overwrite it with undefined.
        RValue result = Real(-1.0);
        unit.Run(&result);
        ASSERT_EQ(RValue_Kind(&result), c.kind) << c.code;
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.real, c.real) << c.code;
        }
        if (c.kind == VALUE_STRING) {
            EXPECT_STREQ(RValue_GetStringOrEmpty(&result), "back");
        }
        // The string case hands the caller a reference of its own, which has to be given back; for
        // the other kinds there is nothing to free.
        RValue_Release(&result);
    }
}

TEST_F(Execution, ABranchOfMinusOneLeadsToTheWordBeforeIt)
{
    // The offset's bits are all ones, which is -1 word or -4 bytes: 16 - 4 = 12. In the unit
    // below, b at 8 jumps over ret.v at 12 to the branch at 16, which leads back to 12.
    EXPECT_EQ(VM_BranchTarget(0xB67FFFFFu, 16), 12);
    TestUnit unit(R"(push.i 5
conv.i.v
b 0x10
ret.v
b 0x0c
)");
    EXPECT_EQ(unit.assembled.words[4], 0xB67FFFFFu);
    RValue result = Real(0.0);
    unit.Run(&result);
    EXPECT_EQ(result.real, 5.0);
}

TEST_F(Execution, UnitsSharingBytecodeShareTablesAndReleaseThemLast)
{
    TestUnit unit("push.i 1\nconv.i.v\nret.v\n");
    // A second buffer over the same code bytes, not a copy of them; this is what lets the two
    // share one set of tables.
    VMBuffer other(unit.buffer->m_pCode, unit.buffer->m_size);
    const int32_t before = VMBuffer_PreparedCount();
    VMBuffer_Prepare(unit.buffer.get());
    VMBuffer_Prepare(&other);
    EXPECT_EQ(other.m_pHandlers, unit.buffer->m_pHandlers);
    EXPECT_EQ(other.m_pIndex, unit.buffer->m_pIndex);
    EXPECT_EQ(unit.buffer->m_pHandlers[1], DoConvIntToVar) << "prepared in its specialised form";
    // The buffer that made the tables goes first: the other keeps them, and
    // a later buffer of the same bytecode is never led to freed ones.
    VMBuffer_Release(unit.buffer.get());
    // Two buffers were prepared but the count rose by one, and it stays there while one of them
    // still holds the tables.
    EXPECT_EQ(VMBuffer_PreparedCount(), before + 1);
    EXPECT_EQ(other.m_pHandlers[0], DoPushImmediate);
    VMBuffer_Release(&other);
    EXPECT_EQ(VMBuffer_PreparedCount(), before);
    // With the tables gone, the unit can still be run: its bytecode was untouched, so it is
    // prepared afresh.
    RValue result = Real(0.0);
    unit.Run(&result);
    EXPECT_EQ(result.real, 1.0);
}

TEST_F(Execution, ArgumentsArePaddedAndCopiedBackByReference)
{
    const char* assign = "push.d 9\nconv.d.v\npopv.v.v imm=%d\n";
    char text[128];
    const struct {
        int32_t declared;
        int32_t given;
        int32_t assigned;
        const char* kinds;
    } cases[] = {
        {3, 1, 0, "055"},  // fewer than declared: padded with undefined
        {1, 3, 2, "000"},  // more than declared: all copied in and out
    };
    for (const auto& c : cases) {
        std::snprintf(text, sizeof text, assign, c.assigned);
        TestUnit unit(text, c.declared);
        // One value past the caller's arguments shows a copy back that overruns them.
        RValue args[4] = {Real(1), Real(2), Real(3), Real(-1)};
        unit.Run(nullptr, c.given, args);
        // The frame holds the larger of the two counts: 3 for three declared and one given, and 3
        // again for one declared and three given.
        EXPECT_EQ(s_seen.argumentCount, std::max(c.declared, c.given));
        EXPECT_EQ(s_seen.kinds, c.kinds);
        EXPECT_EQ(args[c.assigned].real, 9.0) << "the assignment reaches the caller";
        // With one argument given, args[1] must still be 2, although the frame had three
        // arguments; with three given, args[3] must still be the -1 placed past the end.
        EXPECT_EQ(args[c.given].real, c.given == 3 ? -1.0 : 2.0) << "nothing beyond the caller's arguments changes";
    }
}

TEST_F(Execution, APendingExceptionKeepsTheCallersArguments)
{
    TestUnit unit("push.d 9\nconv.d.v\npopv.v.v imm=0\n", 1);
    RValue args[1] = {Real(1)};
    // The probe stores 9 into the frame's argument and then raises the exception, so the caller's
    // 1 survives only if the copy back is skipped.
    s_seen.raiseException = true;
    unit.Run(nullptr, 1, args);
    // s_seen outlives the test, so the request has to be withdrawn or later probes would raise
    // exceptions too.
    s_seen.raiseException = false;
    EXPECT_EQ(args[0].real, 1.0);
}

TEST_F(Execution, TheStackGrowsInStepsAndEveryPointerFollows)
{
    // 6000 doubles fill 48000 bytes: the 32768-byte block grows twice.
    std::string text;
    for (int i = 0; i < 6000; ++i) text += "push.d 1\n";
    text += "push.d 9\nconv.d.v\npopv.v.v imm=0\n";
    TestUnit unit(text, 1);
    RValue args[1] = {Real(1)};
    unit.Run(nullptr, 1, args);
    // One growth gives 49152 bytes, only 1152 more than the doubles fill. The frame and the margin
    // kept free need more than that, so a second step brings the block to 65536.
    EXPECT_EQ(s_seen.stackSize, 32768 + 2 * 16384);
    EXPECT_TRUE(s_seen.argumentsInBlock);
    // The frame record lies at the context's own pointer, so an intact guard shows that this
    // pointer still leads to a valid record after both growths.
    EXPECT_TRUE(s_seen.guardIntact);
    EXPECT_EQ(s_seen.kinds, "0");
    EXPECT_EQ(args[0].real, 9.0);
}

TEST_F(Execution, TheStackPoolsFreeBlocksCountAsFreeMemory)
{
    VMContext context;
    context.stackBlock = VM_TakeStackBlock();  // the pool has its page from here on
    VM_ReleaseStack(&context);
    // Measured after one take and release, because the first take may bring the pool a new page
    // and change the free bytes by more than one block.
    const uint64_t before = MemoryManager::GetPoolFreeBytes();
    context.stackBlock = VM_TakeStackBlock();
    EXPECT_EQ(before - MemoryManager::GetPoolFreeBytes(), 32768u);
    VM_ReleaseStack(&context);
    EXPECT_EQ(MemoryManager::GetPoolFreeBytes(), before);
}

// dup stands for an instruction that notes the context it runs in.
int32_t s_stackSize = 0;
std::string s_runName;
VM_HANDLER(NoteContext)
{
    (void)word;
    (void)operand;
    s_stackSize = context->stackSize;
    // Copied into a string, since the test reads the name after the run and its context have
    // ended.
    s_runName = context->name;
    return sp;
}

TEST_F(Execution, AWatchRunsInAContextOfItsOwnOnASmallerStack)
{
    SlotScope note(VM_SLOT_DUP, NoteContext);
    const std::vector<uint8_t> bytes = watch_test::WatchExpression::Of("push.d 4\ndup.d\nconv.d.v\n").Bytes();
    RValue result = Real(0);
    // Starts as true, so the check below passes only if the evaluation itself reports success.
    bool failed = true;
    Debug_EvaluateExpression(bytes.data(), static_cast<uint32_t>(bytes.size()), &result, &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(result.real, 4.0);
    EXPECT_EQ(s_stackSize, 16384);
    EXPECT_EQ(s_runName, "watch");
    EXPECT_EQ(g_VM.current, nullptr);

    TestUnit unit("push.d 5\ndup.d\nconv.d.v\nret.v\n");
    unit.Run(&result);
    EXPECT_EQ(result.real, 5.0);
    EXPECT_EQ(s_stackSize, 32768) << "a unit's run takes a block of the pool";
}

TEST_F(Execution, AConstantAndItsOperationAtTheMarginGrowTheStackAsThePushWould)
{
    // A value for the probe, then doubles up to around the stack's margin;
    // after the constant's work they are dropped and the probe notes the size.
    std::set<int32_t> sizes;
    // The value takes 16 bytes and each double 8, so the fills run from 31560 to 31624 bytes of
    // the 32768-byte block, before the constant is pushed.
    for (int fill = 3943; fill <= 3951; ++fill) {
        std::string head = "push.d 9\nconv.d.v\n";
        std::string drops;
        for (int i = 0; i < fill; ++i) {
            head += "push.d 1\n";
            drops += "popz.d\n";
        }
        const std::string probe = "popv.v.v imm=0\n";
        // The value's two instructions take 16 bytes, each push.d 12, the constant 12 and set 4.
        // The branch is thus at 32 + 12 * fill and its target is the instruction right after it:
        // taken or not, the same code follows.
        const std::string branchPast = "bt " + std::to_string(36 + 12 * fill) + "\n";
        const std::string texts[] = {
            head + "push.d 2\npopz.d\n" + drops + probe,
            head + "push.d 2\nadd.d.d\n" + drops + probe,
            head + "push.d 0\nset.d.d mode=6\n" + branchPast + drops.substr(7) + probe,
        };
        int32_t expected = 0;
        for (const std::string& text : texts) {
            TestUnit unit(text, 1);
            RValue args[1] = {Real(0)};
            unit.Run(nullptr, 1, args);
            EXPECT_EQ(args[0].real, 9.0) << fill;
            // The first text, a plain push and drop, sets the size the other two must match; 0
            // marks that no size is known yet, as no stack is that small.
            if (expected == 0) expected = s_seen.stackSize;
            EXPECT_EQ(s_seen.stackSize, expected) << fill;
        }
        sizes.insert(expected);
    }
    // The range crosses the margin.
    EXPECT_EQ(sizes, (std::set<int32_t>{32768, 32768 + 16384}));
}

TEST_F(Execution, ACodeUnitWithoutACompiledRoutineRunsItsBytecode)
{
    TestUnit unit("push.d 4\nconv.d.v\nret.v\n");
    g_CodeRunHooks.runBytecode = VM_RunCodeUnit;
    RValue result = Real(0);
    Code_Execute(nullptr, nullptr, unit.code.get(), &result, 0);
    // The hooks are global, so they go back to their defaults before the checks.
    g_CodeRunHooks = CodeRunHooks{};
    EXPECT_EQ(result.real, 4.0);
}

TEST_F(Execution, AFatalErrorWhileSuppressedEndsTheRunWithoutAResult)
{
    TestUnit unit("push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v\n");
    RValue result = Real(7.0);
    {
        // Suppression has to cover the run, or the division by zero would throw; Failed is asked
        // while the scope is still alive.
        ErrorSuppressScope suppress;
        unit.Run(&result);
        EXPECT_TRUE(suppress.Failed());
    }
    EXPECT_EQ(result.real, 7.0);
    EXPECT_EQ(g_VM.current, nullptr);
}

TEST_F(Execution, AScriptExceptionPassingThroughUnlinksTheRun)
{
    TestUnit unit("push.i 1\npush.v 2684354563 imm=-4\n");
    // rfind from position 0 can match only at the start, so this tests the message's prefix and
    // leaves the rest of its wording open.
    EXPECT_EQ(ThrownMessage([&] { unit.Run(nullptr); }).rfind("Unable to find any instance", 0), 0u);
    EXPECT_EQ(g_VM.current, nullptr);
}

TEST_F(Execution, ABranchOutsideTheCodeEndsTheRun)
{
    // The code is a single word of 4 bytes, so 0x40 lies far past its end; the error names the
    // branch's offset and the target in decimal.
    TestUnit unit("b 0x40\n");
    EXPECT_EQ(ThrownMessage([&] { unit.Run(nullptr); }), "Branch at 0 of gml_Script_test leads outside its code (64)");
}

// dup stands for a call back into the same unit, burning native stack.
TestUnit* s_recursive = nullptr;
VM_HANDLER(Recurse)
{
    (void)word;
    (void)operand;
    (void)context;
    // volatile keeps the compiler from dropping the array. At 16 KB a call, the 2 MB thread below
    // has room for fewer than 128 levels.
    volatile char burn[16384];
    burn[0] = 1;
    s_recursive->Run(nullptr);
    // burn[0] is 1, so sp comes back unchanged; reading it after the nested run also keeps this
    // frame alive during that run.
    return sp + burn[0] - 1;
}

void* RunDeep(void*)
{
    s_recursive->Run(nullptr);
    return nullptr;
}

TEST_F(Execution, NativeStackOverflowEndsTheProcessWithItsReport)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Flushed before the fork, since output still buffered would be copied into the child and
    // could be written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    // The overflow ends the whole process, so it happens in a child. The replaced slot and the
    // other globals set here change only the child's copy.
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        g_RunnerOptions.headless = true;
        SlotScope recurse(VM_SLOT_DUP, Recurse);
        TestUnit unit("push.i 0\ndup.i\n", 0, "gml_Script_deep");
        s_recursive = &unit;
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 2 * 1024 * 1024);
        pthread_t thread;
        pthread_create(&thread, &attributes, RunDeep, nullptr);
        pthread_join(thread, nullptr);
        // Reached only if the overflow was not caught; status 0 then fails the check for 1. _exit
        // leaves without running the test program's exit handlers in the child.
        _exit(0);
    }
    // The parent's own write end must be closed, or read would never report the end of the output
    // and the loop would wait forever.
    close(pipeEnds[1]);
    std::string output;
    char chunk[512];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) output.append(chunk, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    // Waits only after the pipe is drained: a child blocked on a full pipe would never exit.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(output.find("Stack Overflow detected!!! exiting...\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Stack overflow detected - gml_Script_deep"), std::string::npos) << output;
}

}  // namespace vm_exec_test

namespace vm_exec_test {

VM_HANDLER(DupDouble)
{
    (void)word;
    (void)operand;
    (void)context;
    return VM_PushItem(sp, VM_Peek<double>(sp));
}

TEST_F(Execution, ACountingLoopEndsAtZero)
{
    SlotScope dup(VM_SLOT_DUP, DupDouble);
    // dup.d at 0x0c starts each round: while the counter is above 0 it is multiplied by 3, divided
    // by 3 and lowered by 1, then b returns to 0x0c. These whole numbers are exact in a double, so
    // it reaches exactly 0, and bf leaves for conv.d.v at 0x58.
    TestUnit unit(
        "push.d 10000000\ndup.d\npush.d 0\nset.d.d mode=6\nbf 0x58\npush.d 3\nmul.d.d\npush.d 3\ndiv.d.d\n"
        "push.d 1\nsub.d.d\nb 0x0c\nconv.d.v\nret.v\n");
    // The same unit runs three times, so runs over tables that are already prepared must give the
    // same result as the first.
    for (int run = 0; run < 3; ++run) {
        RValue result = Real(-1);
        unit.Run(&result);
        EXPECT_EQ(RValue_Kind(&result), VALUE_REAL);
        EXPECT_EQ(result.real, 0.0) << run;
    }
}

}  // namespace vm_exec_test
