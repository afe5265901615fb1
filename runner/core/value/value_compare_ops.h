// The equality and ordering operators of compiled code, all through
// RValue_Compare with the current g_MathEpsilon. Equality never reports;
// ordering reports what the comparison finds wrong (an array against a number,
// an unparsable string). A pair that does not compare (undefined against a
// number) is unequal, and neither less, greater nor equal.
#pragma once

#include <cstdint>

#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_operators.h"

// Two reals with a defined difference and two int32s are decided here; every
// other pair, NaN differences included, goes to RValue_Compare.
inline int32_t RValue_CompareOperands(const RValue* a, const RValue* b, bool report)
{
    const uint32_t kindA = RValue_Kind(a);
    const uint32_t kindB = RValue_Kind(b);
    if (kindA == VALUE_REAL && kindB == VALUE_REAL) {
        const double difference = a->real - b->real;
        const double epsilon = g_MathEpsilon;
        if (difference < -epsilon) return -1;
        if (difference > epsilon) return 1;
        if (difference == difference) return 0;
    } else if (kindA == VALUE_INT32 && kindB == VALUE_INT32) {
        return (a->v32 > b->v32) - (a->v32 < b->v32);
    }
    return RValue_Compare(a, b, g_MathEpsilon, report);
}

inline bool RValue_Equals(const RValue* a, const RValue* b) { return RValue_CompareOperands(a, b, false) == 0; }
inline bool RValue_NotEquals(const RValue* a, const RValue* b) { return RValue_CompareOperands(a, b, false) != 0; }
inline bool RValue_Less(const RValue* a, const RValue* b) { return RValue_CompareOperands(a, b, true) == -1; }
inline bool RValue_Greater(const RValue* a, const RValue* b) { return RValue_CompareOperands(a, b, true) == 1; }

inline bool RValue_LessOrEqual(const RValue* a, const RValue* b)
{
    const int32_t order = RValue_CompareOperands(a, b, true);
    return order == -1 || order == 0;
}

inline bool RValue_GreaterOrEqual(const RValue* a, const RValue* b)
{
    const int32_t order = RValue_CompareOperands(a, b, true);
    return order == 0 || order == 1;
}

// An int constant takes part as a real: an int32 against it compares in single
// precision, as RValue_Compare compares an int32 with any real.
inline bool RValue_EqualsInt(const RValue* a, int32_t constant)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Equals(a, &c);
}

inline bool RValue_NotEqualsInt(const RValue* a, int32_t constant)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_NotEquals(a, &c);
}

inline bool RValue_LessInt(const RValue* a, int32_t constant)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Less(a, &c);
}

inline bool RValue_LessOrEqualInt(const RValue* a, int32_t constant)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_LessOrEqual(a, &c);
}

inline bool RValue_GreaterInt(const RValue* a, int32_t constant)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Greater(a, &c);
}

inline bool RValue_GreaterOrEqualInt(const RValue* a, int32_t constant)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_GreaterOrEqual(a, &c);
}

// Copies of the general forms with the constant built in, as the compiler emits them.
inline bool RValue_EqualsInt64Const(const RValue* a)
{
    RValue two;
    two.v64 = 2;
    two.flags = 0;
    two.kind = VALUE_INT64;
    return RValue_Equals(a, &two);
}

inline bool RValue_GreaterConst(const RValue* a)
{
    const RValue c = RValue_RealConstant(0.1);
    return RValue_Greater(a, &c);
}
