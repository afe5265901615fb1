// Trimming white space, or a set of substrings, from the ends of a text.
#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/string/utf8.h"
#include "runner/lang/string_builtins.h"
#include "runner/lang/string_builtins_internal.h"
#include "runner/script/argument_getters.h"

using string_builtins::NextChar;
using string_builtins::UTF8_IsSpace;

namespace {

// An element of a trim set already known to be a string.
const char* SetElement(const RefArray* set, int32_t i, size_t* length)
{
    const char* text = RValue_GetStringOrEmpty(&set->m_pItems[i]);
    *length = std::strlen(text);
    return text;
}

bool AllStrings(const RefArray* set)
{
    // A null set passes as one with no elements, so it trims nothing and is not an error.
    if (set == nullptr) return true;
    for (int32_t i = 0; i < set->m_length; ++i)
        if (RValue_Kind(&set->m_pItems[i]) != VALUE_STRING) return false;
    return true;
}

const char* SkipSpace(const char* p)
{
    while (*p != '\0' && UTF8_IsSpace(UTF8_Decode(p))) p = NextChar(p);
    return p;
}

// The end of the last character that is not white space.
const char* LastNonSpaceEnd(const char* p)
{
    // A text of nothing but white space leaves end at its start, which gives the caller an empty
    // range.
    const char* end = p;
    // The walk goes forward over whole characters and remembers the last good end: for "a b " end
    // becomes 1, then 3, and the final space leaves it at 3.
    while (*p != '\0') {
        const char* next = NextChar(p);
        if (!UTF8_IsSpace(UTF8_Decode(p))) end = next;
        p = next;
    }
    return end;
}

// The values index kNames, so the order here and the order of its rows must change together.
enum class Ends { Start, End, Both };

struct TrimNames {
    const char* countMessage;
    const char* setMessage;
};

constexpr TrimNames kNames[] = {
    {"string_trim_start:: function expects either 1 or 2 arguments",
     "string_trim_start :: argument1 should be an array of strings"},
    {"string_trim_end :: function expects either 1 or 2 arguments",
     "string_trim_end :: argument1 should be an array of strings"},
    {"string_trim :: function expects either 1 or 2 arguments",
     "string_trim :: argument1 should be an array of strings"},
};

void Trim(RValue& result, int32_t argc, RValue* args, Ends ends)
{
    const TrimNames& names = kNames[static_cast<int>(ends)];
    if (argc != 1 && argc != 2) {
        Error_Show("%s", names.countMessage);
        return;
    }
    const char* begin = Arg_GetString(args, 0);
    const char* end = nullptr;
    if (argc == 1) {
        // The start is trimmed first because the search for the end begins at the moved begin; an
        // all-space text then has both at its terminator.
        if (ends != Ends::End) begin = SkipSpace(begin);
        end = ends != Ends::Start ? LastNonSpaceEnd(begin) : begin + std::strlen(begin);
    } else {
        const bool isArray = RValue_Kind(&args[1]) == VALUE_ARRAY;
        const RefArray* set = isArray ? args[1].arr : nullptr;
        const int32_t offset = isArray && ends != Ends::End ? String_TrimStartSet(begin, set) : 0;
        if (offset >= 0) begin += offset;
        // The end is trimmed from the moved begin, so the two trims cannot overlap: "aba" with the
        // set "ab", "ba" loses "ab" at the start, and the remaining "a" is too short for "ba". A
        // second argument that is no array, or a set refused by either routine, ends up as -1.
        const int32_t length = !isArray || offset < 0 ? -1
                               : ends != Ends::Start  ? String_TrimEndSet(begin, set)
                                                      : static_cast<int32_t>(std::strlen(begin));
        if (length < 0) {
            Error_Show("%s", names.setMessage);
            return;
        }
        end = begin + length;
    }
    string_builtins::SetTextRange(&result, begin, static_cast<size_t>(end - begin));
}

}  // namespace

int32_t String_TrimStartSet(const char* text, const RefArray* set)
{
    if (!AllStrings(set)) return -1;
    const char* p = text;
    for (int32_t i = 0; set != nullptr && i < set->m_length;) {
        size_t length = 0;
        const char* element = SetElement(set, i, &length);
        // An empty element would match without moving p and restart the loop forever, so it is
        // skipped. The comparison stops at the terminator of the text, so an element longer than
        // the rest simply fails.
        if (length > 0 && std::strncmp(p, element, length) == 0) {
            p += length;
            // Each match starts the set over, so trimming ends only after a full pass without a
            // match. Earlier elements win: "abc" with "a", "ab" keeps "bc", but with "ab", "a" it
            // keeps "c".
            i = 0;
        } else {
            ++i;
        }
    }
    return static_cast<int32_t>(p - text);
}

int32_t String_TrimEndSet(const char* text, const RefArray* set)
{
    if (!AllStrings(set)) return -1;
    size_t end = std::strlen(text);
    for (int32_t i = 0; set != nullptr && i < set->m_length;) {
        size_t length = 0;
        const char* element = SetElement(set, i, &length);
        // The length test keeps the pointer from going before the start of the text. With the set
        // "/", ".", the text "path/.." goes from 7 bytes to 6, 5 and then 4, leaving "path".
        if (length > 0 && length <= end && std::memcmp(text + end - length, element, length) == 0) {
            end -= length;
            i = 0;
        } else {
            ++i;
        }
    }
    return static_cast<int32_t>(end);
}

void F_StringTrim(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    Trim(result, argc, args, Ends::Both);
}

void F_StringTrimStart(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    Trim(result, argc, args, Ends::Start);
}

void F_StringTrimEnd(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    Trim(result, argc, args, Ends::End);
}
