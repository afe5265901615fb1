// array_concat, array_union and array_intersection: new arrays from the
// elements of every argument.
#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>

#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/conversions.h"
#include "runner/lang/array_builtins_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// The first argument that is no array is reported by the getter. An array
// value without a record counts as an empty array.
bool AllArrays(int32_t argc, RValue* args)
{
    for (int32_t i = 0; i < argc; ++i) {
        if (RValue_Kind(&args[i]) != VALUE_ARRAY) {
            // Called only for its report; the returned pointer is not needed.
            Arg_GetArray(args, i);
            return false;
        }
    }
    return true;
}

// The element loops run only while the index is below this length, so an array value without a
// record is never followed to its items.
int32_t LengthOf(const RValue* value) { return value->arr != nullptr ? value->arr->m_length : 0; }

int32_t TotalLength(int32_t argc, const RValue* args)
{
    // The sum is kept in 64 bits because the lengths together may pass the 32-bit limit: two
    // arrays of 1,500,000,000 elements give 3,000,000,000, which is caught below before the
    // narrowing cast.
    int64_t total = 0;
    for (int32_t i = 0; i < argc; ++i) total += LengthOf(&args[i]);
    if (total > INT32_MAX) MemoryManager::ReportAllocFailure(sizeof(RValue) * static_cast<uint64_t>(total));
    return static_cast<int32_t>(total);
}

}  // namespace

void F_ArrayConcat(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    // Checked before the result is created, so too few arguments leave the result untouched, while
    // an argument of the wrong kind leaves it an empty array.
    if (argc < 2) {
        Error_Show("array_concat :: needs at least 2 arguments to operate on");
        return;
    }
    RefArray* joined = ArrayBuiltins_NewResult(result, 0);
    if (!AllArrays(argc, args)) return;
    ArrayStorage_SetLength(joined, TotalLength(argc, args));
    // One write index runs on through all arguments. The length set above is exact, so no trimming
    // follows.
    int32_t at = 0;
    for (int32_t i = 0; i < argc; ++i)
        for (int32_t e = 0; e < LengthOf(&args[i]); ++e) ArrayBuiltins_Store(joined, at++, &args[i].arr->m_pItems[e]);
}

void F_ArrayUnion(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc < 2) {
        Error_Show("array_union :: needs at least 2 arguments to operate on");
        return;
    }
    RefArray* joined = ArrayBuiltins_NewResult(result, 0);
    if (!AllArrays(argc, args)) return;
    ArrayStorage_SetLength(joined, TotalLength(argc, args));
    // Elements count as the same value when RValue_ToHash gives them the same key. The set is
    // shared by all arguments, so repeats within one array and across arrays are both dropped.
    std::unordered_set<uint64_t> seen;
    int32_t count = 0;
    for (int32_t i = 0; i < argc; ++i) {
        for (int32_t e = 0; e < LengthOf(&args[i]); ++e) {
            const RValue* element = &args[i].arr->m_pItems[e];
            // The insert succeeds only for a key's first occurrence, which also fixes the order.
            // [1, 2, 2] and [2, 3] give [1, 2, 3], and the five reserved slots are cut to three.
            if (seen.insert(RValue_ToHash(element)).second) ArrayBuiltins_Store(joined, count++, element);
        }
    }
    RefArray_Resize(joined, count);
}

void F_ArrayIntersection(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc < 2) {
        Error_Show("array_intersection :: needs at least 2 arguments to operate on");
        return;
    }
    RefArray* common = ArrayBuiltins_NewResult(result, 0);
    if (!AllArrays(argc, args)) return;

    // A key's mark m says it occurs in each of arrays 1 to m; duplicates
    // within one array raise it only once.
    std::unordered_map<uint64_t, int32_t> marks;
    // The result holds distinct values found in every array, so it can't be longer than the
    // shortest one.
    int32_t smallest = LengthOf(&args[0]);
    // Array 0 is left for the last pass, which gives the result its order.
    for (int32_t k = 1; k < argc; ++k) {
        smallest = std::min(smallest, LengthOf(&args[k]));
        for (int32_t e = 0; e < LengthOf(&args[k]); ++e) {
            const uint64_t key = RValue_ToHash(&args[k].arr->m_pItems[e]);
            if (k == 1) {
                marks[key] = 1;
                continue;
            }
            const auto found = marks.find(key);
            // A mark rises only from k - 1 to k, so a key missing from one array stays behind for
            // good. With [3, 1, 2, 1], [1, 2] and [1, 3], the key of 1 reaches mark 2, the key of
            // 2 stays at 1 and 3 never gets a mark, so the result is [1].
            if (found != marks.end() && found->second == k - 1) found->second = k;
        }
    }

    ArrayStorage_SetLength(common, smallest);
    int32_t count = 0;
    for (int32_t e = 0; e < LengthOf(&args[0]); ++e) {
        const RValue* element = &args[0].arr->m_pItems[e];
        const auto found = marks.find(RValue_ToHash(element));
        if (found == marks.end() || found->second != argc - 1) continue;
        // The mark needed is at least 1 because argc is at least 2, so a mark of 0 can't match
        // again.
        found->second = 0;  // each value once
        ArrayBuiltins_Store(common, count++, element);
    }
    RefArray_Resize(common, count);
}
