// The arithmetic of compiled game code on values: compound assignments, forms
// that build a fresh result, forms with a constant operand, increments and
// decrements.
//
// The kind of the result follows the left operand: reals and bools stay what
// they are, int32 and int64 stay integers (wrapping on overflow) until a real
// joins them, and a string left operand is converted to a real for everything
// but "+", which joins two strings. A number times a string repeats the string.
//
// Misuse is reported through Error_Show, which throws once the game is loaded.
// When the report returns (errors suppressed, or the game not loaded yet) the
// operator goes on: a refused operation leaves the target unchanged, and an
// integer division or remainder by zero gives 0.
//
// A "fresh result" is raw storage, as for RValue_Init*: what it held is not
// released. If an operation throws, the fresh result is left unwritten.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

// A real value for a constant operand; inline, so that the fast paths below
// see its kind.
inline RValue RValue_RealConstant(double real)
{
    RValue value;
    value.real = real;
    value.flags = 0;
    value.kind = VALUE_REAL;
    return value;
}

inline bool RValue_BothReal(const RValue* a, const RValue* b)
{
    return RValue_Kind(a) == VALUE_REAL && RValue_Kind(b) == VALUE_REAL;
}

// --- compound assignments: modify the target in place and return it --------------

// Every kind pair; the inline forms below take the real + real case themselves.
RValue* RValue_AddAssignGeneral(RValue* target, const RValue* right);
RValue* RValue_SubAssignGeneral(RValue* target, const RValue* right);
RValue* RValue_MulAssignGeneral(RValue* target, const RValue* right);
RValue* RValue_DivAssignGeneral(RValue* target, const RValue* right);
RValue* RValue_ModAssign(RValue* target, const RValue* right);

inline RValue* RValue_AddAssign(RValue* target, const RValue* right)
{
    if (!RValue_BothReal(target, right)) return RValue_AddAssignGeneral(target, right);
    target->real += right->real;
    return target;
}

inline RValue* RValue_SubAssign(RValue* target, const RValue* right)
{
    if (!RValue_BothReal(target, right)) return RValue_SubAssignGeneral(target, right);
    target->real -= right->real;
    return target;
}

inline RValue* RValue_MulAssign(RValue* target, const RValue* right)
{
    if (!RValue_BothReal(target, right)) return RValue_MulAssignGeneral(target, right);
    target->real *= right->real;
    return target;
}

// Reals divide as IEEE doubles: a zero divisor gives an infinity or NaN, silently.
inline RValue* RValue_DivAssign(RValue* target, const RValue* right)
{
    if (!RValue_BothReal(target, right)) return RValue_DivAssignGeneral(target, right);
    target->real /= right->real;
    return target;
}

RValue* RValue_AddAssignIntGeneral(RValue* target, int32_t constant);
RValue* RValue_AddAssignRealGeneral(RValue* target, double constant);

// An int32 target stays int32 (wrapping).
inline RValue* RValue_AddAssignInt(RValue* target, int32_t constant)
{
    if (RValue_Kind(target) != VALUE_REAL) return RValue_AddAssignIntGeneral(target, constant);
    target->real += constant;
    return target;
}

// An integer target becomes a real.
inline RValue* RValue_AddAssignReal(RValue* target, double constant)
{
    if (RValue_Kind(target) != VALUE_REAL) return RValue_AddAssignRealGeneral(target, constant);
    target->real += constant;
    return target;
}

// The target becomes the text of the string operand repeated as many times as
// the target read as an int32; none for 0 or less.
void RValue_RepeatString(RValue* target, const RValue* string);

// Reports "invalid type for <operator> lhs=<text> (type=<kind>), rhs=..." .
void RValue_TypeError(const char* operatorText, const RValue* left, const RValue* right);

// --- increments and decrements ----------------------------------------------------

RValue* RValue_IncrementGeneral(RValue* value);
RValue* RValue_DecrementGeneral(RValue* value);

// Integers wrap; a string or a bool becomes a real first.
inline RValue* RValue_Increment(RValue* value)
{
    if (RValue_Kind(value) != VALUE_REAL) return RValue_IncrementGeneral(value);
    value->real += 1.0;
    return value;
}

inline RValue* RValue_Decrement(RValue* value)
{
    if (RValue_Kind(value) != VALUE_REAL) return RValue_DecrementGeneral(value);
    value->real -= 1.0;
    return value;
}

