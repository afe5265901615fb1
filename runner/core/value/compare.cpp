// RValue_Compare: the pair of kinds selects the rule.
//
// "number" is a real or a bool (a bool compares as its 0.0/1.0 payload, except
// against integers, where it compares as an integer); "int" is an int32 or a
// reference (a reference compares as its index).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"

// RValue_Compare does not read this itself; its tolerance comes in as an argument.
double g_MathEpsilon = 0.00001;

namespace {

enum class Class { Real, Bool, Int32, Ref, Int64, String, Array, Undefined, Pointer, Object, Unset, Other };

// Kinds without a case become Other, which matches no rule and ends at the fallback result of
// RValue_Compare.
Class ClassOf(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL: return Class::Real;
    case VALUE_BOOL: return Class::Bool;
    case VALUE_INT32: return Class::Int32;
    case VALUE_REF: return Class::Ref;
    case VALUE_INT64: return Class::Int64;
    case VALUE_STRING: return Class::String;
    case VALUE_ARRAY: return Class::Array;
    case VALUE_UNDEFINED: return Class::Undefined;
    case VALUE_PTR: return Class::Pointer;
    case VALUE_OBJECT: return Class::Object;
    case VALUE_UNSET: return Class::Unset;
    default: return Class::Other;
    }
}

bool IsNumber(Class c) { return c == Class::Real || c == Class::Bool; }
bool IsInt(Class c) { return c == Class::Int32 || c == Class::Ref; }
// The kinds that an array refuses to be compared with, and that undefined is not comparable with.
bool IsScalarOrObject(Class c) { return IsNumber(c) || IsInt(c) || c == Class::Int64 || c == Class::Object; }
// Strings, undefined and pointers are left out, so comparing them with an unset value shows no
// error and takes the fallback result.
bool ComparesWithUnset(Class c)
{
    return IsNumber(c) || IsInt(c) || c == Class::Int64 || c == Class::Array || c == Class::Object || c == Class::Unset;
}

// Exact three-way order, used for integers so that no tolerance or rounding enters.
template <typename T>
int32_t Sign(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The bound is inclusive. With an epsilon of 0.00001, a difference of 0.000005 counts as equal,
// and -0.5 gives -1.
int32_t WithinEpsilon(double d, double epsilon)
{
    if (std::fabs(d) <= epsilon) return 0;
    return d < 0 ? -1 : 1;
}

// Difference of two numbers; an undefined difference is 0 for two infinities
// and otherwise counts as unequal.
int32_t CompareReals(double a, double b, double epsilon)
{
    double d = a - b;
    // Infinity minus itself is NaN but must compare equal. A NaN operand instead gets a difference
    // of twice epsilon, which for a positive epsilon lands outside the tolerance and yields 1,
    // whichever side it was on.
    if (std::isnan(d)) d = (std::isinf(a) && std::isinf(b)) ? 0.0 : 2.0 * epsilon;
    return WithinEpsilon(d, epsilon);
}

// Used for a real against an int32 or reference. Both sides are narrowed to float first, so large
// values lose their low digits: 16777217 against 16777216.0 compares equal here, while the same
// pair with an int64 is subtracted in double and gives 1.
int32_t CompareSingle(double a, double b, double epsilon)
{
    const float d = static_cast<float>(a) - static_cast<float>(b);
    if (std::fabs(d) <= epsilon) return 0;
    return d < 0 ? -1 : 1;
}

int32_t Truncate32(double real) { return Real_TruncateToInt32(real); }
int64_t Truncate64(double real) { return Real_TruncateToInt64(real); }

const char* TextOrNull(const RValue* value) { return value->str != nullptr ? value->str->m_pText : nullptr; }

// A null text and an empty one are equal. A null text against a non-empty one gives 1 in either
// order, so that result says unequal and not greater. Otherwise strcmp decides, byte by byte, with
// its result reduced to -1, 0 or 1.
int32_t CompareStrings(const RValue* a, const RValue* b)
{
    const char* ta = TextOrNull(a);
    const char* tb = TextOrNull(b);
    const bool emptyA = ta == nullptr || *ta == '\0';
    const bool emptyB = tb == nullptr || *tb == '\0';
    if (emptyA && emptyB) return 0;
    if (ta == nullptr || tb == nullptr) return 1;
    const int order = std::strcmp(ta, tb);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}


// A string against a number, int or int64, parsed from the string's side.
// `stringFirst` tells which side the string was on.
int32_t CompareStringWith(const RValue* text, const RValue* other, Class otherClass, bool stringFirst, double epsilon,
                          bool report)
{
    // Text that does not parse gives 1 whichever side it was on. When it parses, the operands are
    // put back in the caller's order: "3" against the real 5 gives -1, and 5 against "3" gives 1.
    bool failed = false;
    if (otherClass == Class::Bool) {
        const bool flag = String_ToBool(RValue_TextOrEmpty(text), report, &failed);
        if (failed) return 1;
        const int32_t a = flag ? 1 : 0;
        const int32_t b = Truncate32(other->real);
        return stringFirst ? Sign(a, b) : Sign(b, a);
    }
    if (otherClass == Class::Real) {
        const double parsed = String_ToRealChecked(RValue_TextOrEmpty(text), report, &failed);
        if (failed) return 1;
        return stringFirst ? CompareReals(parsed, other->real, epsilon) : CompareReals(other->real, parsed, epsilon);
    }
    const int64_t parsed = String_ToInt64(RValue_TextOrEmpty(text), report, &failed);
    if (failed) return 1;
    // Int32 and reference operands both widen from v32, so a reference is matched by its index
    // alone.
    const int64_t integer = otherClass == Class::Int64 ? other->v64 : other->v32;
    return stringFirst ? Sign(parsed, integer) : Sign(integer, parsed);
}

// Shows the error whatever the caller's report flag says, and the pair then counts as equal.
int32_t CompareUnset()
{
    Error_Show("Cannot compare unset variables");
    return 0;
}

// Without report the misuse is silent, but the pair still counts as unequal.
int32_t IllegalArrayUse(bool report)
{
    if (report) Error_Show("Illegal array use");
    return 1;
}

// Two pointers: equal, or ordered against their addresses.
int32_t ComparePointers(const void* a, const void* b)
{
    if (a == b) return 0;
    // The lower address gives 1, the reverse of what Sign would return.
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b) ? 1 : -1;
}

}  // namespace

