// +=, -= and *= of every kind pair, the constant forms of +=, and the fresh-result helper.
#include "runner/core/value/value_operators.h"

#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/integer_arithmetic.h"
#include "runner/core/value/value_operators_internal.h"

namespace {

// Callers do nothing after this, so when the report returns the string target still holds its old
// text.
void RefuseNumberOnString() { Error_Show("unable to add a number to string"); }

void Concatenate(RValue* target, const RValue* right)
{
    // A missing text counts as empty; the result always owns a text. A
    // record may hold none, and of two missing texts String_Concat makes none.
    char* joined = String_Concat(RValue_TextOrEmpty(target), RValue_TextOrEmpty(right));
    // The joined text is complete before SetOwnedText releases the target's old string, so a value
    // can be appended to itself.
    SetOwnedText(target, joined, std::strlen(joined));
}

// A string left operand of - (and of / and %) is read as a number and the target becomes a real.
void StringMinus(RValue* target, const RValue* right)
{
    // Both operands are read before the target is overwritten: "5" minus 2 leaves the real 3.
    const double left = RValue_ToReal(target);
    RValue_AssignReal(target, left - RValue_AsReal(right));
}

}  // namespace

// The target's kind picks the arm and the right kind only decides whether an integer target
// widens. An arm that refuses its operands writes nothing to the target.
RValue* RValue_AddAssignGeneral(RValue* target, const RValue* right)
{
    const uint32_t rightKind = RValue_Kind(right);
    switch (RValue_Kind(target)) {
    case VALUE_REAL:
    // The kind is not touched: a bool holding 1 plus a real 1 holds 2 and is still a bool.
    case VALUE_BOOL: target->real += RValue_AsReal(right); break;
    case VALUE_STRING:
        if (rightKind == VALUE_STRING)
            Concatenate(target, right);
        else
            RefuseNumberOnString();
        break;
    case VALUE_INT32:
        // Only a real or an int64 on the right changes the target's kind; any other kind is
        // converted to int32 first. So 2147483647 plus an int32 1 wraps to -2147483648, while plus
        // an int64 1 it becomes the int64 2147483648.
        if (rightKind == VALUE_REAL)
            SetReal(target, target->v32 + right->real);
        else if (rightKind == VALUE_INT64)
            SetInt64(target, Int64_WrapAdd(target->v32, right->v64));
        else
            target->v32 = Int32_WrapAdd(target->v32, RValue_ToInt32(right));
        break;
    case VALUE_INT64:
        // A double holds integers exactly only up to 2^53, so a large int64 may be rounded when a
        // real joins it: 9007199254740993 turns into 9007199254740992 before the addition.
        if (rightKind == VALUE_REAL)
            SetReal(target, static_cast<double>(target->v64) + right->real);
        else
            target->v64 = Int64_WrapAdd(target->v64, RValue_ToInt64(right));
        break;
    default: RValue_TypeError("+=", target, right); break;
    }
    return target;
}

// Follows the kind rules of += except for a string on the left, which is turned into a number
// instead of being refused.
RValue* RValue_SubAssignGeneral(RValue* target, const RValue* right)
{
    const uint32_t rightKind = RValue_Kind(right);
    switch (RValue_Kind(target)) {
    case VALUE_REAL:
    case VALUE_BOOL: target->real -= RValue_AsReal(right); break;
    case VALUE_STRING: StringMinus(target, right); break;
    case VALUE_INT32:
        if (rightKind == VALUE_REAL)
            SetReal(target, target->v32 - right->real);
        else if (rightKind == VALUE_INT64)
            SetInt64(target, Int64_WrapSub(target->v32, right->v64));
        else
            target->v32 = Int32_WrapSub(target->v32, RValue_ToInt32(right));
        break;
    case VALUE_INT64:
        if (rightKind == VALUE_REAL)
            SetReal(target, static_cast<double>(target->v64) - right->real);
        else
            target->v64 = Int64_WrapSub(target->v64, RValue_ToInt64(right));
        break;
    default: RValue_TypeError("-=", target, right); break;
    }
    return target;
}

