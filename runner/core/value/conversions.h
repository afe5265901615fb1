// Values as numbers, flags, pointers and hash keys; the text parsers behind
// them; and RValue_Compare, the one comparison of two values.
//
// A value of a kind without a sensible meaning is reported through Error_Show,
// and the conversion returns its neutral result for when the report returns
// (errors suppressed, or the game not loaded yet).
#pragma once

#include <climits>
#include <cstdint>

#include "runner/core/value/value.h"

// Comparison tolerance; math_set_epsilon changes it.
extern double g_MathEpsilon;

double RValue_ToReal(const RValue* value);
int32_t RValue_ToInt32(const RValue* value);
int64_t RValue_ToInt64(const RValue* value);
bool RValue_ToBool(const RValue* value);
int64_t RValue_ToPtr(const RValue* value);
// Keys of the map and set built-ins.
uint64_t RValue_ToHash(const RValue* value);
uint32_t RValue_ToHash32(const RValue* value);

// A double truncated toward zero as the processor converts it: NaN and values
// out of range give the lowest integer.
inline int32_t Real_TruncateToInt32(double real)
{
    if (real > -2147483649.0 && real < 2147483648.0) return static_cast<int32_t>(real);
    return INT32_MIN;
}

inline int64_t Real_TruncateToInt64(double real)
{
    if (real >= -9223372036854775808.0 && real < 9223372036854775808.0) return static_cast<int64_t>(real);
    return INT64_MIN;
}

inline double RValue_AsReal(const RValue* value)
{
    return RValue_Kind(value) == VALUE_REAL ? value->real : RValue_ToReal(value);
}

// Parsers of zero-terminated text. None needs the whole text consumed: "12abc"
// parses as 12. Each answers whether it parsed anything.
bool String_ToReal(const char* text, double* out);
bool String_ToInt32(const char* text, int32_t* out);
bool String_ToInt64Raw(const char* text, int64_t* out);
bool String_ParseBool(const char* text, bool* out);

// Parsers that report a failure themselves when asked to.
bool String_ToBool(const char* text, bool report, bool* failed);
double String_ToRealChecked(const char* text, bool report, bool* failed);
int64_t String_ToInt64(const char* text, bool report, bool* failed);

// -1 when a comes before b, 0 when equal, 1 when after or simply unequal,
// -2 when the two are not comparable.
int32_t RValue_Compare(const RValue* a, const RValue* b, double epsilon, bool report);