// The branches follow the kind of a, and each returns only for the kinds of b it has a rule for;
// other pairs drop through to the checks at the end. Besides -1, 0 and 1 the result can be -2,
// meaning undefined met a number, integer or object, so callers must not take every negative
// result as "less".
int32_t RValue_Compare(const RValue* a, const RValue* b, double epsilon, bool report)
{
    const Class ca = ClassOf(a);
    const Class cb = ClassOf(b);

    // Unset operands are checked first because the number and integer branches below would
    // otherwise be entered on the other operand's kind.
    if (ca == Class::Unset && ComparesWithUnset(cb)) return CompareUnset();
    if (cb == Class::Unset && ComparesWithUnset(ca)) return CompareUnset();

    if (IsNumber(ca)) {
        if (IsNumber(cb)) return CompareReals(a->real, b->real, epsilon);
        if (cb == Class::Int64) {
            // A bool's payload is a double, so it is truncated to an integer and compared exactly,
            // without epsilon.
            if (ca == Class::Bool) return Sign(Truncate64(a->real), b->v64);
            return WithinEpsilon(a->real - static_cast<double>(b->v64), epsilon);
        }
        if (IsInt(cb)) {
            if (ca == Class::Bool) return Sign(Truncate32(a->real), b->v32);
            return CompareSingle(a->real, b->v32, epsilon);
        }
        if (cb == Class::String) return CompareStringWith(b, a, ca, false, epsilon, report);
    } else if (IsInt(ca)) {
        if (cb == Class::Bool) return Sign(a->v32, Truncate32(b->real));
        if (cb == Class::Real) return CompareSingle(a->v32, b->real, epsilon);
        // Two references compare by the whole 64-bit payload, not just the v32 index, so an equal
        // index alone does not make them equal. This must come before the general integer rule
        // below, which reads only v32.
        if (ca == Class::Ref && cb == Class::Ref) return Sign(a->v64, b->v64);
        // Only two int32 values are ordered here. An int32 against a reference is unequal even
        // when the numbers match.
        if (IsInt(cb)) return ca == cb ? Sign(a->v32, b->v32) : 1;
        if (cb == Class::Int64) return Sign(static_cast<int64_t>(a->v32), b->v64);
        if (cb == Class::String) return CompareStringWith(b, a, ca, false, epsilon, report);
    } else if (ca == Class::Int64) {
        if (cb == Class::Bool) return Sign(a->v64, Truncate64(b->real));
        if (cb == Class::Real) return WithinEpsilon(static_cast<double>(a->v64) - b->real, epsilon);
        if (IsInt(cb)) return Sign(a->v64, static_cast<int64_t>(b->v32));
        if (cb == Class::Int64) return Sign(a->v64, b->v64);
        if (cb == Class::String) return CompareStringWith(b, a, ca, false, epsilon, report);
    } else if (ca == Class::String) {
        if (cb == Class::String) return CompareStrings(a, b);
        if (IsNumber(cb) || IsInt(cb) || cb == Class::Int64) return CompareStringWith(a, b, cb, true, epsilon, report);
    } else if (ca == Class::Array) {
        // Arrays compare by identity, not by contents: two separate arrays with the same elements
        // give 1. An array value without storage equals undefined, but not another such array.
        if (cb == Class::Array) return (a->arr != nullptr && a->arr == b->arr) ? 0 : 1;
        if (cb == Class::Undefined) return a->arr == nullptr ? 0 : 1;
        if (IsScalarOrObject(cb)) return IllegalArrayUse(report);
    } else if (ca == Class::Undefined) {
        if (cb == Class::Undefined) return 0;
        if (cb == Class::Array) return b->arr == nullptr ? 0 : 1;
        if (IsScalarOrObject(cb)) return -2;
    } else if (ca == Class::Pointer && cb == Class::Pointer) {
        return ComparePointers(a->ptr, b->ptr);
    } else if (ca == Class::Object) {
        if (cb == Class::Object) return ComparePointers(a->ptr, b->ptr);
        if (cb == Class::Array) return IllegalArrayUse(report);
        if (cb == Class::Undefined) return -2;
    }

    // Catches numbers and integers on the left, whose branches have no rule for arrays or
    // undefined, so that these pairs answer the same in both orders.
    if (cb == Class::Array && IsScalarOrObject(ca)) return IllegalArrayUse(report);
    if (cb == Class::Undefined && IsScalarOrObject(ca)) return -2;
    // Pairs without a rule are unequal: a real on the left gives -1, anything else 1. A real
    // against a pointer gives -1, a string against undefined 1.
    return ca == Class::Real ? -1 : 1;
}
