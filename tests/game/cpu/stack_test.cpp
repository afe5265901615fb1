// PUSH, POP, CALL and RET on the stack section and its bounds, on a machine
// built in the test process.
#include <cmath>
#include <string>

#include "tests/game/cpu/cpu_fixture.h"

namespace stack_test {

using cpu_test::Machine;
using qwl::Value;

class Stack : public Machine {
protected:
    void SetUp() override
    {
        Machine::SetUp();
        SetRegister(ESP, 999);
        SetRegister(EBP, 999);
    }
    // The value of the block whose head stands at the address, or NaN.
    double HeldAt(int32_t address)
    {
        CInstance* block = BlockIn(address);
        return block != nullptr ? Number(block, game::row_value) : std::nan("");
    }
};

TEST_F(Stack, PushThenPopRoundTripsThroughTheProcessor)
{
    Block(0, "68", 5);
    Imm32(1, 1000);
    Block(5, "58", 6);
    Block(6, "F4", 4);
    Step();
    EXPECT_EQ(Register(ESP), 995);
    EXPECT_EQ(Eip(), 1);
    Step();  // the immediate is passed as data
    EXPECT_EQ(Eip(), 5);
    Step();
    Step();
    EXPECT_EQ(Register(EAX), 1000);
    EXPECT_EQ(Register(ESP), 999);
    EXPECT_EQ(Register(EBP), 999);
    EXPECT_EQ(HeldAt(996), 1000);  // a pop leaves the block in place
    EXPECT_FALSE(Running());
}

TEST_F(Stack, AHundredPushesFillTheSectionAndTheNextOverflows)
{
    Block(10, "68", 5);
    Imm32(11, 0);
    SetRegister(EIP, 10);
    for (int i = 0; i < 100; ++i) {
        qwl::StoreMember(BlockIn(11), game::row_value, Value(static_cast<double>(i)));
        Execute(game::qwl_Script_push);
    }
    EXPECT_EQ(Register(ESP), 599);
    EXPECT_EQ(HeldAt(996), 0);
    EXPECT_EQ(HeldAt(600), 99);
    EXPECT_TRUE(Running());
    Execute(game::qwl_Script_push);
    EXPECT_EQ(Log(), "Stack Overflow Error.");
    EXPECT_FALSE(Running());
    EXPECT_EQ(Register(ESP), 599);
    EXPECT_TRUE(BlockIn(596) == nullptr);
}

// Each operation at an ESP on either side of its bounds; the bound test comes
// before the opcode test, so an unknown key still faults.
TEST_F(Stack, BoundsOfEveryOperation)
{
    struct Case {
        const char* opcode;
        double code;
        double esp;
        const char* log;  // "" when the operation goes through
        double espAfter;
    };
    const Case cases[] = {
        {"68", 5, 603, "", 599},
        {"68", 5, 602, "Stack Overflow Error.", 602},
        {"68", 5, 1003, "", 999},
        {"68", 5, 1004, "Stack Underflow Error.", 1004},
        {"58", 6, 995, "", 999},
        {"58", 6, 996, "Stack Underflow Error.", 996},
        {"58", 6, 595, "", 599},
        {"58", 6, 594, "Stack Overflow Error.", 594},
        {"E8", 12, 603, "", 599},
        {"E8", 12, 602, "Stack Overflow Error.", 602},
        {"E8", 12, 1004, "Stack Underflow Error.", 1004},
        {"??", 12, 1004, "Stack Underflow Error.", 1004},
        {"C3", 14, 995, "", 999},
        {"C3", 14, 999, "Stack Underflow Error.", 999},
        {"C3", 14, 594, "Stack Overflow Error.", 594},
        {"??", 14, 999, "Stack Underflow Error.", 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opcode) + " at ESP " + std::to_string(c.esp));
        qwl::StoreMember(m_pane, game::row_errorlog_string, Value("Log"));
        qwl::StoreMember(m_con, game::row_running, Value(true));
        Block(20, c.opcode, c.code);
        Imm32(21, 0);
        Imm32(static_cast<int32_t>(c.esp) + 1, 30);  // a value for a pop or return to read
        SetRegister(EIP, 20);
        SetRegister(ESP, c.esp);
        Step();
        EXPECT_EQ(Log(), *c.log ? c.log : "Log");
        EXPECT_EQ(Running(), !*c.log);
        EXPECT_EQ(Register(ESP), c.espAfter);
        if (*c.log) {
            EXPECT_EQ(Eip(), 21);  // the step still passes the opcode block
        }
    }
}

