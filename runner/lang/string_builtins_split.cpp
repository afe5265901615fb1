// Cutting a text into an array of pieces at one or several delimiters.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/lang/string_builtins.h"
#include "runner/lang/string_builtins_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// A copy: reading a later element can run a struct's toString, game code that
// may release the string an earlier element held.
struct Delimiter {
    std::string text;
    size_t length;
};

// Collects the pieces of one text as byte ranges, so that the array is made
// once, at its final size.
class Pieces {
public:
    Pieces(const char* text, bool removeEmpty, double maxSplits)
        : m_text(text), m_removeEmpty(removeEmpty), m_maxSplits(maxSplits)
    {}

    // The piece since the last cut ends at position, and the delimiter
    // after it is passed over. False once the splits allowed are used up.
    bool Cut(const char* position, size_t delimiterLength)
    {
        Add(m_cutAt, position);
        m_cutAt = position + delimiterLength;
        // A dropped empty piece still counts as a split.
        return ++m_splits < m_maxSplits;
    }

    const char* CutAt() const { return m_cutAt; }

    void Finish(RValue* result)
    {
        Add(m_cutAt, m_cutAt + std::strlen(m_cutAt));
        RefArray* array = string_builtins::SetNewArray(result, static_cast<int32_t>(m_ranges.size()));
        for (size_t i = 0; i < m_ranges.size(); ++i) {
            RValue* element = &array->m_pItems[i];
            string_builtins::SetTextRange(element, m_ranges[i].first, m_ranges[i].second);
        }
    }

private:
    void Add(const char* begin, const char* end)
    {
        if (begin == end && m_removeEmpty) return;
        m_ranges.emplace_back(begin, static_cast<size_t>(end - begin));
    }

    const char* m_text;
    const char* m_cutAt = m_text;
    bool m_removeEmpty;
    double m_maxSplits;
    double m_splits = 0;
    std::vector<std::pair<const char*, size_t>> m_ranges;
};

// A one-element array holding the value as it was passed.
void SetArrayOfValue(RValue* result, const RValue* value)
{
    RefArray* array = string_builtins::SetNewArray(result, 1);
    GCContextScope filling(RefArray_OwnerObject(array));
    RValue_CopyConstruct(&array->m_pItems[0], value);
}

bool RemoveEmpty(int32_t argc, const RValue* args) { return argc >= 3 && Arg_GetBool(args, 2); }
double MaxSplits(int32_t argc, const RValue* args) { return argc >= 4 ? Arg_GetReal(args, 3) : 2147483647.0; }

}  // namespace

void F_StringSplit(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc < 2) {
        // Without a delimiter there is nothing to cut at, as with an empty one.
        if (argc == 1)
            SetArrayOfValue(&result, &args[0]);
        else
            string_builtins::SetNewArray(&result, 0);
        return;
    }
    const char* text = Arg_GetString(args, 0);
    const char* delimiter = Arg_GetString(args, 1);
    const bool removeEmpty = RemoveEmpty(argc, args);
    const double maxSplits = MaxSplits(argc, args);
    const size_t delimiterLength = std::strlen(delimiter);
    if (!(maxSplits > 0) || delimiterLength == 0) {
        SetArrayOfValue(&result, &args[0]);
        return;
    }

    Pieces pieces(text, removeEmpty, maxSplits);
    const char* end = text + std::strlen(text);
    const char* p = text;
    while (static_cast<size_t>(end - p) >= delimiterLength) {
        if (std::memcmp(p, delimiter, delimiterLength) == 0) {
            if (!pieces.Cut(p, delimiterLength)) break;
            p = pieces.CutAt();
        } else {
            p = string_builtins::NextChar(p);
        }
    }
    pieces.Finish(&result);
}

void F_StringSplitExt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    string_builtins::SetNewArray(&result, 0);
    if (argc < 2 || RValue_Kind(&args[1]) != VALUE_ARRAY) {
        Error_Show("string_split_ext :: argument 1 is not an array");
        return;
    }
    const char* text = Arg_GetString(args, 0);
    const bool removeEmpty = RemoveEmpty(argc, args);
    const double maxSplits = MaxSplits(argc, args);
    if (!(maxSplits > 0)) {
        SetArrayOfValue(&result, &args[0]);
        return;
    }

    // Empty delimiters never match and are left out. The length is read on
    // every pass, since a toString may also shorten the array.
    std::vector<Delimiter> delimiters;
    size_t shortest = SIZE_MAX;
    const RefArray* array = args[1].arr;
    for (int32_t i = 0; array != nullptr && i < array->m_length; ++i) {
        const char* delimiter = Arg_GetString(array->m_pItems, i);
        const size_t length = std::strlen(delimiter);
        if (length == 0) continue;
        delimiters.push_back({delimiter, length});
        shortest = std::min(shortest, length);
    }

    Pieces pieces(text, removeEmpty, maxSplits);
    const char* end = text + std::strlen(text);
    const char* p = text;
    // The walk ends where no delimiter fits in the rest any more.
    while (!delimiters.empty() && static_cast<size_t>(end - p) >= shortest) {
        // The first delimiter in array order that follows is the cut, not the longest.
        const auto match = std::find_if(delimiters.begin(), delimiters.end(), [&](const Delimiter& d) {
            return static_cast<size_t>(end - p) >= d.length && std::memcmp(p, d.text.data(), d.length) == 0;
        });
        if (match == delimiters.end()) {
            p = string_builtins::NextChar(p);
            continue;
        }
        if (!pieces.Cut(p, match->length)) break;
        p = pieces.CutAt();
    }
    pieces.Finish(&result);
}
