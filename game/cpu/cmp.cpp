// CMP: subtracts a 32-bit immediate from EAX ("3D") or from the ModR/M
// destination ("81 /7") for the flags only.
#include "game/cpu/alu_model.h"
#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"

namespace game {

namespace {

using namespace cpu;

// The immediate's address is counted from EIP plus the opcode block's occupancy. With EIP 10 and
// occupancy 1, "3D" reads block 11 and "81 /7" reads block 12. Other opcode keys do nothing.
void Compare(CInstance* self, CInstance* other, const Value& block)
{
    const Value key = Field(block, row_opcode);
    if (KeyIs(key, str_live_system::t3D)) {
        const Value eax = Con(self, row_eax);
        Highlight(self, other, eax);
        Pulse(self, other, Con(self, row_ram), eax);
        const Value immediate = BlockAt(Eip(self) + FieldNumber(block, row_occupancy));
        // The returned difference is dropped and EAX is not written; the comparison's outcome
        // lives in EFLAGS.
        AluCalculate(self, other, eax, immediate, ALU_SUBTRACT);
    } else if (KeyIs(key, str_live_system::t81_7)) {
        Value argument(block), dest;
        RValue* args[] = {argument.get()};
        // The destination may be a register or a memory block; the resolver picks it from the
        // opcode block, and its value is read but not changed.
        qwl_Script_get_modrm_dest(self, other, dest.get(), 1, args);
        Debug(self, other, Field(dest, row_value));
        // The immediate stands after the ModR/M block.
        const Value immediate = BlockAt(Eip(self) + FieldNumber(block, row_occupancy) + 1);
        AluCalculate(self, other, dest, immediate, ALU_SUBTRACT);
    }
}

}  // namespace

// The script's result stays undefined, so callers have to read the flags. An error goes to the
// debug output.
RValue* qwl_Script_cmp(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_cmp");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    Guarded([&] { Compare(self, other, block); }, [&](const Value& error) { Debug(self, other, error); });
    return result;
}

}  // namespace game
