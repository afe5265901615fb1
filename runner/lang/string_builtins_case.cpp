// Letter case, and keeping only the letters or digits of a text.
#include <locale.h>
#include <wctype.h>

#include <cstring>

#include "runner/lang/string_builtins.h"
#include "runner/lang/string_builtins_internal.h"
#include "runner/core/utf8.h"
#include "runner/script/argument_getters.h"

using string_builtins::NextChar;

namespace {

// The C.UTF-8 tables map every letter of the 16-bit range, whatever locale
// the process runs in; the plain "C" locale would map ASCII only. The process
// locale is never switched, so nothing else sees a change.
locale_t CaseMappingLocale()
{
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return made != static_cast<locale_t>(nullptr) ? made
                                                      : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return locale;
}

enum class Case { Upper, Lower };

uint32_t MapCase(uint32_t c, Case to)
{
    // Only the 16-bit range is mapped; characters above it stay as they are.
    if (c > 0xFFFF) return c;
    const locale_t locale = CaseMappingLocale();
    const auto wide = static_cast<wint_t>(c);
    if (to == Case::Upper) return iswlower_l(wide, locale) ? static_cast<uint32_t>(towupper_l(wide, locale)) : c;
    return iswupper_l(wide, locale) ? static_cast<uint32_t>(towlower_l(wide, locale)) : c;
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

void F_StringLettersDigits(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                           RValue* args)
{
    KeepCharacters(result, args, [](unsigned char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); });
}
