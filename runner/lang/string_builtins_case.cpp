// Letter case, and keeping only the letters or digits of a text.
#include <cstring>

#include "platform/kernel/locale_text.h"
#include "runner/core/string/utf8.h"
#include "runner/lang/string_builtins.h"
#include "runner/lang/string_builtins_internal.h"
#include "runner/script/argument_getters.h"

using string_builtins::NextChar;

namespace {

enum class Case { Upper, Lower };

uint32_t MapCase(uint32_t c, Case to)
{
    // Only the 16-bit range is mapped, by the C.UTF-8 tables whatever locale
    // the process runs in; characters above it stay as they are.
    if (c > 0xFFFF) return c;
    if (to == Case::Upper) return LocaleText_IsLower(c) ? LocaleText_ToUpper(c) : c;
    return LocaleText_IsUpper(c) ? LocaleText_ToLower(c) : c;
}

void ConvertCase(RValue& result, const RValue* args, Case to)
{
    const char* text = Arg_GetString(args, 0);
    string_builtins::TextBuilder built(std::strlen(text));
    for (const char* p = text; *p != '\0';) {
        const char* next = NextChar(p);
        if (static_cast<size_t>(next - p) < string_builtins::LeadLength(static_cast<unsigned char>(*p))) {
            // A character cut short by the terminator has no code point to map: kept as it is.
            built.Append(p, static_cast<size_t>(next - p));
            break;
        }
        const uint32_t c = MapCase(UTF8_Next(&p), to);
        // The mapped character may need more bytes or fewer than the original.
        char* out = built.Reserve(4);
        char* cursor = out;
        UTF8_Encode(&cursor, c);
        built.Advance(static_cast<size_t>(cursor - out));
    }
    built.MoveTo(&result);
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The characters whose lead byte passes the test; the others are dropped whole.
template <typename Keep>
void KeepCharacters(RValue& result, const RValue* args, Keep keep)
{
    const char* text = Arg_GetString(args, 0);
    string_builtins::TextBuilder built(std::strlen(text));
    for (const char* p = text; *p != '\0';) {
        const char* next = NextChar(p);
        if (keep(static_cast<unsigned char>(*p))) built.Append(p, static_cast<size_t>(next - p));
        p = next;
    }
    built.MoveTo(&result);
}

}  // namespace

void F_StringUpper(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    ConvertCase(result, args, Case::Upper);
}

void F_StringLower(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    ConvertCase(result, args, Case::Lower);
}

void F_StringLetters(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    KeepCharacters(result, args, IsAsciiLetter);
}

void F_StringDigits(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    KeepCharacters(result, args, IsAsciiDigit);
}

void F_StringLettersDigits(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    KeepCharacters(result, args, [](unsigned char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); });
}
