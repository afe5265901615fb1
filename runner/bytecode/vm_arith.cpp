// add, sub, mul, div, rem and mod: the typed forms over the raw stack items
// and the script language's forms over whole values.
#include <cmath>
#include <cstring>

#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_fast_ops.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_typed.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/integer_arithmetic.h"
#include "runner/core/value/js_conversions.h"

namespace {

// The longest text a repetition may make (string lengths are 31 bits).
constexpr size_t kLongestText = 0x7ffffffe;

// Picks the branch in NumericPair and in Numeric. Add has no arithmetic in NumericPair because
// TypedArith sends it to AddPair, and Rem has none in Numeric because DoRem uses only the typed
// form.
enum class Op { Add, Sub, Mul, Div, Rem, Mod };

// The messages of one operator's typed form. A null entry marks a case the operator does not
// reach: add and mul deal with strings themselves and never call StringToDouble, and only div, rem
// and mod report a zero divisor.
struct OpTexts {
    VMOperandTexts operands;
    const char* execution;
    const char* stringLeft;   // a left (or any) string that is no number
    const char* stringRight;  // a right string that is no number
    const char* divideByZero;
};

const OpTexts kAdd{{"DoAdd :1: ", "DoAdd :2: "}, "DoAdd :: Execution Error", nullptr, nullptr, nullptr};
const OpTexts kSub{{"DoSub :1: ", "DoSub :2: "},
                   "DoSub:: Execution Error",
                   "DoSub :: Execution Engine - Cannot operate on string type",
                   "DoSub :: Execution Engine - Cannot operate on string type",
                   nullptr};
const OpTexts kMul{{"", "", "Variable is malformed"}, "DoMul :: Execution Error", nullptr, nullptr, nullptr};
const OpTexts kDiv{{"DoDiv :1: ", "DoDiv :2: "},
                   "DoDiv :: Execution Error",
                   "DoDiv :: Execution Engine - Cannot operate on string type",
                   "DoDiv :1: Execution Engine - Cannot operate on string type",
                   "DoDiv :: Divide by zero"};
const OpTexts kRem{{"DoRem :1: ", "DoRem :2: "},
                   "DoRem :: Execution Error",
                   "DoRem :: Execution Engine - Cannot operate on string type",
                   "DoRem :1: Execution Engine - Cannot operate on string type",
                   "DoRem :: Divide by zero"};
const OpTexts kMod{{"DoMod :1: ", "DoMod :2: "},
                   "DoMod :: Execution Error",
                   "DoMod :: Execution Engine - Cannot operate on string type",
                   "DoMod :: Execution Engine - Cannot operate on string type",
                   "DoMod :: Divide by zero"};

// Bool is left out, so a boolean operand ends in the operator's execution error rather than
// counting as 0 or 1.
bool IsArithNumber(const VMTyped& v)
{
    return v.kind == VMTypedKind::Double || v.kind == VMTypedKind::Int32 || v.kind == VMTypedKind::Int64;
}
// An int64 beyond 2^53 may be rounded here, so an int64 paired with a double is only as exact as a
// double.
double AsDouble(const VMTyped& v) { return v.kind == VMTypedKind::Double ? v.d : static_cast<double>(VM_AsInt64(v)); }

// A string operand as a double; a text that is no number is reported and
// then is the handler's fatal string error (false).
bool StringToDouble(VMTyped* operand, const char* fatal, VMContext* context)
{
    bool failed = false;
    // The number is read before the release, because the text belongs to the operand. The operand
    // then becomes a double even when the text was bad, so the caller's later release no longer
    // sees the string.
    const double number = VM_StringAsReal(operand->s, &failed);
    VM_ReleaseTyped(operand);
    *operand = VM_DoubleResult(number);
    if (!failed) return true;
    VM_Error(context, "%s", fatal);
    return false;
}

// Two strings are joined, a number with a string on its right is added numerically in the left's
// kind, and two numbers are added. Other pairs, including a string on the left of a number, only
// clear *ok; TypedArith reports the error.
VMTyped AddPair(const VMTyped& l, const VMTyped& r, bool* ok)
{
    if (l.kind == VMTypedKind::String && r.kind == VMTypedKind::String) {
        const char* a = VM_StringText(l.s);
        const char* b = VM_StringText(r.s);
        return VM_StringResult(RefString_Join(a, std::strlen(a), b, std::strlen(b)));
    }
    if (r.kind == VMTypedKind::String && IsArithNumber(l)) {
        const char* text = VM_StringText(r.s);
        bool failed = false;
        switch (l.kind) {
        case VMTypedKind::Double:
            // The text's number loses its fraction before the addition, while the left keeps its
            // own: 1.5 + "2.7" adds 2 and gives 3.5.
            return VM_DoubleResult(l.d + Real_TruncateToInt32(String_ToRealChecked(text, true, &failed)));
        case VMTypedKind::Int32:
            return VM_Int32Result(Int32_WrapAdd(l.i, static_cast<int32_t>(String_ToInt64(text, true, &failed))));
        default: return VM_Int64Result(Int64_WrapAdd(l.l, String_ToInt64(text, true, &failed)));
        }
    }
    // A string on the left of a number arrives here too, as the branch above takes strings only on
    // the right.
    if (!IsArithNumber(l) || !IsArithNumber(r)) {
        *ok = false;
        return VMTyped();
    }
    // The result's kind follows the operands: a double on either side gives a double, two int32s
    // stay int32, and an int32 beside an int64 is widened to int64.
    if (l.kind == VMTypedKind::Double || r.kind == VMTypedKind::Double)
        return VM_DoubleResult(AsDouble(l) + AsDouble(r));
    if (l.kind == VMTypedKind::Int32 && r.kind == VMTypedKind::Int32) return VM_Int32Result(Int32_WrapAdd(l.i, r.i));
    return VM_Int64Result(Int64_WrapAdd(VM_AsInt64(l), VM_AsInt64(r)));
}

// Builds the text of `count` copies for mul, or an empty one for a count of zero or less. The
// caller must already have checked that length times count stays within kLongestText, as nothing
// here does.
RefString* Repeat(const RefString* text, int32_t count)
{
    if (count <= 0) return VM_NewString("");
    const char* piece = VM_StringText(text);
    const size_t length = std::strlen(piece);
    // A text longer than a string can hold is refused by the caller.
    char* repeated = new char[length * static_cast<size_t>(count) + 1];
    // Copy i lands at length * i: "abc" four times fills offsets 0, 3, 6 and 9, and the terminator
    // goes at 12 in a 13-byte block.
    for (int32_t i = 0; i < count; ++i) std::memcpy(repeated + length * static_cast<size_t>(i), piece, length);
    repeated[length * static_cast<size_t>(count)] = '\0';
    RefString* record = VM_NewString(repeated);
    delete[] repeated;
    return record;
}

// The numeric pairs of every handler but add: ints, int64 and doubles.
VMTyped NumericPair(Op op, const VMTyped& l, const VMTyped& r, const OpTexts& texts, VMContext* context)
{
    // Both operands must have passed IsArithNumber. These two flags settle the result's kind in
    // the branches below: double if either is one, int32 if both are, int64 otherwise.
    const bool anyDouble = l.kind == VMTypedKind::Double || r.kind == VMTypedKind::Double;
    const bool bothInt32 = l.kind == VMTypedKind::Int32 && r.kind == VMTypedKind::Int32;
    switch (op) {
    case Op::Sub:
        if (anyDouble) return VM_DoubleResult(AsDouble(l) - AsDouble(r));
        if (bothInt32) return VM_Int32Result(Int32_WrapSub(l.i, r.i));
        return VM_Int64Result(Int64_WrapSub(VM_AsInt64(l), VM_AsInt64(r)));
    case Op::Mul:
        if (anyDouble) return VM_DoubleResult(AsDouble(l) * AsDouble(r));
        if (bothInt32) return VM_Int32Result(Int32_WrapMul(l.i, r.i));
        return VM_Int64Result(Int64_WrapMul(VM_AsInt64(l), VM_AsInt64(r)));
    case Op::Div:
        // A double division is not tested for zero: by the floating-point rules 1.0 / 0 gives
        // infinity and 0.0 / 0 gives NaN. Only the integer forms below report it.
        if (l.kind == VMTypedKind::Double || r.kind == VMTypedKind::Double)
            return VM_DoubleResult(AsDouble(l) / AsDouble(r));
        // Must come before the integer quotient, since dividing an integer by zero is undefined in
        // C++. A zero of the result's kind is returned after the report.
        if (VM_AsInt64(r) == 0) {
            VM_Error(context, "%s", texts.divideByZero);
            return bothInt32 ? VM_Int32Result(0) : VM_Int64Result(0);
        }
        if (bothInt32) return VM_Int32Result(Int32_Quotient(l.i, r.i));
        return VM_Int64Result(Int64_Quotient(VM_AsInt64(l), VM_AsInt64(r)));
    case Op::Rem: {
        // Integer division: doubles are truncated, to 32 bits beside an int32
        // and to 64 bits otherwise; a double involved makes the result one.
        const bool narrow = (l.kind == VMTypedKind::Int32 || r.kind == VMTypedKind::Int32) &&
                            l.kind != VMTypedKind::Int64 && r.kind != VMTypedKind::Int64;
        // Example: 7.9 rem an int32 2 is narrow, so 7.9 becomes 7, the quotient is 3, and the
        // double on the left makes the result 3.0.
        auto truncated = [narrow](const VMTyped& v) -> int64_t {
            if (v.kind != VMTypedKind::Double) return VM_AsInt64(v);
            return narrow ? Real_TruncateToInt32(v.d) : Real_TruncateToInt64(v.d);
        };
        const int64_t a = truncated(l);
        const int64_t b = truncated(r);
        // Tested after truncation, so a divisor of 0.5 counts as zero and is reported.
        if (b == 0) {
            VM_Error(context, "%s", texts.divideByZero);
            return anyDouble ? VM_DoubleResult(0.0) : bothInt32 ? VM_Int32Result(0) : VM_Int64Result(0);
        }
        // In the narrow case both values already fit 32 bits, being an int32 or a double truncated
        // to one, so the casts lose nothing.
        const int64_t q =
            narrow ? Int32_Quotient(static_cast<int32_t>(a), static_cast<int32_t>(b)) : Int64_Quotient(a, b);
        if (anyDouble) return VM_DoubleResult(static_cast<double>(q));
        if (bothInt32) return VM_Int32Result(static_cast<int32_t>(q));
        return VM_Int64Result(q);
    }
    case Op::Mod:
        if (anyDouble) {
            const double divisor = AsDouble(r);
            // A divisor smaller in size than 1e-10 counts as zero, unlike in ScriptMod, where only
            // an exact zero does.
            if (std::fabs(divisor) < 1e-10) {
                VM_Error(context, "%s", texts.divideByZero);
                return VM_DoubleResult(0.0);
            }
            // fmod takes the sign of the left operand: -7.5 mod 2 gives -1.5.
            return VM_DoubleResult(std::fmod(AsDouble(l), divisor));
        }
        if (VM_AsInt64(r) == 0) {
            VM_Error(context, "%s", texts.divideByZero);
            return bothInt32 ? VM_Int32Result(0) : VM_Int64Result(0);
        }
        if (bothInt32) return VM_Int32Result(Int32_Remainder(l.i, r.i));
        return VM_Int64Result(Int64_Remainder(VM_AsInt64(l), VM_AsInt64(r)));
    case Op::Add: break;
    }
    return VMTyped();
}

// The loop's common case, done in place without decoding the operands (the
// loop runs it itself for prepared instructions; here for the others).
inline bool FastPair(Op op, uint32_t word, uint8_t** sp)
{
    // On true, VM_FastPair has already moved *sp to the result and the handler returns it. rem and
    // mod have no fast form, so they get false.
    switch (op) {
    case Op::Add: return VM_FastPair(VMPairOp::Add, word, sp);
    case Op::Sub: return VM_FastPair(VMPairOp::Sub, word, sp);
    case Op::Mul: return VM_FastPair(VMPairOp::Mul, word, sp);
    case Op::Div: return VM_FastPair(VMPairOp::Div, word, sp);
    default: return false;
    }
}

// add's two commonest pairs with a whole value, done in place: two text
// values joined, and a number value plus a double; false leaves the stack
// untouched for the typed form, which gives the same results.
bool FastValueAdd(uint32_t word, uint8_t** sp)
{
    // The low four bits give the type of the right operand, which lies on top of the stack, and
    // the next four the type of the left, in the order TypedArith pops them.
    const uint32_t types = VM_TypeByte(word);
    if (types == (VM_TYPE_VARIABLE << 4 | VM_TYPE_VARIABLE)) return VM_JoinTextValues(sp);
    if (types == (VM_TYPE_VARIABLE << 4 | VM_TYPE_DOUBLE)) {
        // The double on top takes 8 bytes, so the left value starts at *sp + 8. The sum is put in
        // that same place, which drops the double.
        const RValue left = VM_ValueAt(*sp + 8);
        // Nothing has been written yet, so a left that is not a real can still go to the typed
        // form.
        if (RValue_Kind(&left) != VALUE_REAL) return false;
        RValue sum;
        RValue_InitReal(&sum, left.real + VM_Peek<double>(*sp));
        sum.flags = 0;
        *sp = VM_PutValue(*sp + 8, sum);
        return true;
    }
    return false;
}

}  // namespace