RValue* RValue_MulAssignGeneral(RValue* target, const RValue* right)
{
    const uint32_t rightKind = RValue_Kind(right);
    const uint32_t leftKind = RValue_Kind(target);
    // Has to come before the switch, whose arms would otherwise read the string as a number. The
    // count is on the left: 3 times "ab" gives "ababab". A string on the left fails this test and
    // ends in the type error.
    if (rightKind == VALUE_STRING && (IsRealOrBool(leftKind) || leftKind == VALUE_INT32 || leftKind == VALUE_INT64)) {
        RValue_RepeatString(target, right);
        return target;
    }
    switch (leftKind) {
    case VALUE_REAL:
    case VALUE_BOOL: target->real *= RValue_AsReal(right); break;
    case VALUE_INT32:
        // Stricter than +=: the result stays an integer only when both sides are integers. An
        // int32 6 times a bool 1 is the real 6, where adding that bool would give an int32 7. Two
        // int32 values of 65536 wrap to 0, but with an int64 on the right the product is
        // 4294967296.
        if (rightKind == VALUE_INT32)
            target->v32 = Int32_WrapMul(target->v32, right->v32);
        else if (rightKind == VALUE_INT64)
            SetInt64(target, Int64_WrapMul(target->v32, right->v64));
        else
            SetReal(target, target->v32 * RValue_AsReal(right));
        break;
    case VALUE_INT64:
        if (rightKind == VALUE_INT32)
            target->v64 = Int64_WrapMul(target->v64, right->v32);
        else if (rightKind == VALUE_INT64)
            target->v64 = Int64_WrapMul(target->v64, right->v64);
        else
            SetReal(target, static_cast<double>(target->v64) * RValue_AsReal(right));
        break;
    default:  // a string times anything included
        RValue_TypeError("*=", target, right);
        break;
    }
    return target;
}

// The constant counts as an int32 here, so integer targets keep their kind and wrap.
RValue* RValue_AddAssignIntGeneral(RValue* target, int32_t constant)
{
    switch (RValue_Kind(target)) {
    case VALUE_REAL:
    case VALUE_BOOL: target->real += constant; break;
    case VALUE_STRING: RefuseNumberOnString(); break;
    case VALUE_INT32: target->v32 = Int32_WrapAdd(target->v32, constant); break;
    case VALUE_INT64: target->v64 = Int64_WrapAdd(target->v64, constant); break;
    default: {
        // Built only so that the message has a value to print; the integer constant is therefore
        // reported as a real.
        const RValue c = RValue_RealConstant(constant);
        RValue_TypeError("+=", target, &c);
        break;
    }
    }
    return target;
}

RValue* RValue_AddAssignRealGeneral(RValue* target, double constant)
{
    switch (RValue_Kind(target)) {
    case VALUE_REAL:
    case VALUE_BOOL: target->real += constant; break;
    case VALUE_STRING: RefuseNumberOnString(); break;
    // Integer targets turn real even for a whole constant: an int32 5 plus 2.0 is the real 7.
    case VALUE_INT32: SetReal(target, target->v32 + constant); break;
    case VALUE_INT64: SetReal(target, static_cast<double>(target->v64) + constant); break;
    default: {
        const RValue c = RValue_RealConstant(constant);
        RValue_TypeError("+=", target, &c);
        break;
    }
    }
    return target;
}

RValue* RValue_OperateOnCopy(RValue* result, const RValue* a, const RValue* b, RValueCompoundOperator op)
{
    // The pointer op returns is dropped because it refers to the temporary copy; the caller gets
    // result, which is written last.
    return OperateOnCopy(result, a, [&](RValue* built) { op(built, b); });
}

RValue* RValue_AddIntGeneral(RValue* result, const RValue* a, int32_t constant)
{
    // Calls the inline form, which sends a copy that is not a real on to
    // RValue_AddAssignIntGeneral: an int32 7 plus 1 gives an int32 8.
    return OperateOnCopy(result, a, [&](RValue* built) { RValue_AddAssignInt(built, constant); });
}
