// array_reverse(_ext), array_shuffle(_ext) and array_unique(_ext): one
// range of one array, into a new array or in place.
#include <unordered_set>
#include <utility>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/random.h"
#include "runner/core/value/conversions.h"
#include "runner/lang/array_builtins_internal.h"
#include "runner/script/argument_getters.h"

namespace {

RefArray* TakeArray(int32_t argc, RValue* args, bool mustBeMutable)
{
    return argc >= 1 ? Arg_GetArray(args, 0, mustBeMutable) : nullptr;
}

// 8 swaps per element, each of two positions drawn one after the other (the
// same position may come twice). Values move as they are.
void Shuffle(RValue* items, int32_t count)
{
    const int64_t swaps = 8 * static_cast<int64_t>(count);
    for (int64_t s = 0; s < swaps; ++s) {
        const uint32_t a = Random_IRandom(count);
        const uint32_t b = Random_IRandom(count);
        std::swap(items[a], items[b]);
    }
}

// The positions of the range whose values were not met earlier in the walk.
std::vector<int32_t> FirstOccurrences(const RefArray* array, const ArrayRange& range)
{
    std::vector<int32_t> positions;
    std::unordered_set<uint64_t> seen;
    for (int32_t k = 0; k < range.count; ++k) {
        const int32_t position = range.Position(k);
        if (seen.insert(RValue_ToHash(&array->m_pItems[position])).second) positions.push_back(position);
    }
    return positions;
}

}  // namespace

void F_ArrayReverse(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RefArray* reversed = ArrayBuiltins_NewResult(result, 0);
    const RefArray* array = TakeArray(argc, args, false);
    if (array == nullptr) return;
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 1);
    ArrayStorage_SetLength(reversed, range.count);
    GCContextScope context(reversed->m_pOwner);
    for (int32_t k = 0; k < range.count; ++k)
        RValue_CopyConstruct(&reversed->m_pItems[k], &array->m_pItems[range.Position(range.count - 1 - k)]);
}

void F_ArrayReverseExt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RefArray* array = TakeArray(argc, args, true);
    if (array == nullptr) return;
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 1);
    for (int32_t k = 0; k < range.count / 2; ++k)
        std::swap(array->m_pItems[range.Position(k)], array->m_pItems[range.Position(range.count - 1 - k)]);
    RValue_AssignReal(&result, range.count);
}

void F_ArrayShuffle(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RefArray* shuffled = ArrayBuiltins_NewResult(result, 0);
    const RefArray* array = TakeArray(argc, args, false);
    if (array == nullptr) return;
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 1);
    ArrayStorage_SetLength(shuffled, range.count);
    {
        GCContextScope context(shuffled->m_pOwner);
        for (int32_t k = 0; k < range.count; ++k)
            RValue_CopyConstruct(&shuffled->m_pItems[k], &array->m_pItems[range.Lowest() + k]);
    }
    Shuffle(shuffled->m_pItems, range.count);
}

void F_ArrayShuffleExt(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RefArray* array = TakeArray(argc, args, true);
    if (array == nullptr) return;
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 1);
    if (range.count > 0) Shuffle(array->m_pItems + range.Lowest(), range.count);
}

void F_ArrayUnique(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RefArray* unique = ArrayBuiltins_NewResult(result, 0);
    const RefArray* array = TakeArray(argc, args, false);
    if (array == nullptr) return;
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 1);
    const std::vector<int32_t> positions = FirstOccurrences(array, range);
    ArrayStorage_SetLength(unique, static_cast<int32_t>(positions.size()));
    GCContextScope context(unique->m_pOwner);
    for (size_t j = 0; j < positions.size(); ++j)
        RValue_CopyConstruct(&unique->m_pItems[j], &array->m_pItems[positions[j]]);
}

void F_ArrayUniqueExt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RefArray* array = TakeArray(argc, args, true);
    if (array == nullptr) return;
    const ArrayRange range = ArrayRange_FromArguments(array->m_length, argc, args, 1);
    const std::vector<int32_t> positions = FirstOccurrences(array, range);
    // The j-th distinct value lies at walk step j or later, so writing them in
    // order never overwrites one still to be moved.
    for (size_t j = 0; j < positions.size(); ++j) {
        const int32_t target = range.Position(static_cast<int32_t>(j));
        if (target != positions[j]) ArrayBuiltins_Store(array, target, &array->m_pItems[positions[j]]);
    }
    RValue_AssignReal(&result, static_cast<double>(positions.size()));
}