// Replaces the two values on top of the stack with their joined text. On false nothing has been
// changed, so the caller can go on to the general form with the same sp.
bool VM_JoinTextValues(uint8_t** sp)
{
    // Whole values are 16 bytes apart, with the right operand on top and the left one above it in
    // memory.
    RValue right = VM_ValueAt(*sp);
    RValue left = VM_ValueAt(*sp + 16);
    if (RValue_Kind(&left) != VALUE_STRING || RValue_Kind(&right) != VALUE_STRING || left.str == nullptr ||
        right.str == nullptr)
        return false;
    RValue joined;
    // The join has to read both texts before the releases below, which may free them.
    VM_JoinTexts(&joined, left.str, right.str);
    RValue_Release(&left);
    RValue_Release(&right);
    *sp = VM_PutValue(*sp + 16, joined);
    return true;
}

// out is overwritten without being released, so it must not hold a reference when passed in.
void VM_JoinTexts(RValue* out, const RefString* left, const RefString* right)
{
    // Lengths by strlen: a text with a NUL inside joins up to it, as ever.
    const char* a = VM_StringText(left);
    const char* b = VM_StringText(right);
    out->str = RefString_Join(a, std::strlen(a), b, std::strlen(b));
    out->flags = 0;
    out->kind = VALUE_STRING;
}

