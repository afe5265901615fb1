/*
 * Turns script values into numbers. JS_ToNumber converts simple kinds directly, hands strings to
 * TextToNumber, gives instances their id, and sends other objects through F_JS_ToPrimitive, which
 * calls their "valueOf". What comes back is a primitive, so JS_ToNumber calls itself just once
 * more to finish. Unusable input usually yields a NaN with status JS_DONE, so callers can't detect
 * it from the status alone.
 */
#include "runner/core/js_conversions.h"

#include <locale.h>
#include <stdlib.h>

#include <bit>
#include <cstring>
#include <limits>

#include "runner/core/char_classes.h"
#include "runner/core/error.h"
#include "runner/core/method_call.h"
#include "runner/core/object_base.h"
#include "runner/core/utf8.h"
#include "runner/core/value.h"
#include "runner/instance/instance_identity.h"

namespace {

// Text that does not parse, and a struct without a usable "valueOf", give two different NaNs.
const double kTextNaN = std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF});
const double kObjectNaN = std::bit_cast<double>(uint64_t{0x7FF8000000000000});

// Number parsing uses the "C" locale so that the decimal point is "." whatever locale the process
// has set. It is made on first use and kept.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Returns the first character that is not white space, or the terminator. TextToNumber uses it
// before the number and again after it, to check that nothing else follows.
const char* SkipWhiteSpace(const char* text)
{
    for (;;) {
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
    return -1;
}

// Decides both what F_JS_ToPrimitive copies as it is and which "valueOf" results are accepted.
// Adding an object kind here would break the guarantee that JS_ToNumber recurses only once.
bool IsPrimitiveKind(uint32_t kind)
{
    switch (kind) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_REF:
        return true;
    default:
        return false;
    }
}

void TextToNumber(RValue* out, const char* text, bool keepInt64)
{
    if (text == nullptr) {
        RValue_InitReal(out, 0.0);
        return;
    }
    const char* cursor = SkipWhiteSpace(text);
    // Blank text counts as 0, not as NaN.
    if (*cursor == '\0') {
        RValue_InitReal(out, 0.0);
        return;
    }

    if (cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) {
        cursor += 2;
        if (HexDigit(*cursor) < 0) {
            RValue_InitReal(out, kTextNaN);
            return;
        }
        uint64_t accumulated = 0;
        // Unsigned arithmetic wraps, so beyond sixteen significant digits only the low 64 bits
        // remain.
        for (; HexDigit(*cursor) >= 0; ++cursor) accumulated = accumulated * 16 + static_cast<uint64_t>(HexDigit(*cursor));
        if (*SkipWhiteSpace(cursor) != '\0') {
            RValue_InitReal(out, kTextNaN);
            return;
        }
        const auto integer = static_cast<int64_t>(accumulated);
        // "0xFF" becomes the real 255, while "0x80000000" is 2147483648, one past INT32_MAX, and
        // becomes an int64. With keepInt64 both are int64.
        if (keepInt64 || integer < INT32_MIN || integer > INT32_MAX) {
            out->v64 = integer;
            out->kind = VALUE_INT64;
        } else {
            RValue_InitReal(out, static_cast<double>(integer));
        }
        return;
    }

    double number = 0.0;
    const char* end = cursor;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // Only the prefix is compared; the check at the end turns "Infinityx" into NaN.
    if (std::strncmp(cursor, "Infinity", 8) == 0) {
        number = kInfinity;
        end = cursor + 8;
    } else if (std::strncmp(cursor, "+Infinity", 9) == 0) {
        number = kInfinity;
        end = cursor + 9;
    } else if (std::strncmp(cursor, "-Infinity", 9) == 0) {
        number = -kInfinity;
        end = cursor + 9;
    } else if ((*cursor >= '0' && *cursor <= '9') || *cursor == '.' || *cursor == '+' || *cursor == '-') {
        char* parsed = nullptr;
        number = strtod_l(cursor, &parsed, CLocale());
        end = parsed;
        if (end == cursor) number = kTextNaN;
    } else {
        // Bare "inf" and "nan" end here too, although strtod_l would accept them.
        RValue_InitReal(out, kTextNaN);
        return;
    }
    // The whole text must be used up: "1.5 " gives 1.5, but "1.5a" gives NaN.
    if (*SkipWhiteSpace(end) != '\0') number = kTextNaN;
    RValue_InitReal(out, number);
}

