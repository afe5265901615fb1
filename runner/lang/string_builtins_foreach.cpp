// string_foreach: a callback for each character of a range of the text.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/core/object/method_call.h"
#include "runner/core/string/utf8.h"
#include "runner/lang/string_builtins.h"
#include "runner/lang/string_builtins_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// The two arguments of one callback, released however the call ends.
class CharacterArguments {
public:
    CharacterArguments(const char* character, double position)
    {
        // Both start out undefined so that the destructor finds a valid value to release even if
        // the callback leaves no result.
        RValue_InitUndefined(&m_values[0]);
        RValue_InitUndefined(&m_result);
        string_builtins::SetTextRange(&m_values[0], character,
                                      static_cast<size_t>(string_builtins::NextChar(character) - character));
        RValue_InitReal(&m_values[1], position);
    }
    ~CharacterArguments()
    {
        RValue_Release(&m_values[0]);
        RValue_Release(&m_result);
    }
    // A copy would release the same string and result a second time.
    CharacterArguments(const CharacterArguments&) = delete;
    CharacterArguments& operator=(const CharacterArguments&) = delete;

    RValue* Values() { return m_values; }
    RValue* Result() { return &m_result; }

private:
    RValue m_values[2];
    RValue m_result;
};

// NaN becomes 0 and fractions are cut toward zero ahead of the casts to int64_t, which are
// undefined for NaN.
double ToWalkNumber(double value) { return std::isnan(value) ? 0.0 : std::trunc(value); }

}  // namespace

void F_StringForeach(RValue& /*result*/, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc < 2) return;
    const char* text = Arg_GetString(args, 0);
    const RValue* method = Arg_GetMethod(args, 1, self, other);
    if (method == nullptr) return;
    const double length = UTF8_Length(text);

    double position = argc >= 3 ? Arg_GetReal(args, 2) : 1.0;
    double wanted = argc >= 4 ? Arg_GetReal(args, 3) : length;
    // A negative position counts from the end.
    if (position > 0) position -= 1;
    // With a length of 5, position 2 gives start 1, -1 gives 4 (the last character) and -9 is held
    // at 0. Position 0 acts like 1.
    const double start = ToWalkNumber(position >= 0 ? std::min(position, length) : std::max(position + length, 0.0));
    const bool forward = !(wanted < 0);
    // Going backward the character at start is visited too, hence start + 1.
    const double count = ToWalkNumber(forward ? std::min(wanted, length - start) : std::min(-wanted, start + 1));
    if (!(count > 0)) return;

    // The leftmost index visited, in either direction. For "abcd" with position 4 and a count of
    // -2, start is 3 and first is 2, so d is visited at position 4, then c at 3.
    const int64_t first = static_cast<int64_t>(forward ? start : start - count + 1);
    const int64_t visited = static_cast<int64_t>(count);
    const char* p = text;
    string_builtins::SkipChars(&p, first);
    auto* selfObject = reinterpret_cast<OVObjectBase*>(self);
    auto* otherObject = reinterpret_cast<OVObjectBase*>(other);
    // Every call gets fresh arguments and a 1-based position. What the callback returns is
    // released unread, so it cannot end the walk early.
    const auto visit = [&](const char* character, int64_t index) {
        CharacterArguments call(character, static_cast<double>(index + 1));
        Method_CallValueEx(selfObject, otherObject, call.Result(), method, 2, call.Values());
    };
    if (forward) {
        for (int64_t i = first; i < first + visited; ++i, p = string_builtins::NextChar(p)) visit(p, i);
        return;
    }
    // Characters cannot be found walking backward: their starts are noted
    // first. A walk from the end begins at the terminator.
    std::vector<const char*> starts;
    starts.reserve(static_cast<size_t>(visited));
    for (int64_t i = 0; i < visited; ++i, p = string_builtins::NextChar(p)) starts.push_back(p);
    // For "abc" with position 9 and a count of -2, the first call gets an empty string at position
    // 4, the second c at 3.
    for (int64_t i = visited - 1; i >= 0; --i) visit(starts[static_cast<size_t>(i)], first + i);
}
