// The stack: PUSH ("68", "FF /6"), POP ("58" to "5F"), CALL ("E8") and RET
// ("C3"). ESP is the free cell just below the top; each value is one 32-bit
// immediate block on the four cells above ESP. Every operation checks the ESP
// it would leave behind against the stack-and-heap section before it writes.
#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/value/value_compare_ops.h"

namespace game {

namespace {

using namespace cpu;

// The ESP left behind is tested, top first; a fault stops the program with
// its message. An ESP that is not a number passes both tests.
bool StackFits(CInstance* self, double change)
{
    // ESP is read from its panel at the moment of the test, so callers must ask before they move
    // it and pass the change they are about to make: -4 to put a value on, 4 to take one off.
    const Value esp = Field(Con(self, row_esp), row_value);
    const uint32_t kind = RValue_Kind(esp.get());
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL) return true;
    // With ESP at 100 a push tests 96 and a pop tests 104; the ESP held now is not itself tested.
    const Value next(RValue_ToReal(esp.get()) + change);
    const Value os = ObjectTarget(OBJ_V_OPERATING_SYSTEM);
    const Value top = Field(os, row_end_of_stackandheap), bottom = Field(os, row_end_of_bss);
    // Only an ESP above the section's end is an underflow; one equal to it passes, which is the
    // empty stack.
    if (RValue_CompareOperands(next.get(), top.get(), false) == 1) {
        StopWithLog(self, LiveText(str_live_system::Stack_Underflow_Error));
        return false;
    }
    // Likewise an ESP equal to the end of the bss section still passes, and one below it is an
    // overflow.
    if (RValue_CompareOperands(next.get(), bottom.get(), false) == -1) {
        StopWithLog(self, LiveText(str_live_system::Stack_Overflow_Error));
        return false;
    }
    return true;
}

double Esp(CInstance* self) { return FieldNumber(Con(self, row_esp), row_value); }

// The value onto the four cells below ESP, ESP lowered by 4, EBP and ESP refreshed.
void PushValue(CInstance* self, CInstance* other, const Value& value)
{
    // The block starts at ESP - 3 so that its last cell is the free cell ESP points to. With ESP
    // 100 the value fills 97 to 100 and ESP becomes 96, which leaves the value at ESP + 1, where
    // Pop and Ret look for it.
    Value pushed(value), address(Esp(self) - 3), ignored;
    RValue* args[] = {pushed.get(), address.get()};
    qwl_Script_place_block_value_32bits(self, other, ignored.get(), 2, args);
    // EBP keeps its value; it is only highlighted and its panel refreshed along with ESP's.
    const Value ebp = Con(self, row_ebp), esp = Con(self, row_esp);
    Highlight(self, other, ebp);
    Highlight(self, other, esp);
    // ESP moves only after the block is placed, since the address above was worked out from the
    // old ESP.
    SetField(esp, row_value, Value(Esp(self) - 4));
    RefreshRegister(self, other, ebp);
    RefreshRegister(self, other, esp);
}

Value ModRmSource(CInstance* self, CInstance* other, const Value& block)
{
    Value argument(block), result;
    RValue* args[] = {argument.get()};
    qwl_Script_get_modrm_source(self, other, result.get(), 1, args);
    return result;
}

// The bounds test comes before the opcode is looked at. A refused push hands back the number 0,
// while one that goes through leaves the result undefined, as the entry point set it.
void Push(CInstance* self, CInstance* other, const Value& block, RValue* result)
{
    if (!StackFits(self, -4)) {
        RValue_InitReal(result, 0);
        return;
    }
    const Value key = Field(block, row_opcode);
    const Value ram = Con(self, row_ram);
    if (KeyIs(key, str_live_system::FF_6)) {
        const Value source = ModRmSource(self, other, block);
        Highlight(self, other, source);
        Highlight(self, other, ram);
        Pulse(self, other, source, ram);
        // The operand's value is fetched before PushValue lowers ESP, so pushing ESP itself stores
        // the value it had before the push.
        PushValue(self, other, Field(source, row_value));
    } else if (KeyIs(key, str_live_system::t68)) {
        // The operand is the block right after this one. BlockAt is used here with a check of what
        // it gives, so an operand cell without a block pushes 0 instead of ending the instruction.
        const Value cell = BlockAt(Eip(self) + FieldNumber(block, row_occupancy));
        const Value value = IsHolder(cell) ? Field(cell, row_value) : Value(0.0);
        Highlight(self, other, ram);
        PushValue(self, other, value);
    }
}

// One row for each register form of POP, in the order of the opcodes 58 to 5F. Pop takes the first
// row whose key matches, so a new form needs only a row here.
constexpr struct {
    int32_t key;
    const OVCVarRow* reg;
} kPopForms[] = {
    {str_live_system::t58, &row_eax}, {str_live_system::t59, &row_ecx}, {str_live_system::t5A, &row_edx},
    {str_live_system::t5B, &row_ebx}, {str_live_system::t5C, &row_esp}, {str_live_system::t5D, &row_ebp},
    {str_live_system::t5E, &row_esi}, {str_live_system::t5F, &row_edi},
};

// Takes the value first, then raises ESP, then writes the register. That order matters for "5C",
// where the target is ESP itself: from 96 it goes to 100 and then to the popped value, which would
// be lost if ESP were raised last.
void Pop(CInstance* self, CInstance* other, const Value& block, RValue* result)
{
    const Value ram = Con(self, row_ram);
    Highlight(self, other, ram);
    if (!StackFits(self, 4)) {
        RValue_InitReal(result, 0);
        return;
    }
    // ESP names the free cell, so the top value starts one above it: ESP 96 reads the block at 97.
    const Value value = Field(OccupiedBlock(Esp(self) + 1, "POP"), row_value);
    const Value esp = Con(self, row_esp);
    SetField(esp, row_value, Value(Esp(self) + 4));
    RefreshRegister(self, other, esp);
    const Value key = Field(block, row_opcode);
    for (const auto& form : kPopForms) {
        if (!KeyIs(key, form.key)) continue;
        const Value reg = Con(self, *form.reg);
        Pulse(self, other, ram, reg);
        Highlight(self, other, reg);
        SetField(reg, row_value, value);
        RefreshRegister(self, other, reg);
        // The key can match one form only, so the search ends here.
        return;
    }
}

// Pushes the return address through PushValue, then moves EIP. The caller must have tested the
// bounds already, as nothing here does.
void Call(CInstance* self, CInstance* other, const Value& block)
{
    if (!KeyIs(Field(block, row_opcode), str_live_system::E8)) return;
    const Value back(FieldNumber(block, row_ram_position) + 2);
    Highlight(self, other, Con(self, row_ram));
    PushValue(self, other, back);
    const Value eip = Con(self, row_eip);
    Pulse(self, other, Con(self, row_ram), eip);
    const double a = Eip(self);
    // The offset is a signed number counted from the EIP of the CALL block itself: EIP 20 with
    // offset 10 jumps to 30, and with -5 to 15.
    const Value offset = Field(OccupiedBlock(a + 1, "CALL"), row_value);
    SetEip(self, other, a + RValue_ToReal(offset.get()));
}

// The counterpart of Call: it takes the address from ESP + 1, the cell PushValue left it in, and
// must read it before ESP is raised by 4. The caller tests the bounds first.
void Ret(CInstance* self, CInstance* other, const Value& block)
{
    if (!KeyIs(Field(block, row_opcode), str_live_system::C3)) return;
    const Value back = Field(OccupiedBlock(Esp(self) + 1, "RET"), row_value);
    const Value esp = Con(self, row_esp);
    SetField(esp, row_value, Value(Esp(self) + 4));
    RefreshRegister(self, other, esp);
    const Value eip = Con(self, row_eip);
    Pulse(self, other, Con(self, row_ram), eip);
    SetField(eip, row_value, back);
    RefreshRegister(self, other, eip);
}

}  // namespace

RValue* qwl_Script_push(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_push");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    // The bounds test runs inside the guard here, so an error raised while reading ESP or the
    // section limits is logged too.
    Guarded([&] { Push(self, other, block, result); }, [&](const Value& error) { Debug(self, other, error); });
    return result;
}

RValue* qwl_Script_pop(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_pop");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    Guarded([&] { Pop(self, other, block, result); }, [&](const Value& error) { Debug(self, other, error); });
    return result;
}

// The bounds are checked before the opcode, outside the guard.
RValue* qwl_Script_call(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_call");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    // A refused call returns undefined, unlike a refused push, which returns 0.
    if (!StackFits(self, -4)) return result;
    Guarded([&] { Call(self, other, block); }, [&](const Value& error) { Debug(self, other, error); });
    return result;
}

RValue* qwl_Script_ret(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_ret");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    // RET is tested like a pop, with the ESP 4 higher than now.
    if (!StackFits(self, 4)) return result;
    Guarded([&] { Ret(self, other, block); }, [&](const Value& error) { Debug(self, other, error); });
    return result;
}

}  // namespace game
