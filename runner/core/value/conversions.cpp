/*
 * Reads a tagged value as a real, an integer, a flag, an address or a hash key. Each conversion
 * switches on the kind and picks the payload field that kind uses. Text goes to the parsers
 * declared in the header, or to strtoll for addresses. The number conversions send objects through
 * ConvertObject, which reduces them with JS_ToNumber and then runs the same conversion on the
 * result; flags, addresses and hash keys use an object's payload directly.
 */
#include "runner/core/value/conversions.h"

#include <cmath>
#include <cstdint>
#include <stdlib.h>

#include "runner/core/checksums.h"
#include "runner/core/error/error.h"
#include "runner/core/value/js_conversions.h"

namespace {

// The text of a string value, or null when it has no record or no text.
const char* TextOf(const RValue* value) { return value->str != nullptr ? value->str->m_pText : nullptr; }

// Objects convert through their primitive number, then by the usual rules.
template <typename Result>
Result ConvertObject(const RValue* value, Result (*convert)(const RValue*))
{
    RValue primitive;
    // JS_ToNumber can return without writing its output, for example when a script method throws.
    // The 0.0 set here is then what gets converted.
    RValue_InitReal(&primitive, 0.0);
    JS_ToNumber(&primitive, value);
    // JS_ToNumber writes a real or an int64, not an object, so this second conversion cannot come
    // back here. An instance with id 7 becomes 7.0 and then 7 in RValue_ToInt32.
    const Result result = convert(&primitive);
    RValue_Release(&primitive);
    return result;
}

bool IsUnset(const RValue* value) { return RValue_Kind(value) == VALUE_UNSET; }

}  // namespace

double RValue_ToReal(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: return value->real;
    case VALUE_STRING: {
        const char* text = TextOf(value);
        if (text == nullptr) return 0.0;
        // Starts at 0.0 so the returned number is defined even if the parser fails without writing
        // it.
        double number = 0.0;
        if (!String_ToReal(text, &number)) Error_Show("unable to convert string \"%s\" to number", text);
        return number;
    }
    case VALUE_OBJECT: return ConvertObject(value, RValue_ToReal);
    case VALUE_INT32:
    case VALUE_REF: return value->v32;
    // A double is exact only up to 2^53, so 9007199254740993 comes out as 9007199254740992.
    case VALUE_INT64: return static_cast<double>(value->v64);
    case VALUE_UNSET: Error_Show("REAL argument is unset"); return 0.0;
    default: Error_Show("REAL argument incorrect type %s", RValue_KindName(value)); return 0.0;
    }
}

int32_t RValue_ToInt32(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    // -3.7 gives -3, while 3000000000.0 is out of range and gives INT32_MIN.
    case VALUE_BOOL: return Real_TruncateToInt32(value->real);
    case VALUE_STRING: {
        const char* text = TextOf(value);
        if (text == nullptr) return 0;
        int32_t integer = 0;
        if (!String_ToInt32(text, &integer)) Error_Show("unable to convert string \"%s\" to integer", text);
        return integer;
    }
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_INT64:
    // Wider kinds are narrowed by reading v32 with no range test, so they do not turn into
    // INT32_MIN as large reals do.
    case VALUE_REF: return value->v32;
    case VALUE_OBJECT: return ConvertObject(value, RValue_ToInt32);
    case VALUE_ARRAY: Error_Show("I32 argument is array"); return 0;
    case VALUE_UNDEFINED: Error_Show("I32 argument is undefined"); return 0;
    case VALUE_UNSET: Error_Show("I32 argument is unset"); return 0;
    default: Error_Show("I32 argument incorrect type %d", RValue_Kind(value)); return 0;
    }
}