namespace {

// The general form: callers have tried FastPair first, so that the common
// case pays for none of the decoding's frame.
[[gnu::noinline]] uint8_t* TypedArith(Op op, const OpTexts& texts, uint32_t word, uint8_t* sp, VMContext* context)
{
    VMTyped r;
    VMTyped l;
    VMTypedPairGuard guard{&l, &r};
    // The right operand is on top, so it is popped first, and its type is the word's first.
    // Swapping the two calls would read the stack with the wrong types.
    sp = VM_PopTyped(sp, VM_Type1(word), &r, texts.operands, true, context);
    sp = VM_PopTyped(sp, VM_Type2(word), &l, texts.operands, false, context);
    // Taken now because StringToDouble replaces a whole operand, this flag included.
    const bool asValue = l.fromVariable || r.fromVariable;
    // The operands are already off the stack, and nothing is pushed in their place.
    if (l.kind == VMTypedKind::Failed || r.kind == VMTypedKind::Failed) {
        VM_ReleaseTyped(&l);
        VM_ReleaseTyped(&r);
        return sp;
    }
    VMTyped result;
    bool ok = true;
    if (op == Op::Add) {
        result = AddPair(l, r, &ok);
    } else if (op == Op::Mul && r.kind == VMTypedKind::String &&
               (l.kind == VMTypedKind::Double || l.kind == VMTypedKind::Int32)) {
        // The count is on the left and the text on the right: 3 * "ab" gives "ababab", and 2.9
        // counts as 2. An int64 on the left does not come here and ends in the execution error.
        const int32_t count = l.kind == VMTypedKind::Double ? Real_TruncateToInt32(l.d) : l.i;
        // Dividing the limit avoids a product that could overflow. For a count of 1,000,000,000
        // the quotient is 2, so a text of 3 characters is refused. The count <= 0 test goes first,
        // as it keeps zero out of the division.
        ok = count <= 0 || std::strlen(VM_StringText(r.s)) <= kLongestText / static_cast<size_t>(count);
        if (ok) result = VM_StringResult(Repeat(r.s, count));
    } else if (op == Op::Mul) {
        // Any string still here fails this test: mul does not turn text into a number.
        ok = IsArithNumber(l) && IsArithNumber(r);
        if (ok) result = NumericPair(op, l, r, texts, context);
    } else {
        // The right string is converted first, and a failure there skips the left, so one
        // instruction reports one bad string at most.
        if (r.kind == VMTypedKind::String && !StringToDouble(&r, texts.stringRight, context)) ok = false;
        if (ok && l.kind == VMTypedKind::String && !StringToDouble(&l, texts.stringLeft, context)) ok = false;
        if (ok && (!IsArithNumber(l) || !IsArithNumber(r))) {
            VM_Error(context, "%s", texts.execution);
            ok = false;
        }
        // NumericPair returns a value even after reporting a zero divisor. ok stays true then, and
        // that value is pushed.
        if (ok) result = NumericPair(op, l, r, texts, context);
        VM_ReleaseTyped(&l);
        VM_ReleaseTyped(&r);
        // Returns here because this branch has reported its own errors; going on to the shared
        // check below would report them twice.
        return ok ? VM_PushTyped(sp, result, asValue) : sp;
    }
    VM_ReleaseTyped(&l);
    VM_ReleaseTyped(&r);
    // Only add and mul get this far. They clear ok without reporting, so the message is given
    // here, and no result is pushed.
    if (!ok) {
        VM_Error(context, "%s", texts.execution);
        return sp;
    }
    return VM_PushTyped(sp, result, asValue);
}

// The script language's mod: NaN for a NaN, an infinite left or a zero right;
// the left for an infinite right or a zero left.
double ScriptMod(double left, double right)
{
    if (std::isnan(left) || std::isnan(right) || std::isinf(left) || right == 0.0) {
        // A fixed NaN pattern, with all exponent bits set and a nonzero fraction, so that each of
        // these cases returns the same bits. memcpy moves them into the double without breaking
        // the aliasing rules.
        const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
        double nan;
        std::memcpy(&nan, &bits, sizeof nan);
        return nan;
    }
    // Returning left itself keeps its sign, negative zero included. 5 mod infinity gives 5.
    if (std::isinf(right) || left == 0.0) return left;
    return std::fmod(left, right);
}

// The script form's messages, by side: an operand that is not set, and one that cannot be made a
// number.
struct ValueTexts {
    const char* leftUnset;
    const char* rightUnset;
    const char* leftNumber;
    const char* rightNumber;
};

// The script form of the operators that work purely on numbers. It pushes one value in every case,
// undefined on failure, so the stack stays balanced, whereas TypedArith pushes nothing after an
// error.
uint8_t* Numeric(Op op, const ValueTexts& texts, uint32_t word, uint8_t* sp)
{
    VMValuePair pair;
    sp = VM_PopValuePair(word, sp, &pair);
    double left = 0.0;
    double right = 0.0;
    // The || chain stops at the first failure. Both operands are checked for being set before
    // either is converted, and the left is converted before the right.
    if (!VM_RequireSet(&pair.left, texts.leftUnset) || !VM_RequireSet(&pair.right, texts.rightUnset) ||
        !VM_ValueToNumber(&pair.left, &left, texts.leftNumber) ||
        !VM_ValueToNumber(&pair.right, &right, texts.rightNumber))
        return VM_PushUndefined(sp);
    switch (op) {
    case Op::Add: return VM_PushReal(sp, left + right);
    case Op::Sub: return VM_PushReal(sp, left - right);
    case Op::Mul: return VM_PushReal(sp, left * right);
    // Zero is not an error here: the result is infinity or NaN by the floating-point rules.
    case Op::Div: return VM_PushReal(sp, left / right);
    case Op::Mod: return VM_PushReal(sp, ScriptMod(left, right));
    case Op::Rem: break;
    }
    return VM_PushUndefined(sp);
}

// The script language's `+`: a string on either side joins the two texts.
uint8_t* ScriptAdd(uint32_t word, uint8_t* sp)
{
    // The order is fixed: both operands must be set, then the left becomes a primitive, then the
    // right, and only then is joining or adding chosen.
    VMValuePair pair;
    sp = VM_PopValuePair(word, sp, &pair);
    if (!VM_RequireSet(&pair.left, "could not find variable before '+' operator") ||
        !VM_RequireSet(&pair.right, "could not find variable after '+' operator"))
        return VM_PushUndefined(sp);
    VMValuePair primitive;
    int32_t status = F_JS_ToPrimitive(&primitive.left, &pair.left, JS_HINT_NUMBER);
    // A pending exception gets no message of its own, only the undefined result; any other failure
    // is shown.
    if (status == JS_EXCEPTION_PENDING) return VM_PushUndefined(sp);
    if (status != JS_DONE) {
        Error_Show("Could not convert left-hand-side of add operator to a primitive");
        return VM_PushUndefined(sp);
    }
    status = F_JS_ToPrimitive(&primitive.right, &pair.right, JS_HINT_NUMBER);
    if (status == JS_EXCEPTION_PENDING) return VM_PushUndefined(sp);
    if (status != JS_DONE) {
        Error_Show("Could not convert right-hand-side of add operator to a primitive");
        return VM_PushUndefined(sp);
    }
    // Decided on the primitives, not the original operands, so an object whose primitive is a
    // string is joined as well. 1 + "2" gives "12".
    if (RValue_Kind(&primitive.left) == VALUE_STRING || RValue_Kind(&primitive.right) == VALUE_STRING) {
        VMValuePair text;
        if (JS_ToString(&text.left, &primitive.left) != JS_DONE ||
            JS_ToString(&text.right, &primitive.right) != JS_DONE)
            return VM_PushUndefined(sp);
        const char* a = RValue_GetStringOrEmpty(&text.left);
        const char* b = RValue_GetStringOrEmpty(&text.right);
        RValue value;
        value.str = RefString_Join(a, std::strlen(a), b, std::strlen(b));
        value.flags = 0;
        value.kind = VALUE_STRING;
        return VM_PushValue(sp, &value);
    }
    // Neither primitive is a string, so both become numbers and the sum is pushed as a real.
    double left = 0.0;
    double right = 0.0;
    if (!VM_ValueToNumber(&primitive.left, &left, "Could not convert left-hand-side of add operator to a number") ||
        !VM_ValueToNumber(&primitive.right, &right, "Could not convert right-hand-side of add operator to a number"))
        return VM_PushUndefined(sp);
    return VM_PushReal(sp, left + right);
}

}  // namespace

