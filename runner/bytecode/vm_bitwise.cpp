// and, or, xor, shl and shr: integers of the operands' width, a double
// involved truncated to 64 bits and the result converted back; the script
// language's forms work on 32-bit integers and push reals.
#include <initializer_list>

#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_typed.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/js_conversions.h"

namespace {

// And, Or and Xor form the group TypedBitwise calls logical, the only ones that accept booleans.
enum class Bit { And, Or, Xor, Shl, Shr };

// One table serves both forms of an operator: TypedBitwise uses the first three members, Script
// the last four.
struct BitTexts {
    VMOperandTexts operands;
    const char* execution;
    const char* string;
    const char* unsetLeft;
    const char* unsetRight;
    const char* numberLeft;
    const char* numberRight;
};

const BitTexts kAnd{{"DoAnd :1: ", "DoAnd :2: "},
                    "DoAnd :: Execution Error",
                    "DoAnd :: Execution Engine - Cannot operate on string type",
                    "could not find variable before '&'",
                    "could not find variable after '&'",
                    "DoAnd - could not convert lhs expr to a number",
                    "DoAnd - could not convert rhs expr to a number"};
const BitTexts kOr{{"DoOr :1: ", "DoOr :2: "},
                   "DoOr :: Execution Error",
                   "DoOr :: Execution Engine - Cannot operate on string type",
                   "could not find variable before '|'",
                   "could not find variable after '|'",
                   "DoOr - could not convert lhs expr to a number",
                   "DoOr - could not convert rhs expr to a number"};
const BitTexts kXor{{"DoXor :1: ", "DoXor :2: "},
                    "DoXor :: Execution Error",
                    "DoXor :: Execution Engine - Cannot operate on string type",
                    "could not find variable before '^'",
                    "could not find variable after '^'",
                    "DoXor - could not convert lhs expr to a number",
                    "DoXor - could not convert rhs expr to a number"};
const BitTexts kShl{{"DoShl :: ", "DoShl :2: "},
                    "DoShl :: Execution Error",
                    "DoShl :: Execution Engine - Cannot operate on string type",
                    "could not find variable before '<<'",
                    "could not find variable after '<<'",
                    "DoShl - could not convert lhs expr to a number",
                    "DoShl - could not convert rhs expr to a number"};
const BitTexts kShr{{"DoShr :1: ", "DoShr :2: "},
                    "DoShr :: Execution Error",
                    "DoShr :: Execution Engine - Cannot operate on string type",
                    "could not find variable before '>>'",
                    "could not find variable after '>>'",
                    "DoShr - could not convert lhs expr to a number",
                    "DoShr - could not convert rhs expr to a number"};

// Bool is not included. TypedBitwise handles or relabels the booleans it accepts before asking,
// and the rest become execution errors.
bool IsBitNumber(const VMTyped& v)
{
    return v.kind == VMTypedKind::Double || v.kind == VMTypedKind::Int32 || v.kind == VMTypedKind::Int64;
}

int64_t AsInteger(const VMTyped& v)
{
    return v.kind == VMTypedKind::Double ? Real_TruncateToInt64(v.d) : VM_AsInt64(v);
}

// The shift count of the right operand: an int32 as it is, a double
// truncated, the low byte of an int64.
int64_t ShiftCount(const VMTyped& r)
{
    // Example: an int64 count of 257 becomes 1. Apply keeps only the low six bits of a 64-bit
    // shift's count, so dropping the higher bytes does not change the outcome.
    if (r.kind == VMTypedKind::Int64) return r.l & 0xff;
    return AsInteger(r);
}

// Works on 64-bit carriers. With `wide` false the shifts use the low 32 bits of `a` and
// sign-extend the result, so the caller can narrow it without loss.
int64_t Apply(Bit op, int64_t a, int64_t b, bool wide, bool unsignedShift)
{
    // Counts are taken modulo the width, as the processor's shifts take them.
    const int64_t count = b & (wide ? 63 : 31);
    switch (op) {
    case Bit::And: return a & b;
    case Bit::Or: return a | b;
    case Bit::Xor: return a ^ b;
    case Bit::Shl:
        // Shifted as unsigned, so that bits leaving the top are simply dropped. In the 32-bit form
        // below, 1 shifted by 31 gives -2147483648.
        if (wide) return static_cast<int64_t>(static_cast<uint64_t>(a) << count);
        return static_cast<int32_t>(static_cast<uint32_t>(a) << count);
    case Bit::Shr:
        if (wide) return unsignedShift ? (a >> count) & INT64_MAX : a >> count;
        return unsignedShift ? (static_cast<int32_t>(a) >> count) & INT32_MAX : static_cast<int32_t>(a) >> count;
    }
    return 0;
}

uint8_t* TypedBitwise(Bit op, const BitTexts& texts, uint32_t word, uint8_t* sp, VMContext* context)
{
    VMTyped r;
    VMTyped l;
    VMTypedPairGuard guard{&l, &r};
    // The right operand is on top of the stack, so it has to be popped first.
    sp = VM_PopTyped(sp, VM_Type1(word), &r, texts.operands, true, context);
    sp = VM_PopTyped(sp, VM_Type2(word), &l, texts.operands, false, context);
    // Taken before the loop below, which may replace a string operand and this flag with it.
    const bool asValue = l.fromVariable || r.fromVariable;
    bool ok = l.kind != VMTypedKind::Failed && r.kind != VMTypedKind::Failed;
    // The right side goes first. Once it fails, ok is false and the left is skipped, so only one
    // string error is reported.
    for (VMTyped* side : {&r, &l}) {
        if (!ok || side->kind != VMTypedKind::String) continue;
        bool failed = false;
        const double number = VM_StringAsReal(side->s, &failed);
        VM_ReleaseTyped(side);
        *side = VM_DoubleResult(number);
        if (failed) {
            VM_Error(context, "%s", texts.string);
            ok = false;
        }
    }
    VMTyped result;
    const bool logical = op == Bit::And || op == Bit::Or || op == Bit::Xor;
    // Two booleans stay boolean: true xor true is 1 ^ 1 = 0, pushed as false. Shifts of booleans
    // are not taken here and end in the execution error.
    if (ok && logical && l.kind == VMTypedKind::Bool && r.kind == VMTypedKind::Bool) {
        result = VM_BoolResult(Apply(op, l.i != 0, r.i != 0, false, false) != 0);
    } else if (ok) {
        // A boolean beside a double counts as a 32-bit integer.
        if (logical && l.kind == VMTypedKind::Bool && r.kind == VMTypedKind::Double) l.kind = VMTypedKind::Int32;
        // Changing the kind is enough, since a boolean already keeps its value in i, where an
        // int32 has it.
        if (logical && r.kind == VMTypedKind::Bool && l.kind == VMTypedKind::Double) r.kind = VMTypedKind::Int32;
        // A boolean beside an int32 or int64 was not relabelled above, so it is refused here.
        if (!IsBitNumber(l) || !IsBitNumber(r)) {
            VM_Error(context, "%s", texts.execution);
            ok = false;
        } else {
            const bool anyDouble = l.kind == VMTypedKind::Double || r.kind == VMTypedKind::Double;
            // A double always means 64-bit work, even beside an int32. Example: 6.9 & 3 truncates
            // to 6 & 3 = 2 and is pushed as 2.0.
            const bool wide = anyDouble || l.kind == VMTypedKind::Int64 || r.kind == VMTypedKind::Int64;
            // This bit of the instruction word picks the unsigned right shift; Apply reads it only
            // for Shr.
            const bool unsignedShift = (word & 0x8000u) != 0;
            const int64_t b = (op == Bit::Shl || op == Bit::Shr) ? ShiftCount(r) : AsInteger(r);
            const int64_t value = Apply(op, AsInteger(l), b, wide, unsignedShift);
            if (anyDouble)
                result = VM_DoubleResult(static_cast<double>(value));
            else if (wide)
                result = VM_Int64Result(value);
            else
                result = VM_Int32Result(static_cast<int32_t>(value));
        }
    }
    VM_ReleaseTyped(&l);
    VM_ReleaseTyped(&r);
    // After an error both operands are gone and no result takes their place.
    return ok ? VM_PushTyped(sp, result, asValue) : sp;
}

// Converts by the script language's rules, signed or unsigned as asked. The output is 64 bits wide
// so that an unsigned result up to 4294967295 fits.
bool ToInt32(const RValue* value, bool asUnsigned, int64_t* out, const char* failure)
{
    RValue number;
    RValue_InitUndefined(&number);
    const int32_t status = asUnsigned ? JS_ToUint32(&number, value) : JS_ToInt32(&number, value);
    // A pending exception is passed on without a message; only other failures are shown.
    if (status == JS_EXCEPTION_PENDING) return false;
    if (status != JS_DONE) {
        Error_Show("%s", failure);
        return false;
    }
    *out = Real_TruncateToInt64(RValue_Kind(&number) == VALUE_INT64 ? static_cast<double>(number.v64) : number.real);
    RValue_Release(&number);
    return true;
}

// Pushes one value in every case: a real, or undefined when an operand is unset or cannot be
// converted.
uint8_t* Script(Bit op, const BitTexts& texts, uint32_t word, uint8_t* sp)
{
    VMValuePair pair;
    sp = VM_PopValuePair(word, sp, &pair);
    if (!VM_RequireSet(&pair.left, texts.unsetLeft) || !VM_RequireSet(&pair.right, texts.unsetRight))
        return VM_PushUndefined(sp);
    // The left is read as unsigned only for the unsigned right shift; the right is read as
    // unsigned for both right shifts.
    const bool logicalShr = op == Bit::Shr && (word & 0x8000u) != 0;
    const bool rightUnsigned = op == Bit::Shr;
    int64_t a = 0;
    int64_t b = 0;
    if (!ToInt32(&pair.left, logicalShr, &a, texts.numberLeft) ||
        !ToInt32(&pair.right, rightUnsigned, &b, texts.numberRight))
        return VM_PushUndefined(sp);
    // The low five bits are the same for a signed or unsigned reading, so a count of -1 shifts by
    // 31 either way.
    const uint32_t count = static_cast<uint32_t>(b) & 31;
    double result = 0.0;
    switch (op) {
    // The cast back to 32 bits makes the result signed, so values with the top bit set come out
    // negative.
    case Bit::And: result = static_cast<int32_t>(a & b); break;
    case Bit::Or: result = static_cast<int32_t>(a | b); break;
    case Bit::Xor: result = static_cast<int32_t>(a ^ b); break;
    case Bit::Shl: result = static_cast<int32_t>(static_cast<uint32_t>(a) << count); break;
    case Bit::Shr:
        // An unsigned shift of -1 by 0 gives 4294967295, which a double holds exactly; the signed
        // shift of -8 by 1 gives -4.
        result = logicalShr ? static_cast<double>(static_cast<uint32_t>(a) >> count)
                            : static_cast<double>(static_cast<int32_t>(a) >> count);
        break;
    }
    return VM_PushReal(sp, result);
}

uint8_t* Bitwise(Bit op, const BitTexts& texts, uint32_t word, uint8_t* sp, VMContext* context)
{
    // Every mode but 0 is the script form, whereas sub, mul, div and mod take only mode 1 as such.
    return VM_Mode(word) == 0 ? TypedBitwise(op, texts, word, sp, context) : Script(op, texts, word, sp);
}

}  // namespace

VM_HANDLER(DoAnd)
{
    (void)operand;
    return Bitwise(Bit::And, kAnd, word, sp, context);
}

VM_HANDLER(DoOr)
{
    (void)operand;
    return Bitwise(Bit::Or, kOr, word, sp, context);
}

VM_HANDLER(DoXor)
{
    (void)operand;
    return Bitwise(Bit::Xor, kXor, word, sp, context);
}

VM_HANDLER(DoShl)
{
    (void)operand;
    return Bitwise(Bit::Shl, kShl, word, sp, context);
}

// Serves both the signed and the unsigned right shift; the 0x8000 bit of the word tells them apart
// in either form.
VM_HANDLER(DoShr)
{
    (void)operand;
    return Bitwise(Bit::Shr, kShr, word, sp, context);
}
