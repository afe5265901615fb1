// The jumps: "EB" (relative), "FF /4" (absolute, to the next block's value),
// the conditional jumps "70" to "7F" on the flags, and "E3" when ECX is 0.
// A relative displacement counts from the displacement cell (A + 1).
#include "game/cpu/cpu_access.h"
#include "game/cpu/jump_operand.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"

namespace game {

namespace {

using namespace cpu;

struct FlagSet {
    Value of, cf, zf, sf;
};

bool Set(const Value& flag) { return RValue_ToBool(flag.get()); }
// SF = OF: equal as numbers; values that cannot be compared are unequal.
bool SameFlags(const Value& a, const Value& b) { return RValue_Compare(a.get(), b.get(), g_MathEpsilon, false) == 0; }

// The condition of a conditional jump, ZF first where two flags decide.
bool Condition(int32_t key, const FlagSet& f)
{
    namespace t = str_live_system;
    switch (key) {
    case t::t70: return Set(f.of);
    case t::t71: return !Set(f.of);
    case t::t72: return Set(f.cf);
    case t::t73: return !Set(f.cf);
    case t::t74: return Set(f.zf);
    case t::t75: return !Set(f.zf);
    case t::t76: return Set(f.zf) || Set(f.cf);
    case t::t77: return !Set(f.zf) && !Set(f.cf);
    case t::t78: return Set(f.sf);
    case t::t79: return !Set(f.sf);
    case t::t7C: return !SameFlags(f.sf, f.of);
    case t::t7D: return SameFlags(f.sf, f.of);
    case t::t7E: return Set(f.zf) || !SameFlags(f.sf, f.of);
    case t::t7F: return !Set(f.zf) && SameFlags(f.sf, f.of);
    default: return false;
    }
}

constexpr int32_t kConditionalKeys[] = {
    str_live_system::t70, str_live_system::t71, str_live_system::t72, str_live_system::t73, str_live_system::t74,
    str_live_system::t75, str_live_system::t76, str_live_system::t77, str_live_system::t78, str_live_system::t79,
    str_live_system::t7C, str_live_system::t7D, str_live_system::t7E, str_live_system::t7F,
};

void Jump(CInstance* self, CInstance* other, const Value& block, const FlagSet& flags)
{
    const Value key = Field(block, row_opcode);
    const Value eip = Con(self, row_eip), ram = Con(self, row_ram);
    // The operand cell is read only when the jump is taken. EIP is left one
    // before the cell run next: the step moves on by one after the instruction.
    const auto displaced = [&] { return Eip(self) + Jump_TakenDisplacement(self, other, BlockAt(Eip(self) + 1)); };
    if (KeyIs(key, str_live_system::EB)) {
        Pulse(self, other, ram, eip);
        SetEip(self, other, displaced());
        return;
    }
    if (KeyIs(key, str_live_system::FF_4)) {
        SetField(eip, row_value, Value(FieldNumber(BlockAt(Eip(self) + 1), row_value) - 1));
        Pulse(self, other, ram, eip);
        RefreshRegister(self, other, eip);
        return;
    }
    for (const int32_t conditional : kConditionalKeys) {
        if (!KeyIs(key, conditional)) continue;
        if (!Condition(conditional, flags)) return;
        SetField(eip, row_value, Value(displaced()));
        Pulse(self, other, ram, eip);
        RefreshRegister(self, other, eip);
        return;
    }
    if (KeyIs(key, str_live_system::E3)) {
        const Value ecx = Con(self, row_ecx);
        Highlight(self, other, ecx);
        Pulse(self, other, ecx, Con(self, row_alu));
        if (!IsZero(Field(ecx, row_value))) return;
        SetField(eip, row_value, Value(displaced()));
        Pulse(self, other, ram, eip);
        RefreshRegister(self, other, eip);
    }
}

Value FindFlag(CInstance* self, CInstance* other, Value& map, int32_t name)
{
    Value key = LiveText(name), flag;
    qwl::CallBuiltin(self, other, flag.get(), ref_ds_map_find_value, map, key);
    return flag;
}

}  // namespace

RValue* qwl_Script_jmp(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_jmp");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    // The flags are read before the guard: a flags map that cannot be read
    // is an error of the step, not a jump that silently reads them clear.
    FlagSet flags;
    Value map = Field(Con(self, row_eflags), row_data);
    flags.of = FindFlag(self, other, map, str_live_system::OF);
    flags.cf = FindFlag(self, other, map, str_live_system::CF);
    flags.zf = FindFlag(self, other, map, str_live_system::ZF);
    flags.sf = FindFlag(self, other, map, str_live_system::SF);
    // A jump that fails passes over its operand cell: EIP + 1 here, + 1 in the step.
    Guarded([&] { Jump(self, other, block, flags); }, [&](const Value&) { SetEip(self, other, Eip(self) + 1); });
    return result;
}

}  // namespace game
