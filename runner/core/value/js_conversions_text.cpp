// Text to number and any value to text.
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/kernel/locale_text.h"
#include "runner/core/string/char_classes.h"
#include "runner/core/string/utf8.h"
#include "runner/core/value/js_conversions.h"
#include "runner/core/value/js_conversions_internal.h"
#include "runner/core/value/number_text.h"

namespace js_conversions {
namespace {

const char* SkipWhiteSpace(const char* text)
{
    for (;;) {
        // Decoding advances a copy, so the pointer returned still stands on the first character
        // that is not white space.
        const char* next = text;
        const uint32_t code = UTF8_Next(&next);
        if (code == 0 || !Char_IsWhiteSpace(code)) return text;
        text = next;
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // The terminator gives -1 too, which is what ends the digit loop in HexToNumber.
    return -1;
}

// Digits after "0x": an int64 when asked for or when the value does not fit
// 32 bits, else a real.
void HexToNumber(RValue* out, const char* cursor, bool keepInt64)
{
    // "0x" with no digit after it is NaN, not 0.
    if (HexDigit(*cursor) < 0) {
        RValue_InitReal(out, kTextNaN);
        return;
    }
    uint64_t accumulated = 0;
    // "1F" gives 1 * 16 + 15 = 31. The unsigned sum wraps, so with more than 16 significant digits
    // only the low 64 bits remain.
    for (; HexDigit(*cursor) >= 0; ++cursor) accumulated = accumulated * 16 + static_cast<uint64_t>(HexDigit(*cursor));
    // White space may follow the digits; anything else, as in "0x1G", makes the whole text NaN.
    if (*SkipWhiteSpace(cursor) != '\0') {
        RValue_InitReal(out, kTextNaN);
        return;
    }
    const auto integer = static_cast<int64_t>(accumulated);
    // The test is on the signed value: "0x7FFFFFFF" gives a real, "0x80000000" an int64 of
    // 2147483648, and sixteen F digits read as -1, which is a real again unless keepInt64 is set.
    if (keepInt64 || integer < INT32_MIN || integer > INT32_MAX) {
        out->v64 = integer;
        out->flags = 0;
        out->kind = VALUE_INT64;
    } else {
        RValue_InitReal(out, static_cast<double>(integer));
    }
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

void TextToNumber(RValue* out, const char* text, bool keepInt64)
{
    // Missing, empty and blank texts all end up as 0.0.
    const char* cursor = text != nullptr ? SkipWhiteSpace(text) : "";
    if (*cursor == '\0') {
        RValue_InitReal(out, 0.0);
        return;
    }
    // Tested before the decimal branch, which would accept the leading 0.
    if (cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) {
        HexToNumber(out, cursor + 2, keepInt64);
        return;
    }

    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double number = 0.0;
    const char* end = cursor;
    // The spelled-out forms match by exact case and come before the decimal branch, which would
    // take their sign. The 8 and 9 added to the cursor are the lengths of the words.
    if (StartsWith(cursor, "Infinity")) {
        number = kInfinity;
        end = cursor + 8;
    } else if (StartsWith(cursor, "+Infinity")) {
        number = kInfinity;
        end = cursor + 9;
    } else if (StartsWith(cursor, "-Infinity")) {
        number = -kInfinity;
        end = cursor + 9;
    } else if ((*cursor >= '0' && *cursor <= '9') || *cursor == '.' || *cursor == '+' || *cursor == '-') {
        char* parsed = nullptr;
        number = LocaleText_ParseReal(cursor, &parsed);
        end = parsed;
        // A parser that stopped where it began found no number.
        if (end == cursor) number = kTextNaN;
    } else {
        RValue_InitReal(out, kTextNaN);
        return;
    }
    // The whole text must be used up: "12 " gives 12, but "12abc" is NaN, where String_ToReal
    // would accept the 12.
    if (*SkipWhiteSpace(end) != '\0') number = kTextNaN;
    RValue_InitReal(out, number);
}

}  // namespace js_conversions

using namespace js_conversions;

namespace {

void NumberToString(RValue* out, double number)
{
    // Both NaN patterns print alike, and the formatter below is given finite numbers only.
    if (std::isnan(number)) {
        RValue_InitString(out, "NaN");
    } else if (std::isinf(number)) {
        RValue_InitString(out, number > 0 ? "Infinity" : "-Infinity");
    } else {
        char buffer[kNumberTextBufferSize];
        Number_FormatShortest(number, buffer, sizeof buffer);
        RValue_InitString(out, buffer);
    }
}

}  // namespace

int32_t JS_ToString(RValue* out, const RValue* value)
{
    // A struct whose conversion fails or throws returns early, and out is then unset instead of
    // raw storage.
    RValue_InitUnset(out);
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    // An int64 passes through a double, so 9007199254740993 is rounded to 9007199254740992 before
    // it is formatted.
    case VALUE_REF: NumberToString(out, NumberOf(value)); return JS_DONE;
    case VALUE_STRING: RValue_CopyConstruct(out, value); return JS_DONE;
    case VALUE_UNDEFINED: RValue_InitString(out, "undefined"); return JS_DONE;
    case VALUE_NULL: RValue_InitString(out, "null"); return JS_DONE;
    case VALUE_BOOL: RValue_InitString(out, value->real == 0.0 ? "false" : "true"); return JS_DONE;
    case VALUE_OBJECT: {
        ScopedValue primitive;
        const int32_t status = F_JS_ToPrimitive(primitive.get(), value, JS_HINT_STRING);
        if (status != JS_DONE) return status;
        // The primitive is not an object, so this recurses once: a "toString" that returns the
        // number 5 gives "5", and one that returns undefined gives "undefined".
        return JS_ToString(out, primitive.get());
    }
    default: RValue_InitString(out, "[[unknown]]"); return JS_DONE;
    }
}
