// Numeric text is always read in the "C" locale, whatever locale the process
// has switched to (the case-mapping built-ins switch it for the length of a call).
#include <climits>
#include <cstring>

#include "platform/kernel/locale_text.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"

namespace {

// Base of a "0b" or "0x" prefix, 0 for none.
int PrefixBase(const char* text)
{
    if (text[0] != '0') return 0;
    if (text[1] == 'b') return 2;
    if (text[1] == 'x') return 16;
    return 0;
}

// Reads a signed 64-bit integer; false when no digit was consumed.
bool ParseInt64(const char* text, int base, int64_t* out)
{
    char* end = nullptr;
    *out = LocaleText_ParseInteger(text, &end, base);
    return end != text;
}

}  // namespace

bool String_ToReal(const char* text, double* out)
{
    if (text[0] == '0' && text[1] == 'b') {
        int64_t integer = 0;
        const bool parsed = ParseInt64(text + 2, 2, &integer);
        *out = static_cast<double>(integer);
        return parsed;
    }
    char* end = nullptr;
    *out = LocaleText_ParseReal(text, &end);
    if (end != text) return true;
    if (std::strncmp(text, "ref ", 4) == 0) {
        *out = LocaleText_ParseReal(text + 4, &end);
        return end != text + 4;
    }
    return false;
}

bool String_ToInt64Raw(const char* text, int64_t* out)
{
    const int base = PrefixBase(text);
    return ParseInt64(base != 0 ? text + 2 : text, base != 0 ? base : 10, out);
}

bool String_ToInt32(const char* text, int32_t* out)
{
    // A long is 32 bits where this parser was first written: out-of-range text
    // saturates at the 32-bit limits, as that strtol did.
    int64_t wide = 0;
    const bool parsed = String_ToInt64Raw(text, &wide);
    if (wide > INT32_MAX) wide = INT32_MAX;
    if (wide < INT32_MIN) wide = INT32_MIN;
    *out = static_cast<int32_t>(wide);
    return parsed;
}

bool String_ParseBool(const char* text, bool* out)
{
    double number = 0.0;
    if (String_ToReal(text, &number)) {
        *out = number > 0.5;
        return true;
    }
    if (LocaleText_CompareNoCase(text, "true") == 0) {
        *out = true;
        return true;
    }
    if (LocaleText_CompareNoCase(text, "false") == 0) {
        *out = false;
        return true;
    }
    *out = false;
    return false;
}

bool String_ToBool(const char* text, bool report, bool* failed)
{
    bool flag = false;
    if (String_ParseBool(text, &flag)) return flag;
    *failed = true;
    if (report) Error_Show("unable to convert string \"%s\" to bool", text);
    return false;
}

double String_ToRealChecked(const char* text, bool report, bool* failed)
{
    double number = 0.0;
    if (String_ToReal(text, &number)) return number;
    *failed = true;
    if (report) Error_Show("unable to convert string \"%s\" to float", text);
    return number;
}

int64_t String_ToInt64(const char* text, bool report, bool* failed)
{
    int64_t integer = 0;
    if (String_ToInt64Raw(text, &integer)) return integer;
    *failed = true;
    if (report) Error_Show("unable to convert string \"%s\" to int64", text);
    return integer;
}
