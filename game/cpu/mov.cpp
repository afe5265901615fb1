// MOV: "8B /r" moves REG to R/M, "89 /r" R/M to REG, "B8" to "BF" the
// immediate after the opcode block into EAX ... EDI.
#include "game/cpu/cpu_access.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"

namespace game {

namespace {

using namespace cpu;

// Pairs the string index of an opcode text with the controller row of the register it loads.
struct ImmediateForm {
    int32_t key;
    const OVCVarRow* reg;
};
const ImmediateForm kImmediateForms[] = {
    {str_live_system::B8, &row_eax}, {str_live_system::B9, &row_ecx}, {str_live_system::BA, &row_edx},
    {str_live_system::BB, &row_ebx}, {str_live_system::BC, &row_esp}, {str_live_system::BD, &row_ebp},
    {str_live_system::BE, &row_esi}, {str_live_system::BF, &row_edi},
};

// Calls one of the two operand scripts on the block. The result is a register panel or memory
// block when resolved, otherwise undefined or 0.
Value ModRm(CInstance* self, CInstance* other, CompiledScriptRoutine routine, const Value& block)
{
    Value argument(block), result;
    RValue* args[] = {argument.get()};
    routine(self, other, result.get(), 1, args);
    return result;
}

// With reverse false the REG operand is the source and R/M the destination; true swaps them.
void MoveThroughModRm(CInstance* self, CInstance* other, const Value& block, bool reverse)
{
    Value src, dest;
    bool resolved = false;
    // This inner guard lets the move go on to the EIP advance below even when an operand script
    // throws, as it does for an address outside memory.
    Guarded(
        [&] {
            const Value reg = ModRm(self, other, qwl_Script_get_modrm_source, block);
            const Value rm = ModRm(self, other, qwl_Script_get_modrm_dest, block);
            src = reverse ? rm : reg;
            dest = reverse ? reg : rm;
            // The operand scripts can also fail without throwing: an empty ModR/M cell gives
            // undefined, and a cell holding another block gives 0 as source. Neither is a holder,
            // so nothing is written.
            resolved = IsHolder(src) && IsHolder(dest);
        },
        [&](const Value& error) { Debug(self, other, error); });
    // Operands that name no register or block leave every register as it was.
    if (!resolved) {
        Debug(self, other, LiveText(str_live_system::MOV_operands_unresolved));
    } else {
        Highlight(self, other, src);
        Pulse(self, other, src, dest);
        const Value moved = Field(src, row_value);
        Highlight(self, other, dest);
        SetField(dest, row_value, moved);
        Value argument(dest), ignored;
        RValue* args[] = {argument.get()};
        qwl_Script_update_dest_value(self, other, ignored.get(), 1, args);
    }
    // Passes the ModR/M cell, resolved or not. For an opcode at 20 with occupancy 1, EIP becomes
    // 21 here and 22 after the step's own advance.
    SetField(Con(self, row_eip), row_value, Value(Eip(self) + 1));
}

void MoveImmediate(CInstance* self, CInstance* other, const Value& block, const OVCVarRow& reg)
{
    // The immediate stands right after the opcode block: at EIP 10 with occupancy 1 it is cell 11.
    // It is read first, so an address outside the array leaves the register untouched.
    const Value source = Field(BlockAt(Eip(self) + FieldNumber(block, row_occupancy)), row_value);
    const Value dest = Con(self, reg);
    Highlight(self, other, dest);
    Pulse(self, other, Con(self, row_ram), dest);
    SetField(dest, row_value, source);
    RefreshRegister(self, other, dest);
}

}  // namespace

RValue* qwl_Script_mov(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_mov");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    // Catches what the inner guard does not cover, such as an error while reading the opcode or an
    // immediate. An opcode that matches no form does nothing.
    Guarded(
        [&] {
            const Value key = Field(block, row_opcode);
            if (KeyIs(key, str_live_system::t8B_r)) return MoveThroughModRm(self, other, block, false);
            if (KeyIs(key, str_live_system::t89_r)) return MoveThroughModRm(self, other, block, true);
            for (const ImmediateForm& form : kImmediateForms)
                if (KeyIs(key, form.key)) return MoveImmediate(self, other, block, *form.reg);
        },
        [&](const Value& error) { Debug(self, other, error); });
    return result;
}

}  // namespace game
