// ADD, SUB, CMP, INC, DEC, the jumps, LOOP and IMUL, and the error guards of
// the instruction scripts, on a machine built in the test process.
#include <string>
#include <tuple>
#include <vector>

#include "game/cpu/jump_operand.h"
#include "tests/game/cpu/cpu_fixture.h"

namespace instructions_test {

using cpu_test::Machine;
using cpu_test::Ref;
using qwl::Value;

class Instructions : public Machine {};

TEST_F(Instructions, AddAndSubForms)
{
    // "05" and "2D" take the immediate from the cell after the opcode.
    Block(10, "05", 3);
    Imm32(11, 3);
    SetRegister(EAX, 5);
    SetRegister(EIP, 10);
    Execute(game::qwl_Script_add);
    EXPECT_EQ(Register(EAX), 8);
    EXPECT_EQ(Name(qwl::Member(m_alu, game::row_a_wing)), "eax");
    EXPECT_EQ(Name(qwl::Member(m_alu, game::row_b_wing)), "block");

    Block(10, "2D", 8);
    Imm32(11, 5);
    SetRegister(EAX, 3);
    Execute(game::qwl_Script_sub);
    EXPECT_EQ(Register(EAX), -2);
    EXPECT_EQ(Flags(), "0011");

    Block(10, "05", 3);
    Imm32(11, 1);
    SetSigned(EAX, false);
    SetRegister(EAX, 4294967295.0);
    Execute(game::qwl_Script_add);
    EXPECT_EQ(Register(EAX), 0);
    SetSigned(EAX, true);

    // Register forms: the result goes to the destination; "2B /r" is dest - src.
    SetRegister(ECX, 2);
    SetRegister(EDX, 10);
    Block(10, "2B /r", 8);
    ModRm(11, 3, ECX, EDX);
    Execute(game::qwl_Script_sub);
    EXPECT_EQ(Register(EDX), 8);
    Block(10, "01", 3);
    Execute(game::qwl_Script_add);
    EXPECT_EQ(Register(EDX), 10);
    EXPECT_EQ(Register(ECX), 2);

    // "81 /0" and "81 /5" take the immediate two cells on; here to memory [EBX].
    CInstance* cell = Imm32(500, 5);
    SetRegister(EBX, 500);
    Block(10, "81 /0", 3);
    ModRm(11, 0, EAX, 3);
    Imm32(12, 3);
    Execute(game::qwl_Script_add);
    EXPECT_EQ(Number(cell, game::row_value), 8);
    EXPECT_EQ(String(cell, game::row_opcode), "08 00 00 00");
    Block(10, "81 /5", 8);
    Imm32(12, 10);
    Execute(game::qwl_Script_sub);
    EXPECT_EQ(Number(cell, game::row_value), -2);
    EXPECT_EQ(Flags(), "0011");

    // A key of the other script does nothing.
    Block(10, "81 /7", 3);
    s_calls.clear();
    Execute(game::qwl_Script_add);
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(Instructions, AMissingParameterAppendsOneLineAndEndsTheForm)
{
    SetRegister(EAX, 9);
    Block(40, "2B /r", 8);
    Imm32(41, 3);
    SetRegister(EIP, 40);
    s_calls.clear();
    Step();
    EXPECT_EQ(Log(), "LogOpcode 2B /r at position40 could not find a parameter.\n");
    EXPECT_TRUE(Running());
    EXPECT_EQ(Eip(), 41);
    EXPECT_EQ(Register(EAX), 9);
    EXPECT_EQ(Flags(), "----");

    Block(7, "01", 3);
    Imm32(8, 3);
    SetRegister(EIP, 7);
    Step();
    EXPECT_EQ(Log(),
              "LogOpcode 2B /r at position40 could not find a parameter.\n"
              "Opcode 01 at position7 could not find a parameter.\n");
    EXPECT_EQ(Register(EAX), 9);
    // ADD requests its wire pulse (from the 0 that stands for the source)
    // before the test; SUB none, its pulse follows the test.
    Block(7, "01", 3);
    SetRegister(EIP, 7);
    s_calls.clear();
    Execute(game::qwl_Script_add);
    EXPECT_EQ(s_calls, std::vector<std::string>{"p:?>eax"});
    Block(7, "2B /r", 8);
    s_calls.clear();
    Execute(game::qwl_Script_sub);
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(Instructions, CmpSetsFlagsOnly)
{
    Block(10, "3D", 7);
    Imm32(11, 5);
    SetRegister(EIP, 10);
    SetRegister(EAX, 5);
    Execute(game::qwl_Script_cmp);
    EXPECT_EQ(Flags(), "1000");
    EXPECT_EQ(Register(EAX), 5);
    EXPECT_TRUE(Said("Subtraction result: 4294967296"));
    SetRegister(EAX, 3);
    Execute(game::qwl_Script_cmp);
    EXPECT_EQ(Flags(), "0011");

    // "81 /7": the immediate is two cells on, never the ModR/M block.
    Block(10, "81 /7", 7);
    ModRm(11, 3, EAX, EBX);
    Imm32(12, 0);
    SetRegister(EBX, -1);
    s_messages.clear();
    Execute(game::qwl_Script_cmp);
    EXPECT_EQ(Flags(), "0011");
    EXPECT_EQ(Register(EBX), -1);
    EXPECT_TRUE(Said("-1"));
    EXPECT_TRUE(Said("Subtraction result: 4294967295"));
}

TEST_F(Instructions, IncAndDec)
{
    struct Case {
        const char* key;
        bool decrement;
        Reg reg;
        bool isSigned;
        double before, after;
        const char* zocs;
    };
    const Case cases[] = {
        {"40", false, EAX, true, 5, 6, "0000"},
        {"40", false, EAX, true, -1, 0, "1000"},
        {"40", false, EAX, true, 2147483647, -2147483648.0, "0110"},
        {"40", false, EAX, false, 4294967295.0, 0, "0110"},
        {"49", true, ECX, true, 1, 0, "1000"},
        {"49", true, ECX, true, 0, -1, "0011"},
        {"49", true, ECX, true, -2147483648.0, 2147483647, "0111"},
        {"49", true, ECX, true, 5, 4, "0000"},
        {"44", false, ESP, true, 999, 1000, "0000"},
        {"4D", true, EBP, true, 0, -1, "0011"},
    };
    SetRegister(EIP, 10);
    for (const Case& c : cases) {
        SetFlag("CF", true);
        SetSigned(c.reg, c.isSigned);
        SetRegister(c.reg, c.before);
        Block(10, c.key, c.decrement ? 11 : 10);
        Execute(c.decrement ? game::qwl_Script_dec : game::qwl_Script_inc);
        EXPECT_EQ(Register(c.reg), c.after) << c.key << " " << c.before;
        EXPECT_EQ(Flags(), c.zocs) << c.key << " " << c.before;
    }
    // INC's script does not run a DEC key.
    SetRegister(EAX, 1);
    SetFlag("ZF", true);
    Block(10, "48", 10);
    s_calls.clear();
    Execute(game::qwl_Script_inc);
    EXPECT_EQ(Register(EAX), 1);
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(Instructions, ConditionalJumpsFollowTheFlags)
{
    // Flag sets as "OCZS"; each row: key, then whether it jumps for each set.
    const char* const sets[] = {"0000", "1000", "0100", "0010", "0001", "1001", "0110", "0011"};
    struct Case {
        const char* key;
        const char* taken;  // per set
    };
    const Case cases[] = {
        {"70", "01000100"}, {"71", "10111011"}, {"72", "00100010"}, {"73", "11011101"}, {"74", "00010011"},
        {"75", "11101100"}, {"76", "00110011"}, {"77", "11001100"}, {"78", "00001101"}, {"79", "11110010"},
        {"7C", "01001001"}, {"7D", "10110110"}, {"7E", "01011011"}, {"7F", "10100100"},
    };
    Block(11, "05", 0);
    for (const Case& c : cases) {
        for (int s = 0; s < 8; ++s) {
            SetFlag("OF", sets[s][0] == '1');
            SetFlag("CF", sets[s][1] == '1');
            SetFlag("ZF", sets[s][2] == '1');
            SetFlag("SF", sets[s][3] == '1');
            Block(10, c.key, 2);
            SetRegister(EIP, 10);
            Execute(game::qwl_Script_jmp);
            EXPECT_EQ(Eip(), c.taken[s] == '1' ? 15 : 10) << c.key << " with OCZS " << sets[s];
        }
    }
    // E3 on ECX: highlight and pulse either way.
    Block(10, "E3", 2);
    SetRegister(ECX, 5);
    s_calls.clear();
    Execute(game::qwl_Script_jmp);
    EXPECT_EQ(Eip(), 10);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"h:ecx", "p:ecx>alu"}));
    SetRegister(ECX, 0);
    Execute(game::qwl_Script_jmp);
    EXPECT_EQ(Eip(), 15);
    EXPECT_TRUE(Called("p:ram>eip"));
}

TEST_F(Instructions, JumpDisplacementsAndTargets)
{
    // The displacement is read by hex_to_dec, which writes it to the debug
    // output (unless the text holds no digits: then 0, silently).
    const std::tuple<const char*, double, const char*> cases[] = {
        {"05", 15, "5"},         {"FE", 8, "-2"},        {"80", -118, "-128"}, {"7F", 137, "127"},
        {"5", 15, "5"},          {"00 01 00 00", 10, "0"}, {"FF", 9, "-1"},    {"fd", 7, "-3"},
        {"G1", 10, nullptr},         {"F 1", 25, "15"},
    };
    for (const auto& [operand, eip, line] : cases) {
        Block(10, "EB", 2);
        Block(11, operand, 0);
        SetRegister(EIP, 10);
        s_messages.clear();
        Execute(game::qwl_Script_jmp);
        EXPECT_EQ(Eip(), eip) << operand;
        EXPECT_EQ(s_messages, line ? std::vector<std::string>{line} : std::vector<std::string>{}) << operand;
    }
    // A jump not taken reads no displacement.
    SetFlag("ZF", false);
    Block(10, "74", 2);
    SetRegister(EIP, 10);
    s_messages.clear();
    Execute(game::qwl_Script_jmp);
    EXPECT_EQ(Eip(), 10);
    EXPECT_TRUE(s_messages.empty());

    // "FF /4" goes to the next block's value.
    Block(30, "FF /4", 2);
    Imm32(31, 200);
    SetRegister(EIP, 30);
    Step();
    EXPECT_EQ(Eip(), 200);

    // A jump whose operand cannot be read passes over it: A + 2, silently.
    Block(50, "EB", 2);
    SetRegister(EIP, 50);
    s_messages.clear();
    Step();
    EXPECT_EQ(Eip(), 52);
    EXPECT_TRUE(Running());
    EXPECT_TRUE(s_messages.empty());
}

// The flags are read outside the jump's guard: a flags map that cannot be
// read stops the step with the error, for every jump, instead of a
// conditional jump going on as if every flag were clear.
TEST_F(Instructions, AnUnreadableFlagsMapIsNotReadAsClearFlags)
{
    qwl::StoreMember(m_eflags, game::row_data, Value());
    for (const char* key : {"74", "75", "EB"}) {
        Block(60, key, 2);
        Block(61, "05", 0);
        SetRegister(EIP, 60);
        bool raised = false;
        try {
            Call(game::qwl_Script_interpret);
        } catch (OVQWLException& e) {
            qwl::Caught caught(e);
            raised = true;
        }
        EXPECT_TRUE(raised) << key;
        EXPECT_EQ(Eip(), 60) << key;
    }
}

TEST_F(Instructions, LoopCountsEcxDown)
{
    Block(20, "E2", 9);
    Block(21, "FD", 0);
    SetRegister(EIP, 20);
    SetRegister(ECX, 3);
    s_messages.clear();
    Execute(game::qwl_Script_loop);
    EXPECT_EQ(Register(ECX), 2);
    EXPECT_EQ(Eip(), 17);
    EXPECT_TRUE(Said("-3"));

    SetRegister(EIP, 20);
    SetRegister(ECX, 1);
    s_messages.clear();
    Execute(game::qwl_Script_loop);
    EXPECT_FALSE(Said("-3"));
    EXPECT_EQ(Register(ECX), 0);
    EXPECT_EQ(Eip(), 20);
    EXPECT_EQ(Flags().substr(0, 1), "1");

    SetRegister(ECX, 0);
    Execute(game::qwl_Script_loop);
    EXPECT_EQ(Register(ECX), -1);
    EXPECT_EQ(Eip(), 17);
}

TEST_F(Instructions, ImulFillsEdxEaxExactly)
{
    struct Case {
        double eax, operand;
        bool isSigned;
        double low, high;
    };
    const Case cases[] = {
        {6, 7, true, 42, 0},
        {-2, 3, true, -6, -1},
        {65536, 65536, true, 0, 1},
        {2147483647, 2147483647, true, 1, 1073741823},
        {0, 123, true, 0, 0},
        // Unsigned views: the product lies above 2^63.
        {4294967295.0, 4294967295.0, false, 1, 4294967294.0},
    };
    Block(10, "F7 /5", 16);
    ModRm(11, 3, EAX, EBX);
    SetRegister(EIP, 10);
    for (const Case& c : cases) {
        for (Reg reg : {EAX, EBX, EDX}) SetSigned(reg, c.isSigned);
        SetRegister(EAX, c.eax);
        SetRegister(EBX, c.operand);
        Execute(game::qwl_Script_mul);
        EXPECT_EQ(Register(EAX), c.low) << c.eax << " * " << c.operand;
        EXPECT_EQ(Register(EDX), c.high) << c.eax << " * " << c.operand;
    }
    EXPECT_EQ(Flags(), "----");
    EXPECT_EQ(Eip(), 10);
    SetSigned(EAX, true);
    SetRegister(EAX, 6);
    SetRegister(EBX, 7);
    s_messages.clear();
    Execute(game::qwl_Script_mul);
    EXPECT_TRUE(Said("6*7= 42"));
    EXPECT_TRUE(Said("0000000000000000000000000000000000000000000000000000000000101010"));

    // EAX as its own operand: squared from the value before the write.
    ModRm(11, 3, EAX, EAX);
    SetRegister(EAX, 6);
    Execute(game::qwl_Script_mul);
    EXPECT_EQ(Register(EAX), 36);
}

// A cell read through [EAX] may hold any number a program file gave it; one
// beyond 32 bits takes part as its 32-bit form, as a write-back leaves it.
TEST_F(Instructions, ImulTakesAHugeCellValueAsItsThirtyTwoBits)
{
    struct Case {
        double cell;
        double low, high;
    };
    const Case cases[] = {
        {1e300, 0, 0},
        {-1e300, 0, 0},
        {1099511627783.0, 3500, 0},   // 2^40 + 7 counts as 7
        {-1099511627781.0, -2500, -1},  // -(2^40) - 5 counts as -5
        {4294967296.0 + 2147483648.0, 0, -250},  // 2^32 + 2^31 counts as -2^31
    };
    Block(10, "F7 /5", 16);
    ModRm(11, 0, EAX, 0);
    SetRegister(EIP, 10);
    for (const Case& c : cases) {
        SetRegister(EAX, 500);
        Imm32(500, c.cell);
        Execute(game::qwl_Script_mul);
        EXPECT_EQ(Register(EAX), c.low) << c.cell;
        EXPECT_EQ(Register(EDX), c.high) << c.cell;
    }
}

TEST_F(Instructions, DecJneLoopHaltsWithEcxZero)
{
    Block(0, "B9", 1);
    Imm32(1, 3);
    Block(5, "49", 11);
    Block(6, "75", 2);
    Block(7, "FE", 0);
    Block(8, "F4", 4);
    // The displacement counts from its own cell: 7 - 2 lands back on the DEC.
    std::string trace;
    for (int i = 0; i < 100 && Running(); ++i) {
        Step();
        trace += std::to_string(static_cast<int>(Eip())) + " ";
    }
    EXPECT_EQ(trace, "1 5 6 5 6 5 6 7 8 9 ");
    EXPECT_FALSE(Running());
    EXPECT_EQ(Register(ECX), 0);
    EXPECT_EQ(Eip(), 9);
}

// Every guarded instruction fed an operand it cannot use ends, the step
// still advances EIP, and the run goes on.
TEST_F(Instructions, GuardedInstructionsEndWithoutEndingTheRun)
{
    struct Case {
        const char* key;
        double code;
        double eip;  // after the step
    };
    const Case cases[] = {
        {"8B /r", 1, 12}, {"81 /0", 3, 11}, {"01", 3, 11}, {"81 /5", 8, 11}, {"2B /r", 8, 11},
        {"81 /7", 7, 11}, {"EB", 2, 12},    {"74", 2, 12}, {"E2", 9, 11},    {"F7 /5", 16, 11},
    };
    SetFlag("ZF", true);
    SetRegister(EAX, 31);
    for (const Case& c : cases) {
        Block(10, c.key, c.code);
        SetRegister(EIP, 10);
        SetRegister(ECX, 2);
        s_messages.clear();
        Step();
        EXPECT_EQ(Eip(), c.eip) << c.key;
        EXPECT_TRUE(Running()) << c.key;
        EXPECT_EQ(Register(EAX), 31) << c.key;
    }
    Block(10, "01", 3);
    SetRegister(EIP, 10);
    s_messages.clear();
    Step();
    EXPECT_TRUE(Said("error"));
    EXPECT_EQ(Log(), "Log");
}

}  // namespace instructions_test
