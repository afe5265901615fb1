// INC ("40" to "47") and DEC ("48" to "4F"): one general register counted
// up or down by one through the arithmetic unit.
#include "game/cpu/alu_model.h"
#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"

namespace game {

namespace {

using namespace cpu;

// Ties one register to its two opcode texts. The keys are indices into the live_system strings,
// not the texts themselves, and reg is the controller row that holds the register's panel.
struct CountRow {
    int32_t incKey;
    int32_t decKey;
    const OVCVarRow* reg;
};
// Rows follow the low digit of the opcode, so the order is EAX, ECX, EDX, EBX and not
// alphabetical: "43" and "4B" both mean EBX.
const CountRow kCountRows[] = {
    {str_live_system::t40, str_live_system::t48, &row_eax}, {str_live_system::t41, str_live_system::t49, &row_ecx},
    {str_live_system::t42, str_live_system::t4A, &row_edx}, {str_live_system::t43, str_live_system::t4B, &row_ebx},
    {str_live_system::t44, str_live_system::t4C, &row_esp}, {str_live_system::t45, str_live_system::t4D, &row_ebp},
    {str_live_system::t46, str_live_system::t4E, &row_esi}, {str_live_system::t47, str_live_system::t4F, &row_edi},
};

void Count(CInstance* self, CInstance* other, const Value& block, bool decrement)
{
    const Value key = Field(block, row_opcode);
    for (const CountRow& row : kCountRows) {
        // The flag picks the column compared, so "48" handed to the INC script matches no row and
        // changes nothing.
        if (!KeyIs(key, decrement ? row.decKey : row.incKey)) continue;
        const Value reg = Con(self, *row.reg), alu = Con(self, row_alu);
        Highlight(self, other, reg);
        Pulse(self, other, reg, alu);
        // Counting by one needs no second operand, so whatever the unit's B wing already holds is
        // passed back as b.
        const Value kept = Field(alu, row_b_wing);
        // The result is stored before the refresh, so the panel is refreshed with its new value.
        SetField(reg, row_value, AluCalculate(self, other, reg, kept, decrement ? ALU_DECREMENT : ALU_INCREMENT));
        RefreshRegister(self, other, reg);
        return;
    }
}

RValue* CountScript(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args, bool decrement)
{
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    // A script error goes to the debug output only; the caller carries on as after a normal
    // return.
    Guarded([&] { Count(self, other, block, decrement); }, [&](const Value& error) { Debug(self, other, error); });
    return result;
}

}  // namespace

RValue* qwl_Script_inc(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_inc");
    return CountScript(self, other, result, argc, args, false);
}

RValue* qwl_Script_dec(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_dec");
    return CountScript(self, other, result, argc, args, true);
}

}  // namespace game
