// Conversions and comparisons under the scripting language's rules: structs
// are asked for "valueOf" and "toString", texts are parsed with "Infinity" and
// hexadecimal forms, and comparisons convert their operands first.
#pragma once

#include <cstdint>

class OVObjectBase;
struct RValue;

// Status of a conversion.
enum JSStatus : int32_t {
    JS_DONE = 0,
    JS_NO_CONVERSION = 1,
    // A script method called during the conversion threw; callers hand the
    // status upwards without further work.
    JS_EXCEPTION_PENDING = 2,
};

// Hints of F_JS_ToPrimitive.
enum JSHint : int32_t {
    JS_HINT_NUMBER = 0,
    JS_HINT_STRING = 1,
};

// In every conversion out is raw storage.

// The value as a number: a real, or an int64 for hexadecimal text beyond 32
// bits (always, with keepInt64). Kinds without a number (arrays, pointers,
// vectors, accessors, iterators) leave out as it was.
int32_t JS_ToNumber(RValue* out, const RValue* value, bool keepInt64 = false);
// The value as text: "NaN", "Infinity", shortest round-trip digits, "true",
// "undefined", "null"; a struct through its "toString" or "valueOf";
// "[[unknown]]" for kinds without a text.
int32_t JS_ToString(RValue* out, const RValue* value);
// A primitive value is copied (counted); a struct goes to JS_OrdinaryToPrimitive.
int32_t F_JS_ToPrimitive(RValue* out, const RValue* value, int32_t hint);
// Under the string hint "toString", then "valueOf"; under the number hint only
// "valueOf", and NaN when it gives no primitive.
int32_t JS_OrdinaryToPrimitive(OVObjectBase* object, RValue* out, int32_t hint);

bool JS_ToBoolean(const RValue* value);
// Modulo 2^32, as a real holding the integer.
int32_t JS_ToInt32(RValue* out, const RValue* value);
int32_t JS_ToUint32(RValue* out, const RValue* value);
// True only for method objects.
bool JS_IsCallable(const RValue* value);

// out becomes the real 1.0 or 0.0.
void JS_AbstractEquals(RValue* out, const RValue* x, const RValue* y);
bool JS_StrictEquals(const RValue* x, const RValue* y);
// out becomes the real 1.0 when x < y, 0.0 when not, undefined when either
// side converts to NaN. leftFirst orders the two conversions.
void JS_Compare(RValue* out, const RValue* x, const RValue* y, bool leftFirst);

// One UTF-8 sequence of 1 to 4 bytes, its length taken from the lead byte
// alone; the cursor moves past it. A sequence cut short by the terminator
// stops there.
uint32_t UTF8_DecodeNext(const char** cursor);
