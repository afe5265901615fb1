// /= and %= of every kind pair.
//
// A zero integer divisor is reported; when the report returns, the quotient or
// remainder is 0 of the integer kind the result would have had. Reals divide
// as IEEE doubles; a real remainder by zero is reported and then is fmod's NaN.
#include <cmath>

#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/integer_arithmetic.h"
#include "runner/core/value/value_operators.h"
#include "runner/core/value/value_operators_internal.h"

namespace {

// A real zero answers false: it is left to RealModDivisor, after which the remainder is NaN and
// not 0.
bool IsIntegerZero(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_INT32: return value->v32 == 0;
    case VALUE_INT64: return value->v64 == 0;
    default: return false;
    }
}

// The divisor of a real remainder, reported when it is zero.
double RealModDivisor(const RValue* right)
{
    const double divisor = RValue_AsReal(right);
    if (divisor == 0.0) Error_Show("unable to mod by 0");
    return divisor;
}

}  // namespace

// The result replaces target in place and its kind follows the pair: int32 by int32 stays int32,
// int32 with int64 gives int64, and an integer by a real becomes a real, so int32 7 by the real 2
// is 3.5.
RValue* RValue_DivAssignGeneral(RValue* target, const RValue* right)
{
    const uint32_t rightKind = RValue_Kind(right);
    switch (RValue_Kind(target)) {
    // Only the payload changes, so a bool stays a bool; 1 by a real zero is infinity and is not
    // reported.
    case VALUE_REAL:
    case VALUE_BOOL:
        if (rightKind == VALUE_PTR)
            RValue_TypeError("/=", target, right);
        else
            target->real /= RValue_AsReal(right);
        break;
    case VALUE_STRING: {
        const double left = RValue_ToReal(target);
        // Both operands are read before RValue_AssignReal releases the string, which also covers
        // right being the same value as target.
        RValue_AssignReal(target, left / RValue_AsReal(right));
        break;
    }
    case VALUE_INT32:
        if (rightKind == VALUE_INT32) {
            // Integer division by zero is undefined in C++, so the quotient must not be taken even
            // after the report returns.
            if (right->v32 == 0) {
                Error_Show("divide by zero");
                target->v32 = 0;
            } else {
                target->v32 = Int32_Quotient(target->v32, right->v32);
            }
        } else if (rightKind == VALUE_INT64) {
            if (right->v64 == 0) Error_Show("divide by zero");
            // The kind becomes int64 even when the divisor is zero.
            SetInt64(target, right->v64 == 0 ? 0 : Int64_Quotient(target->v32, right->v64));
        } else {
            SetReal(target, target->v32 / RValue_AsReal(right));
        }
        break;
    case VALUE_INT64:
        if (rightKind == VALUE_PTR) {
            RValue_TypeError("/=", target, right);
        } else if (rightKind == VALUE_INT32 || rightKind == VALUE_INT64) {
            const int64_t divisor = rightKind == VALUE_INT32 ? right->v32 : right->v64;
            if (divisor == 0) Error_Show("divide by zero");
            target->v64 = divisor == 0 ? 0 : Int64_Quotient(target->v64, divisor);
        } else {
            // Integers beyond 2^53 may be rounded by the conversion: 9007199254740993 divides as
            // 9007199254740992.
            SetReal(target, static_cast<double>(target->v64) / RValue_AsReal(right));
        }
        break;
    default: RValue_TypeError("/=", target, right); break;
    }
    return target;
}

RValue* RValue_ModAssign(RValue* target, const RValue* right)
{
    const uint32_t rightKind = RValue_Kind(right);
    const uint32_t leftKind = RValue_Kind(target);
    // A string target is let through to its own case, which has no pointer check, as in
    // RValue_DivAssignGeneral.
    if (rightKind == VALUE_PTR && leftKind != VALUE_STRING) {
        RValue_TypeError("%=", target, right);
        return target;
    }
    // Settles zero integer divisors before the switch, so the integer remainders below never meet
    // one.
    if ((leftKind == VALUE_INT32 || leftKind == VALUE_INT64) && IsIntegerZero(right)) {
        Error_Show("unable to mod by 0");
        // Only two int32s keep 32 bits: int32 7 by int64 0 gives int64 0.
        if (leftKind == VALUE_INT32 && rightKind == VALUE_INT32)
            target->v32 = 0;
        else
            SetInt64(target, 0);
        return target;
    }
    switch (leftKind) {
    case VALUE_REAL:
    // fmod takes the sign of the dividend: -5.5 by 2 gives -1.5.
    case VALUE_BOOL: target->real = std::fmod(target->real, RealModDivisor(right)); break;
    case VALUE_STRING: {
        // The divisor is converted first, so a zero is reported before the string is read.
        const double divisor = RealModDivisor(right);
        RValue_AssignReal(target, std::fmod(RValue_ToReal(target), divisor));
        break;
    }
    case VALUE_INT32:
        if (rightKind == VALUE_INT32)
            target->v32 = Int32_Remainder(target->v32, right->v32);
        else if (rightKind == VALUE_INT64)
            SetInt64(target, Int64_Remainder(target->v32, right->v64));
        else
            SetReal(target, std::fmod(static_cast<double>(target->v32), RealModDivisor(right)));
        break;
    case VALUE_INT64:
        if (rightKind == VALUE_INT32 || rightKind == VALUE_INT64)
            target->v64 = Int64_Remainder(target->v64, rightKind == VALUE_INT32 ? right->v32 : right->v64);
        else
            SetReal(target, std::fmod(static_cast<double>(target->v64), RealModDivisor(right)));
        break;
    default: RValue_TypeError("%=", target, right); break;
    }
    return target;
}