int64_t RValue_ToInt64(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        const double real = value->real;
        // Real_TruncateToInt64 would turn NaN and both infinities into INT64_MIN, so they are
        // settled first. A finite real out of range, such as 1e19, still gives INT64_MIN.
        if (std::isnan(real)) return 0;
        if (std::isinf(real)) return real > 0 ? INT64_MAX : INT64_MIN;
        return Real_TruncateToInt64(real);
    }
    case VALUE_STRING: {
        const char* text = TextOf(value);
        if (text == nullptr) return 0;
        int64_t integer = 0;
        if (!String_ToInt64Raw(text, &integer)) Error_Show("unable to convert string \"%s\" to int64", text);
        return integer;
    }
    case VALUE_PTR:
    case VALUE_INT64: return value->v64;
    case VALUE_INT32:
    case VALUE_REF: return value->v32;
    case VALUE_OBJECT: return ConvertObject(value, RValue_ToInt64);
    case VALUE_ARRAY: Error_Show("INT64 argument is array"); return 0;
    case VALUE_UNDEFINED: Error_Show("I64 argument is undefined"); return 0;
    case VALUE_UNSET: Error_Show("I64 argument is unset"); return 0;
    default: Error_Show("I64 argument incorrect type %d", RValue_Kind(value)); return 0;
    }
}

bool RValue_ToBool(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    // Not a test against zero: 0.5, negative numbers and NaN are false, 0.6 is true.
    case VALUE_BOOL: return value->real > 0.5;
    case VALUE_STRING: {
        const char* text = TextOf(value);
        if (text == nullptr) return false;
        bool flag = false;
        if (!String_ParseBool(text, &flag)) Error_Show("unable to convert string \"%s\" to bool", text);
        return flag;
    }
    case VALUE_PTR:
    // An object is true by being present; its members are not asked for a value.
    case VALUE_OBJECT: return value->ptr != nullptr;
    case VALUE_INT32:
    // Negative integers are false, like negative reals.
    case VALUE_REF: return value->v32 > 0;
    case VALUE_INT64: return value->v64 > 0;
    case VALUE_UNDEFINED: return false;
    case VALUE_ARRAY: Error_Show("bool argument is array"); return false;
    case VALUE_UNSET: Error_Show("bool argument is unset"); return false;
    default: Error_Show("bool argument incorrect type %d", RValue_Kind(value)); return false;
    }
}

int64_t RValue_ToPtr(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    // No special cases here, unlike RValue_ToInt64: NaN and infinities give INT64_MIN.
    case VALUE_BOOL: return Real_TruncateToInt64(value->real);
    case VALUE_STRING: {
        const char* text = TextOf(value);
        if (text == nullptr) return 0;
        // Text is read as hexadecimal with or without "0x", so "10" gives 16. Reading stops at the
        // first other character, and text without digits gives 0 with no report.
        return strtoll(text, nullptr, 16);
    }
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_INT64: return value->v64;
    case VALUE_INT32:
    case VALUE_REF: return value->v32;
    case VALUE_UNDEFINED: Error_Show("PTR argument is undefined"); return 0;
    case VALUE_UNSET: Error_Show("PTR argument is unset"); return 0;
    default: Error_Show("PTR argument incorrect type %d", RValue_Kind(value)); return 0;
    }
}

uint64_t RValue_ToHash(const RValue* value)
{
    switch (RValue_Kind(value)) {
    // The key comes from the characters, so equal texts in different records share it.
    case VALUE_STRING: return value->str == nullptr ? 0 : CRC32_String(value->str->m_pText);
    // The kind is not part of a key: undefined and the integer 1 both give 1.
    case VALUE_UNDEFINED: return 1;
    // Widening with the sign gives an int32 -1 the same key as an int64 -1.
    case VALUE_INT32: return static_cast<uint64_t>(static_cast<int64_t>(value->v32));
    case VALUE_UNSET: Error_Show("HASH argument is unset"); return static_cast<uint64_t>(value->v64);
    // Reals end up here too and use their raw payload, whereas RValue_ToHash32 truncates them.
    default: return static_cast<uint64_t>(value->v64);
    }
}

uint32_t RValue_ToHash32(const RValue* value)
{
    switch (RValue_Kind(value)) {
    // Reals with the same whole part share a key: 1.2 and 1.9 both give 1.
    case VALUE_REAL: return static_cast<uint32_t>(Real_TruncateToInt32(value->real));
    case VALUE_STRING: return value->str == nullptr ? 0 : CRC32_String(value->str->m_pText);
    case VALUE_ARRAY:
        // Arrays are keyed by the address of their items, cut to 32 bits, so two arrays with equal
        // contents normally get different keys.
        return value->arr == nullptr ? 0 : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value->arr->m_pItems));
    case VALUE_UNDEFINED: return 1;
    default:
        if (IsUnset(value)) Error_Show("HASH argument is unset");
        return static_cast<uint32_t>(value->v64);
    }
}
