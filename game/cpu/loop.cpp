// LOOP ("E2"): ECX counted down through the arithmetic unit, and a jump by
// the displacement in the next cell while the count has not reached zero.
#include "game/cpu/alu_model.h"
#include "game/cpu/cpu_access.h"
#include "game/cpu/jump_operand.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/value/conversions.h"

namespace game {

namespace {

using namespace cpu;

void Loop(CInstance* self, CInstance* other, const Value& block)
{
    if (!KeyIs(Field(block, row_opcode), str_live_system::E2)) return;
    // Kept from the start, as both the operand cell and the target are reckoned from this address.
    const double a = Eip(self);
    const Value ecx = Con(self, row_ecx), alu = Con(self, row_alu);
    Highlight(self, other, ecx);
    const Value kept = Field(alu, row_b_wing);
    SetField(ecx, row_value, AluCalculate(self, other, ecx, kept, ALU_DECREMENT));
    Pulse(self, other, ecx, alu);
    RefreshRegister(self, other, ecx);

    // The flag is looked up after the count because ZF, not ECX, decides: going from 1 to 0
    // returns with EIP still at a and the displacement unread.
    Value map = Field(Con(self, row_eflags), row_data), key = LiveText(str_live_system::ZF), zf;
    qwl::CallBuiltin(self, other, zf.get(), ref_ds_map_find_value, map, key);
    if (RValue_ToBool(zf.get())) return;
    const Value eip = Con(self, row_eip);
    // With a = 10 and a displacement of -3, EIP becomes 7, and an advance of one in the step lands
    // on 8, three before operand cell 11.
    SetField(eip, row_value, Value(a + Jump_TakenDisplacement(self, other, BlockAt(a + 1))));
    Pulse(self, other, Con(self, row_ram), eip);
    RefreshRegister(self, other, eip);
}

}  // namespace

RValue* qwl_Script_loop(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_loop");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    // An operand cell outside the array raises its error after ECX was stored, so the count stays
    // lowered while EIP is unchanged.
    Guarded([&] { Loop(self, other, block); }, [&](const Value& error) { Debug(self, other, error); });
    return result;
}

}  // namespace game
