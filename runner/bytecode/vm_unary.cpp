// neg and not, in place on the top item.
#include <cmath>
#include <cstring>

#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_typed.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/integer_arithmetic.h"
#include "runner/core/value/js_conversions.h"

namespace {

// Both handlers pop their one operand as the right one; the left texts are the same, so a message
// reads alike either way.
const VMOperandTexts kNegTexts{"DoNeg :1: ", "DoNeg :1: ", "Malformed variable", "illegal reference use"};
const VMOperandTexts kNotTexts{"DoNot :: ", "DoNot :: "};

double QuietNaN()
{
    // Sign clear and all other bits set: a quiet NaN with one fixed bit pattern, whatever NaN came
    // in.
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double nan;
    std::memcpy(&nan, &bits, sizeof nan);
    return nan;
}

// The top value of the script language's unary forms, checked and converted.
bool ScriptNumber(uint32_t word, uint8_t** sp, const char* unset, double* out)
{
    // Starts undefined because VM_ReadOperand leaves it alone for types it does not read. The item
    // is popped and released whether or not the conversion succeeds, so on false the caller only
    // has to push a replacement.
    RValue value;
    RValue_InitUndefined(&value);
    *sp = VM_ReadOperand(&value, VM_Type1(word), *sp);
    bool ok =
        VM_RequireSet(&value, unset) && VM_ValueToNumber(&value, out, "Unary - could not convert expr to a number");
    RValue_Release(&value);
    return ok;
}

}  // namespace

// Modes 1 and 2 are the script-language forms: both convert to a number and push a real, but only
// mode 1 changes the sign. Other modes negate the typed item in its own kind.
VM_HANDLER(DoNeg)
{
    (void)operand;
    const uint32_t mode = VM_Mode(word);
    if (mode == 1 || mode == 2) {
        double number = 0.0;
        if (!ScriptNumber(
                word, &sp,
                mode == 1 ? "could not find lhs variable in unary-" : "could not find lhs variable in unary - #2",
                &number))
            return VM_PushUndefined(sp);
        // Negating a NaN would flip its sign bit, so the fixed pattern is pushed instead.
        if (mode == 1) number = std::isnan(number) ? QuietNaN() : -number;
        return VM_PushReal(sp, number);
    }
    const uint32_t type = VM_Type1(word);
    if (type == VM_TYPE_BOOL) {
        // A boolean is negated as the 32-bit integer it is held in.
        const int32_t flag = VM_Peek<int32_t>(sp);
        // Four bytes come off and four go back, so a flag of 1 leaves the integer -1.
        return VM_PushItem(sp + 4, Int32_WrapSub(0, flag));
    }
    VMTyped item;
    // A string's reference goes also when its conversion's report throws.
    VMTypedPairGuard guard{&item, &item};
    sp = VM_PopTyped(sp, type, &item, kNegTexts, true, context);
    if (item.kind == VMTypedKind::String) {
        bool failed = false;
        const double number = VM_StringAsReal(item.s, &failed);
        // Released before the report and before item is overwritten, either of which could
        // otherwise lose the reference.
        VM_ReleaseTyped(&item);
        if (failed) {
            VM_Error(context, "DoNeg :: Execution Engine - Cannot operate on string type");
            return sp;
        }
        item = VM_DoubleResult(number);
        // The new operand starts with fromVariable false. Setting it again keeps the result's
        // width right: "5" from a variable goes back as a 16-byte value of -5, from a string item
        // as an 8-byte double.
        item.fromVariable = type == VM_TYPE_VARIABLE;
    }
    switch (item.kind) {
    case VMTypedKind::Double: item.d = -item.d; break;
    case VMTypedKind::Float: item.f = -item.f; break;
    // Plain negation of the smallest integer overflows, which is undefined in C++; hence the
    // helper here and for 64 bits.
    case VMTypedKind::Int32: item.i = Int32_WrapSub(0, item.i); break;
    case VMTypedKind::Int64: item.l = Int64_WrapSub(0, item.l); break;
    // A Failed operand was already popped, and nothing is pushed for it.
    default: return sp;
    }
    return VM_PushTyped(sp, item, item.fromVariable);
}

// Mode 1 is the logical not, pushing a 4-byte flag; mode 2 is the bitwise not, pushing a real.
// Other modes flip a typed boolean logically and the numeric kinds bit by bit.
VM_HANDLER(DoNot)
{
    (void)operand;
    const uint32_t mode = VM_Mode(word);
    if (mode == 1) {
        RValue value;
        RValue_InitUndefined(&value);
        sp = VM_ReadOperand(&value, VM_Type1(word), sp);
        const bool set = VM_RequireSet(&value, "could not find lhs variable in logical not");
        // An unset value is not converted; it counts as false, so 1 is pushed.
        const bool truth = set && JS_ToBoolean(&value);
        RValue_Release(&value);
        // Its 4-byte boolean also where the reference error's report returns:
        // the code after it reads a flag there.
        return VM_PushItem<int32_t>(sp, truth ? 0 : 1);
    }
    if (mode == 2) {
        RValue value;
        RValue_InitUndefined(&value);
        sp = VM_ReadOperand(&value, VM_Type1(word), sp);
        RValue integer;
        RValue_InitUndefined(&integer);
        // Starts as a failure, so an unset operand also ends in the undefined push below.
        // Error_Show is left out when the conversion stopped for another reason, such as a pending
        // exception.
        int32_t status = JS_NO_CONVERSION;
        if (VM_RequireSet(&value, "could not find lhs variable in binary not")) {
            status = JS_ToInt32(&integer, &value);
            if (status == JS_NO_CONVERSION) Error_Show("Unary ~ could not convert expr to a number");
        }
        RValue_Release(&value);
        if (status != JS_DONE) return VM_PushUndefined(sp);
        const int32_t bits = Real_TruncateToInt32(integer.real);
        // For 5 the bits become -6, pushed as -6.0.
        return VM_PushReal(sp, static_cast<double>(~bits));
    }
    const uint32_t type = VM_Type1(word);
    if (type == VM_TYPE_BOOL) {
        const int32_t flag = VM_Peek<int32_t>(sp);
        return VM_PushItem<int32_t>(sp + 4, flag == 0 ? 1 : 0);
    }
    VMTyped item;
    sp = VM_PopTyped(sp, type, &item, kNotTexts, true, context);
    switch (item.kind) {
    // Doubles pass through a 64-bit integer and floats through a 32-bit one before the bits are
    // flipped: 5.0 gives -6.0.
    case VMTypedKind::Double: item.d = static_cast<double>(~Real_TruncateToInt64(item.d)); break;
    case VMTypedKind::Float: item.f = static_cast<float>(~Real_TruncateToInt32(item.f)); break;
    case VMTypedKind::Int32: item.i = ~item.i; break;
    case VMTypedKind::Int64: item.l = ~item.l; break;
    case VMTypedKind::String:
        // No guard protects this operand, so its reference must go before the report, which may
        // throw.
        VM_ReleaseTyped(&item);
        VM_Error(context, "DoNot :: Execution Engine - Cannot operate on string type");
        return sp;
    default: return sp;
    }
    return VM_PushTyped(sp, item, item.fromVariable);
}
