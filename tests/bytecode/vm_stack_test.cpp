// The machine's stack held to its block and the running frame: what an
// instruction reads must lie between the stack pointer and the frame record,
// and what it pushes is made room for first.
#include <gtest/gtest.h>

#include <string>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_verify.h"
#include "runner/shell/bytecode_hooks.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/support/runner_fixture.h"

namespace vm_stack_test {

using vm_test_support::Real;
using vm_test_support::TestUnit;
using vm_test_support::ThrownMessage;

class MachineStack : public test_support::RunnerTest {
protected:
    MachineStack() { Runner_InstallBytecodeHooks(); }
};

// Each unit would read or move past its frame; it stops naming itself and
// the offset, with the heap left as it was.
TEST_F(MachineStack, ReadsPastTheFrameStopTheRun)
{
    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        {"push.i 0\ndup.i imm=32767\nret.i\n", "at 4 needs 131072 bytes of a stack that holds 4"},
        {"push.i 0\ndup.i imm=65535\nret.i\n", "at 4 needs 8248 bytes of a stack that holds 4"},
        {"push.i 0\npush.i 0\npop.e.i imm=16\nret.i\n", "at 8 needs 68 bytes of a stack that holds 8"},
        {"push.i 0\npop.e.i imm=512\nret.e\n", "at 4 needs 8 bytes of a stack that holds 4"},
        {"popz.v\nret.e\n", "at 0 needs 16 bytes of a stack that holds 0"},
        {"push.d 1\nconv.d.v\ncall.i 0 imm=3\nret.v\n", "at 16 needs 48 bytes of a stack that holds 16"},
        {"push.i -9\npush.v 2147483649\nret.v\n", "at 4 needs 16 bytes of a stack that holds 0"},
        {"push.d 1\nadd.d.d\nret.d\n", "at 12 needs 16 bytes of a stack that holds 8"},
    };
    for (const auto& c : cases) {
        TestUnit unit(c.code);
        RValue result = Real(0);
        const std::string message = ThrownMessage([&] { unit.Run(&result); });
        EXPECT_NE(message.find(std::string("Bytecode of gml_Script_test ") + c.message), std::string::npos)
            << c.code << message;
    }
}

// A branch that joins paths keeps the least depth of them; a loop whose
// stack stays put is proven once, and its handlers run unchecked.
TEST_F(MachineStack, TheCheckProvesLoopsAndChecksWhatItCannotProve)
{
    TestUnit unit("push.d 3\ndup.d\npush.d 0\nset.d.d mode=6\nbf 0x38\npush.d 1\nsub.d.d\nb 0x0c\n"
                  "conv.d.v\nret.v\n");
    RValue result = Real(-1);
    unit.Run(&result);
    EXPECT_EQ(result.real, 0.0);
    const VMBuffer* buffer = unit.buffer.get();
    for (int32_t i = 0; i < 10; ++i) EXPECT_NE(buffer->m_pHandlers[i], VM_CheckedHandler) << i;
    EXPECT_EQ(buffer->m_pDepth[1], 8) << "the loop head";

    // Code after an unconditional branch that no branch reaches is checked.
    TestUnit unreached("b 0x08\npopz.v\nret.e\n");
    unreached.Run(&result);
    EXPECT_EQ(unreached.buffer->m_pHandlers[1], VM_CheckedHandler);
}

// An operand type no item has (12) makes mul give up without a result: what
// follows cannot count on one. (Found by the fuzz target: the check had taken
// any pair with a whole value to leave a whole value.)
TEST_F(MachineStack, AnArithmeticOperandOfNoTypeLeavesNoResultToCountOn)
{
    TestUnit unit("push.d 1\nconv.d.v\nmul.v.d\npopz.v\nret.e\n");
    uint32_t& mul = unit.assembled.words[4];
    mul = (mul & ~0x00F00000u) | 0x00C00000u;
    RValue result = Real(0);
    const std::string message = ThrownMessage([&] { unit.Run(&result); });
    EXPECT_NE(message.find("Bytecode of gml_Script_test at 20 needs 16 bytes of a stack that holds 0"),
              std::string::npos)
        << message;
}

// A unit that ends with less than a whole value on its stack hands back
// nothing: the result keeps its value.
TEST_F(MachineStack, LessThanAValueLeftAtTheEndIsNoResult)
{
    TestUnit unit("push.i 5\n");
    RValue result = Real(-1);
    unit.Run(&result);
    EXPECT_EQ(RValue_Kind(&result), VALUE_REAL);
    EXPECT_EQ(result.real, -1.0);
}

// A dup larger than the block grows the stack by as many steps as it needs.
TEST_F(MachineStack, ALargeDupGrowsTheStackFirst)
{
    std::string text = "push.i 7\n";
    for (int32_t n = 1; n <= 8192; n *= 2) text += "dup.i imm=" + std::to_string(n - 1) + "\n";
    TestUnit unit(text + "ret.i\n");
    RValue result = Real(0);
    unit.Run(&result);
    EXPECT_EQ(result.real, 7.0);
}

}  // namespace vm_stack_test