// Only "valueOf" is asked for a number; anything unusable gives NaN.
int32_t OrdinaryToNumber(OVObjectBase* object, RValue* out)
{
    RValue method;
    if (Object_FindMethodMember(object, "valueOf", &method)) {
        RValue result;
        // If the call leaves the result unset, it stays undefined, which is accepted as a
        // primitive and which JS_ToNumber turns into 0.
        RValue_InitUndefined(&result);
        Method_CallValue(object, &result, &method, 0, nullptr);
        if (IsPrimitiveKind(RValue_Kind(&result))) {
            *out = result;
            return JS_DONE;
        }
        RValue_Release(&result);
    }
    RValue_InitReal(out, kObjectNaN);
    return JS_DONE;
}

}  // namespace

// The hint matters only for objects; primitives are copied unchanged. When JS_NO_CONVERSION is
// returned, out has not been written.
int32_t F_JS_ToPrimitive(RValue* out, const RValue* value, int32_t hint)
{
    const uint32_t kind = RValue_Kind(value);
    if (IsPrimitiveKind(kind)) {
        RValue_CopyConstruct(out, value);
        return JS_DONE;
    }
    if (kind == VALUE_OBJECT && value->obj != nullptr) {
        if (hint == 0) return OrdinaryToNumber(value->obj, out);
        // The string hint arrives with the object runtime's text conversion.
        return JS_NO_CONVERSION;
    }
    Error_Show("unhandled type for F_JS_ToPrimitive (%d)", kind);
    return JS_NO_CONVERSION;
}

int32_t JS_ToNumber(RValue* out, const RValue* value, bool keepInt64)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        RValue_InitReal(out, value->real);
        return JS_DONE;
    case VALUE_INT32:
    case VALUE_REF:
        RValue_InitReal(out, value->v32);
        return JS_DONE;
    // keepInt64 affects only hexadecimal text. An int64 value becomes a real even with it set, so
    // magnitudes above 2^53 may be rounded.
    case VALUE_INT64:
        RValue_InitReal(out, static_cast<double>(value->v64));
        return JS_DONE;
    case VALUE_NULL:
    case VALUE_UNDEFINED:
        RValue_InitReal(out, 0.0);
        return JS_DONE;
    case VALUE_STRING:
        TextToNumber(out, value->str != nullptr ? value->str->m_pText : nullptr, keepInt64);
        return JS_DONE;
    case VALUE_OBJECT: {
        if (value->obj == nullptr) {
            RValue_InitReal(out, 0.0);
            return JS_DONE;
        }
        // Tested before "valueOf" is looked up, so an instance gives its id even if it has such a
        // method.
        if (value->obj->m_objectKind == OBJECT_KIND_INSTANCE) {
            RValue_InitReal(out, Instance_IdOf(value->obj));
            return JS_DONE;
        }
        RValue primitive;
        const int32_t status = F_JS_ToPrimitive(&primitive, value, 0);
        // primitive was not filled in on failure, so it must not be released.
        if (status != JS_DONE) return status;
        // A "valueOf" that returns "0x10" arrives here as a string and becomes 16.
        const int32_t converted = JS_ToNumber(out, &primitive, keepInt64);
        RValue_Release(&primitive);
        return converted;
    }
    // The status is JS_DONE although out is untouched, so a caller that may pass such kinds has to
    // fill out beforehand.
    default:
        return JS_DONE;
    }
}
