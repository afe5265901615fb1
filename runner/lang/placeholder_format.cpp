// The placeholder formatter behind string, string_ext and the debug-message
// built-ins.
#include "runner/lang/placeholder_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/lang/string_builtins_internal.h"

namespace {

// Five characters and the terminator: "{999}" is the last complete one.
struct PlaceholderText {
    char text[6];
};

// Every placeholder text printed so far, entry i holding "{i}"; printed once
// and reused by every later call. It only grows and lives as long as the
// process, so it is never freed.
struct PlaceholderTexts {
    PlaceholderText* entries = nullptr;
    int32_t count = 0;
};
PlaceholderTexts g_PlaceholderTexts;

void GrowPlaceholderTexts(int32_t count)
{
    if (count <= g_PlaceholderTexts.count) return;
    g_PlaceholderTexts.entries = static_cast<PlaceholderText*>(
        MM_ReAlloc(g_PlaceholderTexts.entries, sizeof(PlaceholderText) * static_cast<uint64_t>(count)));
    for (int32_t i = g_PlaceholderTexts.count; i < count; ++i) {
        // Cut, not refused: "{1000" is the text of index 1000.
        char printed[16];
        const size_t length = static_cast<size_t>(std::snprintf(printed, sizeof printed, "{%d}", i));
        const size_t kept = std::min(length, sizeof(PlaceholderText::text) - 1);
        char* text = g_PlaceholderTexts.entries[i].text;
        std::memcpy(text, printed, kept);
        text[kept] = '\0';
    }
    g_PlaceholderTexts.count = count;
}

// The first placeholder, in index order, whose text follows at position;
// -1 when none does. length receives the placeholder's length.
int32_t MatchPlaceholder(const char* position, int32_t count, size_t* length)
{
    // Every placeholder is a brace and a digit before anything else.
    if (position[1] < '0' || position[1] > '9') return -1;
    for (int32_t i = 0; i < count; ++i) {
        const char* text = g_PlaceholderTexts.entries[i].text;
        const size_t textLength = std::strlen(text);
        if (std::strncmp(position, text, textLength) == 0) {
            *length = textLength;
            return i;
        }
    }
    return -1;
}

}  // namespace

char* String_FormatPlaceholders(const char* format, const char* const* texts, int32_t count)
{
    string_builtins::TextBuilder out(128);
    if (format == nullptr) return out.Release();
    if (count <= 0) {
        out.Append(format);
        return out.Release();
    }
    GrowPlaceholderTexts(count);

    // The scan steps by characters, so a "{" byte inside a character (a lead
    // byte that takes it along) starts no placeholder.
    const char* copied = format;
    const char* scan = format;
    while (*scan != '\0') {
        size_t length = 0;
        const int32_t index = *scan == '{' ? MatchPlaceholder(scan, count, &length) : -1;
        if (index < 0) {
            scan = string_builtins::NextChar(scan);
            continue;
        }
        out.Append(copied, static_cast<size_t>(scan - copied));
        if (texts[index] != nullptr) out.Append(texts[index]);
        scan += length;
        copied = scan;
    }
    out.Append(copied);
    return out.Release();
}