// Mode 1 may join texts; mode 2 makes both sides numbers, so it never joins; the other modes use
// the typed form.
VM_HANDLER(DoAdd)
{
    (void)operand;
    switch (VM_Mode(word)) {
    case 1: return ScriptAdd(word, sp);
    case 2:
        return Numeric(Op::Add,
                       {"could not find variable before '+'", "could not find variable after '+'",
                        "Could not convert left-hand-side of add operator to a number # 2",
                        "Could not convert right-hand-side of add operator to a number # 2"},
                       word, sp);
    default:
        // Both attempts update sp themselves on true and leave the operands in place on false, so
        // TypedArith can start from the same stack.
        if (FastPair(Op::Add, word, &sp) || FastValueAdd(word, &sp)) return sp;
        return TypedArith(Op::Add, kAdd, word, sp, context);
    }
}

// Only mode 1 selects the script form. Unlike DoAdd, mode 2 has no meaning of its own here and is
// typed.
VM_HANDLER(DoSub)
{
    (void)operand;
    if (VM_Mode(word) != 1) {
        if (FastPair(Op::Sub, word, &sp)) return sp;
        return TypedArith(Op::Sub, kSub, word, sp, context);
    }
    return Numeric(Op::Sub,
                   {"could not find variable before '-'", "could not find variable after '-'",
                    "Could not convert left-hand-side of subtraction operator to a number",
                    "Could not convert right-hand-side of subtraction operator to a number"},
                   word, sp);
}

