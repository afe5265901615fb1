// ModR/M operand resolution: the register named by the REG field, and the
// register or memory block named by the R/M field, of the ModR/M block in
// the cell after the opcode block.
#include <string>

#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "runner/core/value/conversions.h"

namespace game {

namespace {

using namespace cpu;

constexpr double kModeRegister = 3;
constexpr double kModeIndirect = 0;
constexpr double kLastAddress = 1399;

// The register whose value addresses memory for each R/M index of mode 0;
// null for "Use SIB", "disp32", "[ESI]" and "[EDI]", which name no address
// in this machine.
const OVCVarRow* const kIndirectRegister[8] = {&row_eax, &row_ecx, &row_edx, &row_ebx,
                                               nullptr,  nullptr,  nullptr,  nullptr};
const char* const kIndirectOption[8] = {"[EAX]", "[ECX]", "[EDX]", "[EBX]", "Use SIB", "disp32", "[ESI]", "[EDI]"};

// The cell after the opcode block, where its ModR/M block stands.
Value ModRmCell(CInstance* self, const Value& block) { return BlockAt(Eip(self) + FieldNumber(block, row_occupancy)); }

// The operand cannot be used: the program stops with the reason in the
// System pane's log, and the instruction ends through its guard.
[[noreturn]] void Unresolvable(CInstance* self, const std::string& reason)
{
    const std::string line = reason + " Stopped by Corvellan Virtual OS.";
    const Value text(line.c_str());
    StopWithLog(self, text);
    qwl::Throw(text);
}

// The memory block that a register-indirect R/M names; an empty cell gets a
// new 32-bit immediate.
Value IndirectTarget(CInstance* self, CInstance* other, const Value& modrm)
{
    const Value choice = Field(modrm, row_modrm_dest);
    const int32_t index = RValue_ToInt32(choice.get());
    if (index < 0 || index > 7) Unresolvable(self, "The ModR/M block names no operand.");
    if (kIndirectRegister[index] == nullptr)
        Unresolvable(self, std::string("The ModR/M operand \"") + kIndirectOption[index] + "\" is not supported.");
    const double address = FieldNumber(Con(self, *kIndirectRegister[index]), row_value);
    if (!(address >= 0 && address <= kLastAddress))
        Unresolvable(self, std::string("The ModR/M operand ") + kIndirectOption[index] + " = " +
                               RValue_GetStringOrEmpty(Text(self, other, Value(address)).get()) +
                               " lies outside memory (0 to 1399).");

    if (IsZero(BlockAt(address))) {
        Value entry = Field(ObjectTarget(OBJ_BLOCKS_FRAME), row_superi32), cell(address), ignored;
        RValue* args[] = {entry.get(), cell.get()};
        ScriptRow_Routine(SCRIPT_PLACE_BLOCK)(self, other, ignored.get(), 2, args);
    }
    Value target = BlockAt(address);
    SetField(target, row_show_imm_editor, Value(false));
    return target;
}

}  // namespace

RValue* qwl_Script_get_modrm_source(CInstance* self, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_get_modrm_source");
    RValue_InitUndefined(result);
    const Value modrm = ModRmCell(self, Argument(argc, args, 0));
    if (IsZero(modrm)) return result;
    if (!RValue_ToBool(Field(modrm, row_is_modrm).get())) {
        RValue_InitReal(result, 0);
        return result;
    }
    const Value source = Field(modrm, row_src);
    RValue_Assign(result, source.get());
    return result;
}

RValue* qwl_Script_get_modrm_dest(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_get_modrm_dest");
    RValue_InitUndefined(result);
    const Value modrm = ModRmCell(self, Argument(argc, args, 0));
    if (IsZero(modrm)) return result;
    Value target;
    if (!RValue_ToBool(Field(modrm, row_is_modrm).get())) {
        target = Con(self, row_eax);
    } else {
        const Value mode = Field(modrm, row_mode);
        if (IsNumber(mode, kModeRegister))
            target = Field(modrm, row_dest);
        else if (IsNumber(mode, kModeIndirect))
            target = IndirectTarget(self, other, modrm);
    }
    RValue_Assign(result, target.get());
    return result;
}

}  // namespace game
