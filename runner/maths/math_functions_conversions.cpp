// Conversions to numbers, bools, pointers and characters, and the text
// reading of handle_parse.
#include <climits>
#include <cstring>

#include "runner/core/string/utf8.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/maths/math_functions.h"
#include "runner/maths/math_functions_internal.h"
#include "runner/script/argument_getters.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlankOrSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Decimal with optional leading blanks and sign, up to the first non-digit;
// no digits give 0 and values beyond 32 bits stick at the limit.
int32_t ReadIndex(const char* text)
{
    while (IsBlankOrSpace(*text)) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int64_t magnitude = 0;
    for (; IsDigit(*text); ++text) {
        if (magnitude <= static_cast<int64_t>(INT32_MAX) + 1) magnitude = magnitude * 10 + (*text - '0');
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

void F_Real(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, RValue_AsReal(&args[0]));
}

void F_Bool(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitBool(&result, RValue_ToBool(&args[0]));
}

void F_Ptr(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int64_t address = RValue_ToPtr(&args[0]);
    result.v64 = address;
    result.flags = 0;
    result.kind = VALUE_PTR;
}

// Nothing is validated: surrogates are encoded like anything else and bits
// above bit 20 are lost.
void F_Chr(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    char text[5] = {};
    char* cursor = text;
    UTF8_Encode(&cursor, static_cast<uint32_t>(Arg_GetInt32(args, 0)));
    *cursor = '\0';
    RValue_SetString(&result, text);
}

// One raw byte, not UTF-8 encoded.
void F_AnsiChar(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char text[2] = {static_cast<char>(static_cast<uint8_t>(Arg_GetInt32(args, 0))), '\0'};
    RValue_SetString(&result, text);
}

void F_Ord(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, UTF8_Decode(Arg_GetString(args, 0)));
}

bool HandleParse_Split(const char* text, uint32_t* typeCode, int32_t* index)
{
    if (text == nullptr || std::strncmp(text, "ref ", 4) != 0) return false;
    const char* name = text + 4;
    const char* blank = std::strchr(name, ' ');
    if (blank == nullptr) return false;
    // The name ends at the first blank, so type names with a blank in them
    // are never found; the text itself is left as it is.
    char nameCopy[64];
    const size_t length = static_cast<size_t>(blank - name);
    if (length < sizeof nameCopy) {
        std::memcpy(nameCopy, name, length);
        nameCopy[length] = '\0';
        *typeCode = static_cast<uint32_t>(RefType_FromName(nameCopy));
    } else {
        *typeCode = 0xFFFFFFFFu;
    }
    *index = ReadIndex(blank + 1);
    return true;
}
