// Texts rewritten as a whole: '#' line breaks, and numbers in fixed-point form.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runner/lang/string_builtins.h"
#include "runner/lang/string_builtins_internal.h"
#include "runner/script/argument_getters.h"

void F_StringHashToNewline(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* text = Arg_GetString(args, 0);
    string_builtins::TextBuilder built(std::strlen(text));
    bool afterBackslash = false;
    for (const char* p = text; *p != '\0';) {
        const char* next = string_builtins::NextChar(p);
        if (*p == '#' && afterBackslash) {
            // An escaped '#' stays itself and takes the backslash's place.
            built.Data()[built.Length() - 1] = '#';
            afterBackslash = false;
        } else if (*p == '#') {
            built.Append("\r\n", 2);
        } else {
            built.Append(p, static_cast<size_t>(next - p));
            afterBackslash = *p == '\\';
        }
        p = next;
    }
    built.MoveTo(&result);
}

void F_StringFormat(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    if (RValue_Kind(&args[0]) == VALUE_STRING) {
        RValue_Assign(&result, &args[0]);
        return;
    }
    const double value = Arg_GetReal(args, 0);
    const int64_t total = std::max(Arg_GetInt32(args, 1), 0);
    const int64_t decimals = std::max(Arg_GetInt32(args, 2), 0);
    // total counts the digits before the point; the width adds the point and the decimals.
    const int64_t width = total + (decimals > 0 ? 1 : 0) + decimals;
    const int fieldWidth = static_cast<int>(std::min<int64_t>(width, INT32_MAX));
    const int precision = static_cast<int>(decimals);
    const int length = std::snprintf(nullptr, 0, "%*.*f", fieldWidth, precision, value);
    // A text too long for the standard library to print comes out empty.
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    string_builtins::TextBuilder built(size);
    if (size > 0) {
        std::snprintf(built.Reserve(size), size + 1, "%*.*f", fieldWidth, precision, value);
        built.Advance(size);
    }
    built.MoveTo(&result);
}
