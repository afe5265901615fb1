// Searching a range for values, and comparing whole arrays.
#include <utility>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/lang/array_builtins_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// Passes the global tolerance g_MathEpsilon, the same one DeepCompare uses, so searches and
// array_equals agree on single values. Only an outcome of 0 counts as equal.
bool Equal(const RValue* a, const RValue* b) { return RValue_Compare(a, b, g_MathEpsilon, false) == 0; }

// The position of the first element of the range equal to value, or -1.
int32_t FindValue(int32_t argc, RValue* args)
{
    // Both args[0] and args[1] are read below. With fewer arguments the search reports nothing and
    // answers "not found", which array_contains turns into false.
    if (argc < 2) return -1;
    const RefArray* array = Arg_GetArray(args, 0);
    if (array == nullptr) return -1;
    // Offset and length are optional arguments 2 and 3. For five elements and an offset of -2
    // alone, the range starts at 3 and covers two elements, 3 and 4.
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 2);
    for (int32_t k = 0; k < range.count; ++k) {
        const int32_t position = range.Position(k);
        // Answers the index in the array, not the step k. On a backward range the match nearest
        // the end is therefore found first.
        if (Equal(&array->m_pItems[position], &args[1])) return position;
    }
    return -1;
}

using ComparedPairs = std::vector<std::pair<const RefArray*, const RefArray*>>;

// Pairs already under comparison count as equal, so arrays that hold
// themselves compare in finite time.
int32_t DeepCompare(const RefArray* a, const RefArray* b, ComparedPairs& open)
{
    // A null record counts as length 0, so it equals an empty array, and the loop below never
    // dereferences it.
    const int32_t lengthA = a != nullptr ? a->m_length : 0;
    const int32_t lengthB = b != nullptr ? b->m_length : 0;
    if (lengthA != lengthB) return 1;
    // If a holds only itself and b only itself, comparing their elements meets the pair (a, b)
    // again, and this answers 0 instead of recursing forever.
    for (const auto& pair : open)
        if (pair.first == a && pair.second == b) return 0;
    open.emplace_back(a, b);
    int32_t outcome = 0;
    for (int32_t i = 0; i < lengthA && outcome == 0; ++i) {
        const RValue* x = &a->m_pItems[i];
        const RValue* y = &b->m_pItems[i];
        if (RValue_Kind(x) == VALUE_ARRAY && RValue_Kind(y) == VALUE_ARRAY)
            outcome = DeepCompare(x->arr, y->arr, open);
        else
            outcome = RValue_Compare(x, y, g_MathEpsilon, false);
    }
    // The list holds just the pairs on the current path, so this must undo the push above before
    // returning.
    open.pop_back();
    return outcome;
}

// An array value without a record counts as an empty array here; anything
// else is left to the getter to report.
bool IsArrayArgument(const RValue* args, int32_t index)
{
    if (RValue_Kind(&args[index]) == VALUE_ARRAY) return true;
    // Called only for the error it reports; its answer is dropped.
    Arg_GetArray(args, index);
    return false;
}

}  // namespace

void F_ArrayGetIndex(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, FindValue(argc, args));
}

void F_ArrayContains(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RValue_AssignBool(&result, FindValue(argc, args) >= 0);
}

void F_ArrayContainsExt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    // Set first, so that each early return below answers false.
    RValue_AssignBool(&result, false);
    if (argc < 2) return;
    const RefArray* array = Arg_GetArray(args, 0);
    if (array == nullptr) return;
    const RefArray* values = Arg_GetArray(args, 1);
    if (values == nullptr) return;
    const bool requireAll = argc >= 3 && Arg_GetBool(args, 2);
    // An empty value list answers true in both modes, before offset and length are read.
    if (values->m_length == 0) {
        RValue_AssignBool(&result, true);
        return;
    }
    // The requireAll flag takes argument 2, so the offset is argument 3 here, one later than in
    // FindValue.
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 3);
    int32_t matches = 0;
    for (int32_t k = 0; k < range.count; ++k) {
        const RValue* element = &array->m_pItems[range.Position(k)];
        bool match = false;
        for (int32_t v = 0; v < values->m_length && !match; ++v) match = Equal(element, &values->m_pItems[v]);
        if (!match) continue;
        // One matching element settles the answer in this mode, so the rest of the range is not
        // visited.
        if (!requireAll) {
            RValue_AssignBool(&result, true);
            return;
        }
        ++matches;
    }
    if (requireAll) RValue_AssignBool(&result, matches == values->m_length);
}

// Answers 0 for equal arrays. Other outcomes only mean "different": a length mismatch gives 1
// whichever array is longer, so this cannot serve as an ordering.
int32_t Array_DeepCompare(const RefArray* a, const RefArray* b)
{
    ComparedPairs open;
    return DeepCompare(a, b, open);
}

void F_ArrayEquals(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RValue_AssignBool(&result, false);
    // Surplus arguments are reported, yet the first two are still compared if the report returns.
    // With fewer than two, args[1] must not be read.
    if (argc != 2) {
        Error_Show("array_equals :: takes 2 arguments");
        if (argc < 2) return;
    }
    // After this check either record may still be null, which DeepCompare accepts.
    if (!IsArrayArgument(args, 0) || !IsArrayArgument(args, 1)) return;
    RValue_AssignBool(&result, Array_DeepCompare(args[0].arr, args[1].arr) == 0);
}
