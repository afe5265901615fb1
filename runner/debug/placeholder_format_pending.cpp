// Stand-in for the shared placeholder formatter of the string built-ins:
// the same result, without the cached placeholder texts.
#include <cstdio>
#include <cstring>
#include <string>

#include "runner/core/string_helpers.h"
#include "runner/debug/placeholder_format.h"

namespace {

// The length of the placeholder for a text at position, 0 when none.
size_t MatchPlaceholder(const char* position, int32_t count, int32_t* index)
{
    for (int32_t i = 0; i < count; ++i) {
        char placeholder[16];
        std::snprintf(placeholder, sizeof placeholder, "{%d}", i);
        // Placeholder texts are kept in 6 bytes: from index 1000 on the closing brace is cut.
        placeholder[5] = '\0';
        const size_t length = std::strlen(placeholder);
        if (std::strncmp(position, placeholder, length) == 0) {
            *index = i;
            return length;
        }
    }
    return 0;
}

}  // namespace

char* String_FormatPlaceholders(const char* format, const char* const* texts, int32_t count)
{
    if (format == nullptr) return String_Duplicate("");
    std::string out;
    const char* copyFrom = format;
    const char* scan = std::strchr(format, '{');
    while (scan != nullptr) {
        int32_t index = 0;
        if (const size_t length = MatchPlaceholder(scan, count, &index)) {
            out.append(copyFrom, static_cast<size_t>(scan - copyFrom));
            out.append(texts[index] != nullptr ? texts[index] : "");
            scan += length;
            copyFrom = scan;
        } else {
            ++scan;
        }
        scan = std::strchr(scan, '{');
    }
    out.append(copyFrom);
    return String_Duplicate(out.c_str());
}
