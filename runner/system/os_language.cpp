// The user's language and region, from LANG: "de_DE.UTF-8" is German in
// Germany. An unset, "C" or "POSIX" locale reads as English without a region.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "runner/core/value/value.h"
#include "runner/system/os_url.h"

namespace {

// The language (letters before any "_") or region (letters after it), at
// most 10.
void LangPart(bool region, char (&out)[16])
{
    out[0] = '\0';
    const char* lang = std::getenv("LANG");
    if (lang == nullptr || *lang == '\0' || std::strcmp(lang, "C") == 0 || std::strncmp(lang, "C.", 2) == 0 ||
        std::strcmp(lang, "POSIX") == 0) {
        if (!region) std::strcpy(out, "en");
        return;
    }
    const char* start = lang;
    if (region) {
        start = std::strchr(lang, '_');
        if (start == nullptr) return;
        ++start;
    }
    size_t n = 0;
    while (n < 10 && std::isalpha(static_cast<unsigned char>(start[n]))) {
        out[n] = start[n];
        ++n;
    }
    out[n] = '\0';
}

}  // namespace

void F_OsGetLanguage(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    char language[16];
    LangPart(false, language);
    RValue_InitString(&result, language);
}

void F_OsGetRegion(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    char region[16];
    LangPart(true, region);
    RValue_InitString(&result, region);
}
