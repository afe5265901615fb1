// Counting, finding and replacing substrings, and prefix and suffix tests.
// Matches are tried at character starts only and compare bytes exactly.
#include <cstring>

#include "runner/lang/string_builtins.h"
#include "runner/lang/string_builtins_internal.h"
#include "runner/script/argument_getters.h"

using string_builtins::NextChar;

namespace {

struct Needle {
    const char* text;
    size_t length;
};

// The substring and text of the search built-ins, substring first.
struct Search {
    Needle needle;
    const char* text;
    size_t textLength;

    explicit Search(const RValue* args)
    {
        needle.text = Arg_GetString(args, 0);
        needle.length = std::strlen(needle.text);
        text = Arg_GetString(args, 1);
        textLength = std::strlen(text);
    }

    bool Fits(const char* p) const { return static_cast<size_t>(text + textLength - p) >= needle.length; }
    bool MatchesAt(const char* p) const { return Fits(p) && std::memcmp(p, needle.text, needle.length) == 0; }
};

// The last match at or before character position last (1-based; the
// terminator's position is one past the last character), 0 when none.
// Character starts are walked forward and the last match kept, which finds
// what a backward search from last would find first.
double LastMatch(const Search& search, int64_t last)
{
    double found = 0;
    const char* p = search.text;
    for (int64_t position = 1; position <= last; ++position) {
        if (!search.Fits(p)) break;
        if (search.MatchesAt(p)) found = static_cast<double>(position);
        if (*p == '\0') break;
        p = NextChar(p);
    }
    return found;
}

// The first match at or after character position first (1-based), 0 when none.
double FirstMatch(const Search& search, int64_t first)
{
    const char* p = search.text;
    if (!string_builtins::SkipChars(&p, first - 1)) return 0;
    for (int64_t position = first; search.Fits(p); ++position) {
        if (search.MatchesAt(p)) return static_cast<double>(position);
        if (*p == '\0') break;
        p = NextChar(p);
    }
    return 0;
}

}  // namespace

void F_StringCount(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const Search search(args);
    double count = 0;
    // Moving one character after every match counts overlapping matches too.
    for (const char* p = search.text; *p != '\0'; p = NextChar(p))
        if (search.MatchesAt(p)) ++count;
    RValue_AssignReal(&result, count);
}

void F_StringPos(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const Search search(args);
    RValue_AssignReal(&result, FirstMatch(search, 1));
}

void F_StringPosExt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const Search search(args);
    const int32_t start = Arg_GetInt32(args, 2);
    RValue_AssignReal(&result, start < 0 ? 0 : FirstMatch(search, start > 1 ? start : 1));
}

void F_StringLastPos(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const Search search(args);
    // The terminator's place is not tried: an empty substring is found at the last character.
    const int64_t last = string_builtins::CountChars(search.text, search.text + search.textLength);
    RValue_AssignReal(&result, LastMatch(search, last));
}

void F_StringLastPosExt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const Search search(args);
    const int32_t start = Arg_GetInt32(args, 2);
    RValue_AssignReal(&result, start <= 0 ? 0 : LastMatch(search, start));
}

void F_StringStartsWith(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* text = Arg_GetString(args, 0);
    const char* prefix = Arg_GetString(args, 1);
    const size_t length = std::strlen(prefix);
    RValue_AssignBool(&result, std::strlen(text) >= length && std::memcmp(text, prefix, length) == 0);
}

void F_StringEndsWith(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* text = Arg_GetString(args, 0);
    const char* suffix = Arg_GetString(args, 1);
    const size_t textLength = std::strlen(text);
    const size_t length = std::strlen(suffix);
    RValue_AssignBool(&result, textLength >= length && std::memcmp(text + textLength - length, suffix, length) == 0);
}

// --- replacing -----------------------------------------------------------------------

void String_Replace(const char* source, char** out, const char* find, const char* replacement, bool all)
{
    if (source == nullptr) return;
    const size_t findLength = std::strlen(find);
    const size_t replacementLength = std::strlen(replacement);
    string_builtins::TextBuilder built(255);
    const char* copied = source;
    if (findLength > 0) {
        const char* p = source;
        while (*p != '\0') {
            if (std::strncmp(p, find, findLength) == 0) {
                built.Append(copied, static_cast<size_t>(p - copied));
                built.Append(replacement, replacementLength);
                p += findLength;
                copied = p;
                if (!all) break;
                continue;
            }
            // On to the next character start that could begin a match.
            p = NextChar(p);
            while (*p != '\0' && *p != find[0]) p = NextChar(p);
        }
    }
    built.Append(copied);
    *out = built.Release();
}

namespace {

void Replace(RValue& result, RValue* args, bool all)
{
    const char* text = Arg_GetString(args, 0);
    const char* find = Arg_GetString(args, 1);
    const char* replacement = Arg_GetString(args, 2);
    char* replaced = nullptr;
    String_Replace(text, &replaced, find, replacement, all);
    string_builtins::AdoptText(&result, replaced, std::strlen(replaced));
}

}  // namespace

void F_StringReplace(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    Replace(result, args, false);
}

void F_StringReplaceAll(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    Replace(result, args, true);
}