TEST_F(Stack, PopsComeBackLastInFirstOut)
{
    Block(10, "68", 5);
    Imm32(11, 1);
    SetRegister(EIP, 10);
    Execute(game::qwl_Script_push);
    qwl::StoreMember(BlockIn(11), game::row_value, Value(2.0));
    Execute(game::qwl_Script_push);
    Block(10, "5F", 6);
    Execute(game::qwl_Script_pop);
    Block(10, "5E", 6);
    Execute(game::qwl_Script_pop);
    EXPECT_EQ(Register(EDI), 2);
    EXPECT_EQ(Register(ESI), 1);
    EXPECT_EQ(Register(ESP), 999);

    // "FF /6" pushes its ModR/M block's REG register, ESP as it was before.
    Block(10, "FF /6", 5);
    ModRm(11, 3, ESP, EAX);
    Execute(game::qwl_Script_push);
    EXPECT_EQ(HeldAt(996), 999);
    EXPECT_EQ(Register(ESP), 995);

    // "5C": ESP ends up holding the popped value.
    qwl::StoreMember(BlockIn(996), game::row_value, Value(500.0));
    Block(10, "5C", 6);
    Execute(game::qwl_Script_pop);
    EXPECT_EQ(Register(ESP), 500);
}

TEST_F(Stack, PushOfAnEmptyCellAndPopOfAnEmptyCell)
{
    // "68" before an empty cell pushes 0.
    Block(10, "68", 5);
    SetRegister(EIP, 10);
    Execute(game::qwl_Script_push);
    EXPECT_EQ(HeldAt(996), 0);

    // A pop where no block stands above ESP: the guard reports, nothing moves.
    SetRegister(ESP, 900);
    SetRegister(EAX, 7);
    Block(10, "58", 6);
    s_messages.clear();
    Execute(game::qwl_Script_pop);
    EXPECT_EQ(Register(ESP), 900);
    EXPECT_EQ(Register(EAX), 7);
    EXPECT_TRUE(Running());
    EXPECT_FALSE(s_messages.empty());

    // "FF /6" without a ModR/M block: the stack is left alone; the source's
    // value is read only after its animations, so those have run.
    SetRegister(ESP, 999);
    Block(10, "FF /6", 5);
    Block(11, "05", 3);
    s_calls.clear();
    Execute(game::qwl_Script_push);
    EXPECT_EQ(Register(ESP), 999);
    EXPECT_EQ(Log(), "Log");
    EXPECT_EQ(s_calls, (std::vector<std::string>{"h:?", "h:ram", "p:?>ram"}));
}

TEST_F(Stack, CallAndReturn)
{
    Block(10, "E8", 12);
    Imm32(11, 20);
    Block(31, "C3", 14);
    Block(15, "F4", 4);
    SetRegister(EIP, 10);
    Step();
    EXPECT_EQ(HeldAt(996), 12);
    EXPECT_EQ(Register(ESP), 995);
    EXPECT_EQ(Eip(), 31);
    Step();
    EXPECT_EQ(Register(ESP), 999);
    EXPECT_EQ(Eip(), 13);
    Step();
    Step();  // 13 and 14 lie inside the offset immediate
    EXPECT_EQ(Eip(), 15);
    Step();
    EXPECT_FALSE(Running());

    // A negative offset counts from the offset cell.
    Block(50, "E8", 12);
    Imm32(51, -6);
    SetRegister(EIP, 50);
    Step();
    EXPECT_EQ(Eip(), 45);

    // No offset block: the return address is pushed, EIP stays.
    SetRegister(ESP, 999);
    Block(60, "E8", 12);
    SetRegister(EIP, 60);
    Execute(game::qwl_Script_call);
    EXPECT_EQ(Eip(), 60);
    EXPECT_EQ(HeldAt(996), 62);
    EXPECT_EQ(Register(ESP), 995);
}

}  // namespace stack_test
