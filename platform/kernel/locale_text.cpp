/*
 * Runs number parsing and single-character case work against two locale objects, each made on
 * first use and kept for the life of the process, so a setlocale elsewhere does not change their
 * results; only the caseless compare follows the process's locale.
 */
#include "platform/kernel/locale_text.h"

#include <locale.h>
#include <stdlib.h>
#include <strings.h>
#include <wctype.h>

namespace {

locale_t NumberLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

locale_t CaseLocale()
{
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return made != static_cast<locale_t>(nullptr) ? made
                                                      : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return locale;
}

}  // namespace

double LocaleText_ParseReal(const char* text, char** end) { return strtod_l(text, end, NumberLocale()); }

int64_t LocaleText_ParseInteger(const char* text, char** end, int base)
{
    // A number beyond 64 bits comes back clamped to the nearest limit with errno set to ERANGE;
    // base 0 takes the base from the prefix, so "0x1F" reads as 31.
    return static_cast<int64_t>(strtoll_l(text, end, base, NumberLocale()));
}

int LocaleText_CompareNoCase(const char* a, const char* b) { return strcasecmp(a, b); }

bool LocaleText_IsLower(uint32_t character) { return iswlower_l(static_cast<wint_t>(character), CaseLocale()) != 0; }

bool LocaleText_IsUpper(uint32_t character) { return iswupper_l(static_cast<wint_t>(character), CaseLocale()) != 0; }

uint32_t LocaleText_ToLower(uint32_t character)
{
    return static_cast<uint32_t>(towlower_l(static_cast<wint_t>(character), CaseLocale()));
}

uint32_t LocaleText_ToUpper(uint32_t character)
{
    return static_cast<uint32_t>(towupper_l(static_cast<wint_t>(character), CaseLocale()));
}
