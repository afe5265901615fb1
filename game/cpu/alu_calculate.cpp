// The arithmetic and logic unit: loads its two wings, computes through the
// flag model and writes ZF, OF, CF and SF into the EFLAGS map.
#include "game/cpu/alu_model.h"
#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_operators.h"

namespace game {

namespace {

using namespace cpu;

// Marks an operand that cannot be computed with. It differs from a plain 0, which merely leaves a
// wing unloaded.
constexpr double kNoOperand = -4;

// The map is changed through its handle, so it need not be stored back into the EFLAGS panel.
void WriteFlag(CInstance* self, CInstance* other, Value& map, int32_t name, bool flag)
{
    Value key = LiveText(name), value(flag), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_ds_map_set, map, key, value);
}

// All four flags are written each time, so none survives from an earlier operation.
void WriteFlags(CInstance* self, CInstance* other, const AluFlags& flags)
{
    const Value alu = Con(self, row_alu), eflags = Con(self, row_eflags);
    Highlight(self, other, eflags);
    Pulse(self, other, alu, eflags);
    Value map = Field(eflags, row_data);
    WriteFlag(self, other, map, str_live_system::ZF, flags.zf);
    WriteFlag(self, other, map, str_live_system::OF, flags.of);
    WriteFlag(self, other, map, str_live_system::CF, flags.cf);
    WriteFlag(self, other, map, str_live_system::SF, flags.sf);
}

}  // namespace

// The operands pass through the unit's wings: they are stored there first and their `value` fields
// are read back for the computation. The result is returned unreduced; 5 - 3 yields 4294967298,
// while the flags come from 2.
RValue* qwl_Script_alu_calculate(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_alu_calculate");
    RValue_InitUndefined(result);
    const Value a = Argument(argc, args, 0), b = Argument(argc, args, 1);
    const Value operation = Argument(argc, args, 2), update = Argument(argc, args, 3);
    const uint32_t updateKind = RValue_Kind(update.get());
    // An undefined or unset fourth argument means that the flags are updated; only a value that
    // converts to false suppresses it.
    const bool updateFlags = updateKind == VALUE_UNDEFINED || updateKind == VALUE_UNSET || RValue_ToBool(update.get());

    const Value alu = Con(self, row_alu);
    Pulse(self, other, Con(self, row_ecu), alu);
    Highlight(self, other, alu);
    // A numeric 0 stands for an operand that was not found and must not replace the block a wing
    // holds.
    if (!IsZero(a)) SetField(alu, row_a_wing, a);
    if (!IsZero(b)) SetField(alu, row_b_wing, b);

    const double code = RValue_ToReal(operation.get());
    AluOutcome outcome;  // an operation outside the table: no value, flags clear
    const bool twoOperands = IsNumber(operation, ALU_ADD) || IsNumber(operation, ALU_SUBTRACT);
    const bool oneOperand = IsNumber(operation, ALU_INCREMENT) || IsNumber(operation, ALU_DECREMENT);
    if (twoOperands || oneOperand) {
        // The second operand is tested only for addition and subtraction, as increment and
        // decrement do not use it. On this path the machine stops, the result is 0 and EFLAGS
        // stays as it was.
        if (IsNumber(a, kNoOperand) || (twoOperands && IsNumber(b, kNoOperand))) {
            StopWithLog(self, LiveText(str_live_system::ALU_Error));
            RValue_InitReal(result, 0);
            return result;
        }
        const double first = FieldNumber(Field(alu, row_a_wing), row_value);
        const double second = twoOperands ? FieldNumber(Field(alu, row_b_wing), row_value) : 0;
        outcome = Alu_Compute(code, first, second);
        if (IsNumber(operation, ALU_SUBTRACT)) {
            Value line = LiveText(str_live_system::Subtraction_result);
            Value number = Text(self, other, Value(outcome.result));
            RValue_AddAssign(line.get(), number.get());
            Debug(self, other, line);
        }
    }
    // An unknown operation code also gets here, with a default outcome: it clears the four flags
    // and leaves the result undefined.
    if (updateFlags) WriteFlags(self, other, outcome.flags);
    if (outcome.known) RValue_InitReal(result, outcome.result);
    return result;
}

}  // namespace game
