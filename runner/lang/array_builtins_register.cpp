/*
 * Puts the array functions of the script language into the built-in table. A constant list pairs
 * each script name with its handler and argument count, and a single pass over that list makes one
 * registration call per row. No array is touched here; the handlers run later, when scripts call
 * them by name.
 */
#include "runner/lang/array_builtins_internal.h"
#include "runner/script/builtin_table.h"

namespace {

struct ArrayRow {
    // The names are string literals, so the pointers stay valid for the whole run. Two names may
    // share one routine: array_length and array_length_1d both reach F_ArrayLength.
    const char* name;
    BuiltinRoutine routine;
    int32_t argumentCount;  // -1: any number; the table does not check it
};

// The rows' order fixes their indexes in the built-in table.
constexpr ArrayRow kRows[] = {
    {"array_length", F_ArrayLength, 1},
    {"array_length_1d", F_ArrayLength, 1},
    {"array_length_2d", F_ArrayLength2D, 2},
    {"array_height_2d", F_ArrayHeight2D, 1},
    {"array_get", F_ArrayGet, 2},
    {"array_set", F_ArraySet, 3},
    {"array_set_pre", F_ArraySetPre, 3},
    {"array_set_post", F_ArraySetPost, 3},
    {"array_get_2D", F_ArrayGet2D, 2},
    {"array_set_2D", F_ArraySet2D, 3},
    {"array_set_2D_pre", F_ArraySet2DPre, 3},
    {"array_set_2D_post", F_ArraySet2DPost, 3},
    {"array_equals", F_ArrayEquals, 2},
    {"array_create", F_ArrayCreate, -1},
    {"array_copy", F_ArrayCopy, 5},
    {"array_resize", F_ArrayResize, 2},
    {"array_push", F_ArrayPush, -1},
    {"array_pop", F_ArrayPop, 1},
    {"array_shift", F_ArrayShift, 1},
    {"array_insert", F_ArrayInsert, -1},
    {"array_delete", F_ArrayDelete, 3},
    {"array_sort", F_ArraySort, 2},
    {"array_shuffle", F_ArrayShuffle, -1},
    {"array_shuffle_ext", F_ArrayShuffleExt, -1},
    {"array_first", F_ArrayFirst, 1},
    {"array_last", F_ArrayLast, 1},
    {"array_create_ext", F_ArrayCreateExt, 2},
    {"array_find_index", F_ArrayFindIndex, -1},
    {"array_get_index", F_ArrayGetIndex, -1},
    {"array_contains", F_ArrayContains, -1},
    {"array_contains_ext", F_ArrayContainsExt, -1},
    {"array_any", F_ArrayAny, -1},
    {"array_all", F_ArrayAll, -1},
    {"array_foreach", F_ArrayForeach, -1},
    {"array_reduce", F_ArrayReduce, -1},
    {"array_filter", F_ArrayFilter, -1},
    {"array_filter_ext", F_ArrayFilterExt, -1},
    {"array_map", F_ArrayMap, -1},
    {"array_map_ext", F_ArrayMapExt, -1},
    {"array_copy_while", F_ArrayCopyWhile, -1},
    {"array_unique", F_ArrayUnique, -1},
    {"array_unique_ext", F_ArrayUniqueExt, -1},
    {"array_reverse", F_ArrayReverse, -1},
    {"array_reverse_ext", F_ArrayReverseExt, -1},
    {"array_concat", F_ArrayConcat, -1},
    {"array_union", F_ArrayUnion, -1},
    {"array_intersection", F_ArrayIntersection, -1},
    {"@@array_set_owner@@", F_ArraySetOwner, 1},
};

}  // namespace

// Because indexes follow registration order, a row inserted ahead of array_push would move
// array_push and the rows after it up by one. Code that relies on those indexes has to change with
// it.
void Array_RegisterBuiltins()
{
    // Walks from array_length to @@array_set_owner@@ without sorting or skipping, so the list
    // above is the exact order of registration.
    for (const ArrayRow& row : kRows) Builtin_Register(row.name, row.routine, row.argumentCount);
}
