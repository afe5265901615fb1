// Results written into a register through a ModR/M byte: the instruction is
// placed with the editor's own place_block, its ModR/M byte set to register
// mode, and the processor stepped once. The destination panel's 32 bits must
// hold the new value, and the value must read back in the panel's view.
#include <string>

#include "tests/game/editor/editor_fixture.h"

namespace register_write_back_test {

using namespace editor_fixture;
namespace ed = game::editor;

// Palette positions of the ModR/M forms that write a register.
constexpr double kMovReverse = 4;  // "89 /r"
constexpr double kAddImm = 53;     // "81 /0"
constexpr double kAddReg = 54;     // "01"
constexpr double kSubImm = 56;     // "81 /5"
constexpr double kSubReg = 57;     // "2B /r"

// ModR/M register indexes.
constexpr double kEcx = 1, kEbx = 3;

void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

Value Register(const OVCVarRow& row) { return ed::ConPanel(row); }

// panel.value := n, then its bits, as the register editor sets it.
void SetRegister(const OVCVarRow& row, double n, bool isSigned)
{
    Value panel = Register(row);
    qwl::Set(panel, game::row_signed, Value(isSigned));
    qwl::Set(panel, game::row_value, Value(n));
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    qwl::WithLoop with(self, other, *panel.get());
    if (!with.Runs()) return;
    Value argument(n), ignored;
    RValue* args[] = {argument.get()};
    game::qwl_Script_update_register_data(self, other, ignored.get(), 1, args);
}

// "value bits": the 32 bits as 0s and 1s, most significant first.
std::string Shown(const OVCVarRow& row)
{
    const Value panel = Register(row);
    std::string bits;
    Value data = qwl::Get(panel, game::row_data);
    for (int32_t i = 0; i < 32; ++i) {
        const RValue* bit = RValue_ArrayElement(data.get(), i);
        bits += bit != nullptr && RValue_AsReal(bit) > 0.5 ? '1' : '0';
    }
    return Read(panel, game::row_value) + " " + bits;
}

void Step()
{
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    Value con = ed::Controller();
    qwl::Set(con, game::row_running, Value(true));
    qwl::WithLoop with(self, other, *con.get());
    if (!with.Runs()) return;
    Value ignored;
    game::ScriptRow_Routine(game::SCRIPT_INTERPRET)(self, other, ignored.get(), 0, nullptr);
}

struct Case {
    const char* name;
    double palette;
    double immediate;  // after the ModR/M byte, for the imm32 forms
    double ecx, ebx;
    bool isSigned;
};

constexpr Case kCases[] = {
    {"mov_8b_signed", PAL_MOV, 0, 7, -5, true},
    {"mov_8b_unsigned", PAL_MOV, 0, 7, 4294967291.0, false},
    {"mov_89", kMovReverse, 0, 7, -5, true},
    {"add_01", kAddReg, 0, 7, -5, true},
    {"add_81", kAddImm, -12, 7, 0, true},
    {"sub_2b", kSubReg, 0, 7, 12, false},
    {"sub_81", kSubImm, 12, 7, 0, true},
};

void Scenarios(std::FILE* out)
{
    for (const Case& c : kCases) {
        ClearMemory();
        Fact(out, std::string(c.name) + "_opcode", Read(Palette(c.palette), game::row_opcode));
        PlaceBlock(Palette(c.palette), 0);
        Value modrm = Cell(1);
        qwl::Set(modrm, game::row_mode, Value(3.0));
        qwl::Set(modrm, game::row_modrm_source, Value(kEbx));
        qwl::Set(modrm, game::row_modrm_dest, Value(kEcx));
        Value update = qwl::Get(modrm, game::row_update_mode);
        qwl::CallMethod(nullptr, nullptr, *update.get());
        if (c.immediate != 0) {
            Value imm = PlaceBlock(Palette(PAL_IMM32), 2);
            qwl::Set(imm, game::row_value, Value(c.immediate));
        }
        SetRegister(game::row_ecx, c.ecx, c.isSigned);
        SetRegister(game::row_ebx, c.ebx, c.isSigned);
        SetRegister(game::row_eip, 0, true);
        Step();
        Fact(out, c.name, Shown(game::row_ecx) + " " + Shown(game::row_ebx));
    }
}

TEST(RegisterWriteBack, ModRmRegisterDestinationsGetTheirBits)
{
    const game_run::Run run = RunEditor(Scenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const std::string minus5 = "11111111111111111111111111111011";
    const std::string minus5Signed = "-5 " + minus5;
    const std::string seven = "7 00000000000000000000000000000111";
    const std::string zero = "0 00000000000000000000000000000000";
    const std::string twelve = "12 00000000000000000000000000001100";
    struct Expected {
        const char* name;
        const char* opcode;
        std::string registers;  // ECX, then EBX
    };
    const Expected expected[] = {
        {"mov_8b_signed", "8B /r", minus5Signed + " " + minus5Signed},
        {"mov_8b_unsigned", "8B /r", "4294967291 " + minus5 + " 4294967291 " + minus5},
        // The reverse form writes its REG operand from its R/M operand.
        {"mov_89", "89 /r", seven + " " + seven},
        {"add_01", "01", "2 00000000000000000000000000000010 " + minus5Signed},
        {"add_81", "81 /0", minus5Signed + " " + zero},
        {"sub_2b", "2B /r", "4294967291 " + minus5 + " " + twelve},
        {"sub_81", "81 /5", minus5Signed + " " + zero},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(run.Fact(std::string(e.name) + "_opcode"), e.opcode) << e.name;
        EXPECT_EQ(run.Fact(e.name), e.registers) << e.name;
    }
}

}  // namespace register_write_back_test