// out (a fresh result) becomes a copy of the value, then the value steps.
void RValue_PostIncrement(RValue* value, RValue* out);
void RValue_PostDecrement(RValue* value, RValue* out);

// --- fresh results: result = copy of a, then op= b --------------------------------

using RValueCompoundOperator = RValue* (*)(RValue* target, const RValue* right);
RValue* RValue_OperateOnCopy(RValue* result, const RValue* a, const RValue* b, RValueCompoundOperator op);

// a's flags travel with the copy. Both operands are read before the result is
// written, so the result may be one of them.
inline RValue* RValue_StoreRealResult(RValue* result, const RValue* a, double real)
{
    const uint32_t flags = a->flags;
    const uint32_t kind = a->kind;
    result->real = real;
    result->flags = flags;
    result->kind = kind;
    return result;
}

inline RValue* RValue_Add(RValue* result, const RValue* a, const RValue* b)
{
    if (!RValue_BothReal(a, b)) return RValue_OperateOnCopy(result, a, b, RValue_AddAssignGeneral);
    return RValue_StoreRealResult(result, a, a->real + b->real);
}

inline RValue* RValue_Sub(RValue* result, const RValue* a, const RValue* b)
{
    if (!RValue_BothReal(a, b)) return RValue_OperateOnCopy(result, a, b, RValue_SubAssignGeneral);
    return RValue_StoreRealResult(result, a, a->real - b->real);
}

inline RValue* RValue_Mul(RValue* result, const RValue* a, const RValue* b)
{
    if (!RValue_BothReal(a, b)) return RValue_OperateOnCopy(result, a, b, RValue_MulAssignGeneral);
    return RValue_StoreRealResult(result, a, a->real * b->real);
}

inline RValue* RValue_Div(RValue* result, const RValue* a, const RValue* b)
{
    if (!RValue_BothReal(a, b)) return RValue_OperateOnCopy(result, a, b, RValue_DivAssignGeneral);
    return RValue_StoreRealResult(result, a, a->real / b->real);
}

inline RValue* RValue_Mod(RValue* result, const RValue* a, const RValue* b)
{
    return RValue_OperateOnCopy(result, a, b, RValue_ModAssign);
}

// --- fresh results with a constant operand ----------------------------------------

RValue* RValue_AddIntGeneral(RValue* result, const RValue* a, int32_t constant);

// result = copy of a, then RValue_AddAssignInt: an int32 a stays int32.
inline RValue* RValue_AddInt(RValue* result, const RValue* a, int32_t constant)
{
    if (RValue_Kind(a) != VALUE_REAL) return RValue_AddIntGeneral(result, a, constant);
    return RValue_StoreRealResult(result, a, a->real + constant);
}

// The other constants take part as reals: an int32 a minus an int constant is a real.
inline RValue* RValue_SubInt(RValue* result, const RValue* a, int32_t constant)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Sub(result, a, &c);
}

inline RValue* RValue_MulInt(RValue* result, const RValue* a, int32_t constant)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Mul(result, a, &c);
}

inline RValue* RValue_AddReal(RValue* result, const RValue* a, double constant)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Add(result, a, &c);
}

inline RValue* RValue_SubReal(RValue* result, const RValue* a, double constant)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Sub(result, a, &c);
}

inline RValue* RValue_MulReal(RValue* result, const RValue* a, double constant)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Mul(result, a, &c);
}

inline RValue* RValue_DivReal(RValue* result, const RValue* a, double constant)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Div(result, a, &c);
}

// Constant on the left: the result starts as that real, so "1 + s" converts the
// string s where "s + 1" is refused.
inline RValue* RValue_IntAdd(RValue* result, int32_t constant, const RValue* b)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Add(result, &c, b);
}

inline RValue* RValue_IntSub(RValue* result, int32_t constant, const RValue* b)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Sub(result, &c, b);
}

inline RValue* RValue_IntMul(RValue* result, int32_t constant, const RValue* b)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Mul(result, &c, b);
}

inline RValue* RValue_RealSub(RValue* result, double constant, const RValue* b)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Sub(result, &c, b);
}

inline RValue* RValue_RealMul(RValue* result, double constant, const RValue* b)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Mul(result, &c, b);
}

inline RValue* RValue_RealDiv(RValue* result, double constant, const RValue* b)
{
    const RValue c = RValue_RealConstant(constant);
    return RValue_Div(result, &c, b);
}
