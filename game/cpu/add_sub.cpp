// ADD and SUB: an immediate with EAX, an immediate with the ModR/M
// destination, or the ModR/M source with its destination; the result always
// goes to the destination ("2B /r" is destination minus source).
#include <string>

#include "game/cpu/alu_model.h"
#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/value/value_operators.h"

namespace game {

namespace {

using namespace cpu;

enum class Form { EaxImmediate, ModRmImmediate, ModRmRegister };

struct ArithmeticForm {
    const char* key;
    Form form;
    const char* failurePrefix;  // null: the form has no failure line
    int32_t failureTail;        // live_system text
};

const ArithmeticForm kAddForms[] = {
    {"05", Form::EaxImmediate, nullptr, 0},
    {"81 /0", Form::ModRmImmediate, "Opcode 81 /0 at position", str_live_system::could_not_find_a_destination},
    {"01", Form::ModRmRegister, "Opcode 01 at position", str_live_system::could_not_find_a_parameter},
};
const ArithmeticForm kSubForms[] = {
    {"2D", Form::EaxImmediate, nullptr, 0},
    {"81 /5", Form::ModRmImmediate, "Opcode 81 /5 at position", str_live_system::could_not_find_a_destination},
    {"2B /r", Form::ModRmRegister, "Opcode 2B /r at position", str_live_system::could_not_find_a_parameter},
};

Value Resolve(CInstance* self, CInstance* other, CompiledScriptRoutine routine, const Value& block)
{
    Value argument(block), result;
    RValue* args[] = {argument.get()};
    routine(self, other, result.get(), 1, args);
    return result;
}

void AppendFailureLine(CInstance* self, CInstance* other, const ArithmeticForm& form, const Value& block)
{
    Value line(form.failurePrefix);
    Value position = Text(self, other, Field(block, row_ram_position));
    Value tail = LiveText(form.failureTail);
    RValue_AddAssign(line.get(), position.get());
    RValue_AddAssign(line.get(), tail.get());
    AppendLog(line);
}

void Store(CInstance* self, CInstance* other, const Value& dest, const Value& result)
{
    SetField(dest, row_value, result);
    Value argument(dest), ignored;
    RValue* args[] = {argument.get()};
    qwl_Script_update_dest_value(self, other, ignored.get(), 1, args);
}

// One form of ADD (operation 2) or SUB (3). A missing operand appends the
// form's failure line and ends the form there: nothing is highlighted or
// computed with the 0 that stands for it. The wire pulse requested before
// the test is the form's own (a 0 names the arithmetic unit's panel).
void RunForm(CInstance* self, CInstance* other, const ArithmeticForm& form, const Value& block, bool subtract)
{
    const double operation = subtract ? ALU_SUBTRACT : ALU_ADD;
    const double occupancy = FieldNumber(block, row_occupancy);
    if (form.form == Form::EaxImmediate) {
        const Value eax = Con(self, row_eax);
        if (subtract) {
            Pulse(self, other, eax, Con(self, row_alu));
            Highlight(self, other, eax);
        } else {
            Highlight(self, other, eax);
            Pulse(self, other, Con(self, row_ecu), eax);
        }
        const Value immediate = BlockAt(Eip(self) + occupancy);
        SetField(eax, row_value, AluCalculate(self, other, eax, immediate, operation));
        RefreshRegister(self, other, eax);
        return;
    }
    if (form.form == Form::ModRmImmediate) {
        const Value dest = Resolve(self, other, qwl_Script_get_modrm_dest, block);
        if (subtract)
            Pulse(self, other, dest, Con(self, row_alu));
        else
            Pulse(self, other, Con(self, row_ecu), dest);
        if (IsZero(dest)) return AppendFailureLine(self, other, form, block);
        Highlight(self, other, dest);
        const Value immediate = BlockAt(Eip(self) + occupancy + 1);
        Store(self, other, dest, AluCalculate(self, other, dest, immediate, operation));
        return;
    }
    const Value source = Resolve(self, other, qwl_Script_get_modrm_source, block);
    const Value dest = Resolve(self, other, qwl_Script_get_modrm_dest, block);
    // ADD pulses before the test, SUB after it.
    if (!subtract) Pulse(self, other, source, dest);
    if (IsZero(dest) || IsZero(source)) return AppendFailureLine(self, other, form, block);
    if (subtract) Pulse(self, other, source, dest);
    Highlight(self, other, dest);
    Highlight(self, other, source);
    Store(self, other, dest, AluCalculate(self, other, dest, source, operation));
}

template <size_t N>
void Arithmetic(CInstance* self, CInstance* other, const Value& block, const ArithmeticForm (&forms)[N], bool subtract)
{
    const Value key = Field(block, row_opcode);
    for (const ArithmeticForm& form : forms)
        if (KeyEquals(key, form.key)) return RunForm(self, other, form, block, subtract);
}

}  // namespace

RValue* qwl_Script_add(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_add");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    Guarded([&] { Arithmetic(self, other, block, kAddForms, false); },
            [&](const Value&) { Debug(self, other, LiveText(str_live_system::error)); });
    return result;
}

RValue* qwl_Script_sub(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_sub");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    Guarded([&] { Arithmetic(self, other, block, kSubForms, true); },
            [&](const Value& error) { Debug(self, other, error); });
    return result;
}

}  // namespace game
