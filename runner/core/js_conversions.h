// Conversions under the scripting language's rules: structs are asked for
// "valueOf", texts are parsed with "Infinity" and hexadecimal forms.
#pragma once

#include <cstdint>

struct RValue;

// Status of a conversion.
enum JSStatus : int32_t {
    JS_DONE = 0,
    JS_NO_CONVERSION = 1,
    JS_EXCEPTION_PENDING = 2,
};

// The value as a number: a real, or an int64 for hexadecimal text beyond 32
// bits (always, with keepInt64). out is raw storage; kinds without a number
// (arrays, pointers, vectors) leave it as it was.
int32_t JS_ToNumber(RValue* out, const RValue* value, bool keepInt64 = false);
// hint 0 number, 1 string.
int32_t F_JS_ToPrimitive(RValue* out, const RValue* value, int32_t hint);