VM_HANDLER(DoMul)
{
    (void)operand;
    if (VM_Mode(word) != 1) {
        if (FastPair(Op::Mul, word, &sp)) return sp;
        return TypedArith(Op::Mul, kMul, word, sp, context);
    }
    return Numeric(Op::Mul,
                   {"could not find lhs variable on multiply", "could not find lhs variable on multiply",
                    "Could not convert left-hand-side of '*' operator to a number",
                    "Could not convert right-hand-side of '*' operator to a number"},
                   word, sp);
}

// The two forms differ on zero: the typed one reports an integer division by zero, while mode 1
// pushes infinity or NaN.
VM_HANDLER(DoDiv)
{
    (void)operand;
    if (VM_Mode(word) != 1) {
        if (FastPair(Op::Div, word, &sp)) return sp;
        return TypedArith(Op::Div, kDiv, word, sp, context);
    }
    return Numeric(Op::Div,
                   {"could not find lhs variable on div", "could not find lhs variable on div",
                    "Could not convert left-hand-side of '/' operator to a number",
                    "Could not convert right-hand-side of '/' operator to a number"},
                   word, sp);
}

// The mode is not looked at, as rem has neither a script form nor a fast one.
VM_HANDLER(DoRem)
{
    (void)operand;
    return TypedArith(Op::Rem, kRem, word, sp, context);
}

VM_HANDLER(DoMod)
{
    (void)operand;
    // FastPair is not tried because it has no entry for mod. The typed form reports a zero
    // divisor; the script form below gives NaN through ScriptMod.
    if (VM_Mode(word) != 1) return TypedArith(Op::Mod, kMod, word, sp, context);
    return Numeric(Op::Mod,
                   {"could not find lhs variable on mod", "could not find lhs variable on mod",
                    "Could not convert left-hand-side of '%' operator to a number",
                    "Could not convert right-hand-side of '%' operator to a number"},
                   word, sp);
}
