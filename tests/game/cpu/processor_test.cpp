// The processor step, the arithmetic unit on its panels, ModR/M resolution,
// write-back and MOV, on a machine built in the test process.
#include <string>

#include "tests/game/cpu/cpu_fixture.h"

namespace processor_test {

using cpu_test::Machine;
using cpu_test::Ref;
using qwl::Value;

class Processor : public Machine {};

constexpr const char* kSegFault = "Program Seg. Faulted. Stopped by Corvellan Virtual OS.";

TEST_F(Processor, TheStepRunsOnlyInsideTheTextSection)
{
    Block(399, "F4", 4);
    SetRegister(EIP, 399);
    Step();
    EXPECT_EQ(Eip(), 400);
    EXPECT_FALSE(Running());
    EXPECT_EQ(Log(), "Log");

    for (const double eip : {400.0, -1.0}) {
        qwl::StoreMember(m_con, game::row_running, Value(true));
        SetRegister(EIP, eip);
        s_calls.clear();
        Step();
        EXPECT_EQ(Eip(), eip);
        EXPECT_FALSE(Running());
        EXPECT_EQ(Log(), kSegFault);
        EXPECT_TRUE(s_calls.empty()) << "a faulting step animates nothing";
    }
}

TEST_F(Processor, DataAndEmptyCellsArePassedOver)
{
    SetRegister(EIP, 20);
    Step();  // empty cell: +1, the ALU untouched
    EXPECT_EQ(Eip(), 21);
    EXPECT_EQ(Flags(), "----");
    EXPECT_EQ(Number(m_alu, game::row_a_wing), -4);

    Imm32(21, 99);
    Step();  // a 4-cell immediate: +4 through the ALU, flags untouched
    EXPECT_EQ(Eip(), 25);
    EXPECT_EQ(Flags(), "----");
    EXPECT_EQ(Name(qwl::Member(m_alu, game::row_a_wing)), "eip");
    EXPECT_TRUE(Running());
    const std::vector<std::string> expected = {"h:ecu",     "p:ram>isbq", "p:isbq>ecu", "p:ecu>eip", "h:alu",
                                               "p:ecu>alu", "h:alu",      "p:alu>eip",  "h:eip"};
    EXPECT_EQ(std::vector<std::string>(s_calls.end() - 9, s_calls.end()), expected);
}

TEST_F(Processor, HaltAndSingleStepStopTheRun)
{
    Block(10, "F4", 4);
    SetRegister(EIP, 10);
    Step();
    EXPECT_FALSE(Running());
    EXPECT_EQ(Eip(), 11);

    Block(30, "B8", 1);
    Imm32(31, 5);
    SetRegister(EIP, 30);
    qwl::StoreMember(m_con, game::row_running, Value(true));
    qwl::StoreMember(m_con, game::row_stop_after_step, Value(true));
    Step();
    EXPECT_EQ(Eip(), 31);
    EXPECT_EQ(Register(EAX), 5);
    EXPECT_FALSE(Running());
    EXPECT_FALSE(RValue_ToBool(qwl::Member(m_con, game::row_stop_after_step)));
}

RValue* ExpandNothing(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    RValue_InitUndefined(result);
    return result;
}

TEST_F(Processor, AMacroBlockEndsTheStepAndUnknownCodesExecuteNothing)
{
    // A single step on a macro block: EIP and both run flags stay for the next call.
    Replace("qwl_Script_expand_macro", reinterpret_cast<void*>(ExpandNothing));
    Block(10, "COMBO", 13, 3);
    SetRegister(EIP, 10);
    qwl::StoreMember(m_con, game::row_stop_after_step, Value(true));
    const Value result = Call(game::qwl_Script_interpret);
    EXPECT_EQ(RValue_Kind(result.get()), VALUE_REAL);
    EXPECT_EQ(Eip(), 10);
    EXPECT_TRUE(Running());
    EXPECT_TRUE(RValue_ToBool(qwl::Member(m_con, game::row_stop_after_step)));
    qwl::StoreMember(m_con, game::row_stop_after_step, Value(false));

    // A code that names no script: EIP moves by the block's occupancy.
    for (const double code : {99.0, -1.0, 2.5}) {
        Block(20, "??", code, 2);
        SetRegister(EIP, 20);
        Step();
        EXPECT_EQ(Eip(), 22) << code;
        EXPECT_TRUE(Running()) << code;
    }
}

TEST_F(Processor, MovImmediateAndHaltRunInThreeSteps)
{
    Block(0, "B8", 1);
    Imm32(1, 7);
    Block(5, "F4", 4);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(Register(EAX), 7);
    EXPECT_EQ(Eip(), 6);
    EXPECT_FALSE(Running());
}

// --- the arithmetic unit on its panels ---------------------------------------

TEST_F(Processor, AluWritesTheFourFlagsAndKeepsAWingGivenZero)
{
    SetRegister(EAX, 5);
    CInstance* three = Imm32(100, 3);
    Value result = Call(game::qwl_Script_alu_calculate, Ref(m_reg[EAX]), Ref(three), 3.0);
    EXPECT_EQ(result->real, 4294967298.0);
    EXPECT_EQ(Flags(), "0000");
    EXPECT_TRUE(Said("Subtraction result: 4294967298"));
    EXPECT_TRUE(Called("h:eflags"));

    // b = 0 keeps the loaded immediate; with flags off the map stays.
    SetRegister(EAX, 3);
    s_calls.clear();
    result = Call(game::qwl_Script_alu_calculate, Ref(m_reg[EAX]), 0.0, 2.0, false);
    EXPECT_EQ(result->real, 6);
    EXPECT_EQ(Flags(), "0000");
    EXPECT_EQ(s_calls, (std::vector<std::string>{"p:ecu>alu", "h:alu"}));

    // An operation outside the table writes the flags clear and gives no value.
    SetFlag("CF", true);
    result = Call(game::qwl_Script_alu_calculate, 0.0, 0.0, 5.0);
    EXPECT_EQ(RValue_Kind(result.get()), VALUE_UNDEFINED);
    EXPECT_EQ(Flags(), "0000");
}

TEST_F(Processor, AluErrorStopsWithoutTouchingTheFlags)
{
    SetFlag("ZF", true);
    const Value result = Call(game::qwl_Script_alu_calculate, -4.0, Ref(m_reg[EAX]), 2.0);
    EXPECT_EQ(result.get()->real, 0);
    EXPECT_EQ(Log(), "ALU Error.");
    EXPECT_FALSE(Running());
    EXPECT_EQ(Number(m_alu, game::row_a_wing), -4);
    EXPECT_EQ(Flags(), "1---");
}

// --- ModR/M resolution --------------------------------------------------------

TEST_F(Processor, ModRmResolvesRegistersAndMemory)
{
    SetRegister(EIP, 10);
    Value opcode = Ref(Block(10, "8B /r", 1));
    ModRm(11, 3, ECX, EDI);
    EXPECT_EQ(Name(Call(game::qwl_Script_get_modrm_source, opcode).get()), "ecx");
    EXPECT_EQ(Name(Call(game::qwl_Script_get_modrm_dest, opcode).get()), "edi");

    // Mode 0 [EBX] on an empty cell: a 32-bit immediate is placed there.
    ModRm(11, 0, EAX, 3);
    SetRegister(EBX, 450);
    Value dest = Call(game::qwl_Script_get_modrm_dest, opcode);
    EXPECT_EQ(s_placed, std::vector<double>{450});
    ASSERT_NE(BlockIn(450), nullptr);
    EXPECT_EQ(RValue_RefIndex(dest.get()), BlockIn(450)->i_id);
    EXPECT_FALSE(RValue_ToBool(qwl::Member(BlockIn(450), game::row_show_imm_editor)));

    // [EAX] = 100 names the immediate there; 101 lies inside it, so a new one is placed.
    CInstance* at100 = Imm32(100, 9);
    ModRm(11, 0, EAX, 0);
    SetRegister(EAX, 100);
    EXPECT_EQ(RValue_RefIndex(Call(game::qwl_Script_get_modrm_dest, opcode).get()), at100->i_id);
    SetRegister(EAX, 101);
    Call(game::qwl_Script_get_modrm_dest, opcode);
    EXPECT_EQ(s_placed, (std::vector<double>{450, 101}));
}

TEST_F(Processor, ModRmWithoutAModRmBlock)
{
    SetRegister(EIP, 10);
    Value opcode = Ref(Block(10, "01", 3));
    // An empty follower: nothing.
    EXPECT_EQ(RValue_Kind(Call(game::qwl_Script_get_modrm_source, opcode).get()), VALUE_UNDEFINED);
    EXPECT_EQ(RValue_Kind(Call(game::qwl_Script_get_modrm_dest, opcode).get()), VALUE_UNDEFINED);
    // A follower that is no ModR/M block: source 0, destination EAX.
    Imm32(11, 5);
    const Value source = Call(game::qwl_Script_get_modrm_source, opcode);
    EXPECT_EQ(RValue_Kind(source.get()), VALUE_REAL);
    EXPECT_EQ(source.get()->real, 0);
    EXPECT_EQ(Name(Call(game::qwl_Script_get_modrm_dest, opcode).get()), "eax");
}

TEST_F(Processor, ModRmWithoutAnAddressStopsWithALogLine)
{
    SetRegister(EIP, 10);
    Value opcode = Ref(Block(10, "8B /r", 1));
    struct Case {
        int32_t option;
        double eax;
        const char* log;
    };
    const Case cases[] = {
        {4, 0, "The ModR/M operand \"Use SIB\" is not supported. Stopped by Corvellan Virtual OS."},
        {5, 0, "The ModR/M operand \"disp32\" is not supported. Stopped by Corvellan Virtual OS."},
        // [ESI] and [EDI] name no address, whatever the register holds.
        {6, 500, "The ModR/M operand \"[ESI]\" is not supported. Stopped by Corvellan Virtual OS."},
        {7, 500, "The ModR/M operand \"[EDI]\" is not supported. Stopped by Corvellan Virtual OS."},
        {0, 1400, "The ModR/M operand [EAX] = 1400 lies outside memory (0 to 1399). Stopped by Corvellan Virtual OS."},
        {0, -1, "The ModR/M operand [EAX] = -1 lies outside memory (0 to 1399). Stopped by Corvellan Virtual OS."},
    };
    for (const Case& c : cases) {
        ModRm(11, 0, EBX, c.option);
        for (Reg reg : {EAX, ESI, EDI}) SetRegister(reg, c.eax);
        qwl::StoreMember(m_con, game::row_running, Value(true));
        EXPECT_THROW(Call(game::qwl_Script_get_modrm_dest, opcode), OVQWLException);
        EXPECT_EQ(Log(), c.log);
        EXPECT_FALSE(Running());
    }
    EXPECT_TRUE(s_placed.empty());
}

// --- write-back ---------------------------------------------------------------

// The bytes of a memory block read in address order, lowest byte first.

TEST_F(Processor, WriteBackBringsMemoryIntoSigned32Bits)
{
    struct Case {
        double value;
        double stored;
        const char* bytes;
    };
    const Case cases[] = {
        {4294967295.0, -1, "FF FF FF FF"},
        {2147483647.0, 2147483647.0, "FF FF FF 7F"},
        {2147483648.0, -2147483648.0, "00 00 00 80"},
        {6442450944.0, -2147483648.0, "00 00 00 80"},
        {-2147483649.0, 2147483647.0, "FF FF FF 7F"},
        {-4294967301.0, -5, "FB FF FF FF"},
        {0, 0, "00 00 00 00"},
    };
    CInstance* block = Imm32(500, 0);
    for (const Case& c : cases) {
        qwl::StoreMember(block, game::row_value, Value(c.value));
        Call(game::qwl_Script_update_dest_value, Ref(block));
        EXPECT_EQ(Number(block, game::row_value), c.stored) << c.value;
        EXPECT_EQ(Number(block, game::row_decimal_data), c.stored) << c.value;
        EXPECT_EQ(String(block, game::row_opcode), c.bytes) << c.value;
        EXPECT_EQ(String(block, game::row_subtitle), std::to_string(static_cast<long long>(c.stored))) << c.value;
    }
    EXPECT_TRUE(Said("Updating dest value"));

    qwl::StoreMember(m_reg[ECX], game::row_value, Value(4294967295.0));
    Call(game::qwl_Script_update_dest_value, Ref(m_reg[ECX]));
    EXPECT_EQ(Register(ECX), -1);
}

// --- MOV ------------------------------------------------------------------------

TEST_F(Processor, MovForms)
{
    // B8: EAX from the immediate; the step moves EIP onto it, the next past it.
    Block(10, "B8", 1);
    Imm32(11, 7);
    SetRegister(EIP, 10);
    Step();
    EXPECT_EQ(Register(EAX), 7);
    EXPECT_TRUE(Called("h:eax"));
    EXPECT_TRUE(Called("p:ram>eax"));
    EXPECT_EQ(Eip(), 11);
    Step();
    EXPECT_EQ(Eip(), 15);

    // BC with 4294967295: all bits set, read in ESP's view.
    Block(20, "BC", 1);
    Imm32(21, 4294967295.0);
    SetSigned(ESP, false);
    SetRegister(EIP, 20);
    Step();
    EXPECT_EQ(Register(ESP), 4294967295.0);

    // 8B /r moves REG to R/M; 89 /r R/M to REG; both end at A + 2.
    Block(30, "8B /r", 1);
    ModRm(31, 3, EBX, ECX);
    SetRegister(EBX, 12);
    SetRegister(EIP, 30);
    Step();
    EXPECT_EQ(Register(ECX), 12);
    EXPECT_EQ(Eip(), 32);

    Block(40, "89 /r", 1);
    ModRm(41, 3, EBX, ECX);
    SetRegister(ECX, 5);
    SetRegister(EIP, 40);
    Step();
    EXPECT_EQ(Register(EBX), 5);
    EXPECT_EQ(Eip(), 42);

    // 8B /r to [EAX] = 450, empty: a new immediate takes REG's value.
    Block(50, "8B /r", 1);
    ModRm(51, 0, EDX, 0);
    SetRegister(EAX, 450);
    SetRegister(EDX, -5);
    SetRegister(EIP, 50);
    Step();
    ASSERT_NE(BlockIn(450), nullptr);
    EXPECT_EQ(Number(BlockIn(450), game::row_value), -5);
    EXPECT_EQ(String(BlockIn(450), game::row_opcode), "FB FF FF FF");

    // A key that is none of the ten changes nothing.
    Block(60, "8A", 1);
    Imm32(61, 1);
    SetRegister(EIP, 60);
    Execute(game::qwl_Script_mov);
    EXPECT_EQ(Register(EAX), 450);
    EXPECT_EQ(Eip(), 60);
}

TEST_F(Processor, MovWithUnresolvableOperandsLeavesEax)
{
    SetRegister(EAX, 77);
    // A follower that is no ModR/M block, then "Use SIB", then [EBX] past memory.
    Block(10, "8B /r", 1);
    Imm32(11, 3);
    SetRegister(EIP, 10);
    Step();
    EXPECT_EQ(Register(EAX), 77);
    EXPECT_EQ(Eip(), 12);
    EXPECT_TRUE(Running());

    Block(20, "89 /r", 1);
    ModRm(21, 0, EAX, 4);
    SetRegister(EIP, 20);
    Step();
    EXPECT_EQ(Register(EAX), 77);
    EXPECT_EQ(Eip(), 22);
    EXPECT_FALSE(Running());
    EXPECT_EQ(Log(), "The ModR/M operand \"Use SIB\" is not supported. Stopped by Corvellan Virtual OS.");
    EXPECT_TRUE(Said("MOV: the ModR/M operands could not be resolved."));
}

}  // namespace processor_test
