// The DS group's table: the data-structure registry, lists and maps.
#include "runner/bindings/builtin_groups.h"
#include "runner/collections/ds_builtins.h"

namespace {

// An argument count of -1 marks a built-in without one fixed count, as with ds_list_add, which can
// take several values in one call. Eight of the 57 rows have a null handler and, by the rule in
// builtin_groups.h, take no index. That affects the rows behind them: ds_list_shuffle is the 20th
// row and takes the group's 20th index, but ds_list_set, the 23rd row, takes the 21st because
// ds_list_write and ds_list_read are open. Giving an open row a handler moves each later index up
// by one, in this group and in those registered after it.
constexpr BuiltinRow kDSRows[] = {
    {"ds_set_precision", F_DsSetPrecision, 1},
    {"ds_exists", F_DsExists, 2},
    {"ds_list_create", F_DsListCreate, 0},
    {"ds_list_destroy", F_DsListDestroy, 1},
    {"ds_list_clear", F_DsListClear, 1},
    {"ds_list_copy", F_DsListCopy, 2},
    {"ds_list_size", F_DsListSize, 1},
    {"ds_list_empty", F_DsListEmpty, 1},
    {"ds_list_add", F_DsListAdd, -1},
    {"ds_list_insert", F_DsListInsert, 3},
    {"ds_list_replace", F_DsListReplace, 3},
    {"ds_list_delete", F_DsListDelete, 2},
    {"ds_list_find_index", F_DsListFindIndex, 2},
    {"ds_list_find_value", F_DsListFindValue, 2},
    {"ds_list_is_map", F_DsListIsMap, 2},
    {"ds_list_is_list", F_DsListIsList, 2},
    {"ds_list_mark_as_list", F_DsListMarkAsList, 2},
    {"ds_list_mark_as_map", F_DsListMarkAsMap, 2},
    {"ds_list_sort", F_DsListSort, 2},
    {"ds_list_shuffle", F_DsListShuffle, 1},
    // Open until a later wave's text forms of the structures.
    {"ds_list_write", nullptr, 1},
    {"ds_list_read", nullptr, 2},
    {"ds_list_set", F_DsListSet, 3},
    {"ds_list_set_post", F_DsListSetPost, 3},
    {"ds_list_set_pre", F_DsListSetPre, 3},
    {"ds_map_create", F_DsMapCreate, 0},
    {"ds_map_destroy", F_DsMapDestroy, 1},
    {"ds_map_clear", F_DsMapClear, 1},
    {"ds_map_copy", F_DsMapCopy, 2},
    {"ds_map_size", F_DsMapSize, 1},
    {"ds_map_empty", F_DsMapEmpty, 1},
    {"ds_map_add", F_DsMapAdd, 3},
    {"ds_map_set", F_DsMapSet, 3},
    {"ds_map_set_pre", F_DsMapSetPre, 3},
    {"ds_map_set_post", F_DsMapSetPost, 3},
    {"ds_map_add_list", F_DsMapAddList, 3},
    {"ds_map_add_map", F_DsMapAddMap, 3},
    {"ds_map_replace", F_DsMapReplace, 3},
    {"ds_map_replace_list", F_DsMapReplaceList, 3},
    {"ds_map_replace_map", F_DsMapReplaceMap, 3},
    {"ds_map_delete", F_DsMapDelete, 2},
    {"ds_map_exists", F_DsMapExists, 2},
    {"ds_map_keys_to_array", F_DsMapKeysToArray, -1},
    {"ds_map_values_to_array", F_DsMapValuesToArray, -1},
    {"ds_map_find_value", F_DsMapFindValue, 2},
    {"ds_map_is_map", F_DsMapIsMap, 2},
    {"ds_map_is_list", F_DsMapIsList, 2},
    {"ds_map_find_previous", F_DsMapFindPrevious, 2},
    {"ds_map_find_next", F_DsMapFindNext, 2},
    {"ds_map_find_first", F_DsMapFindFirst, 1},
    {"ds_map_find_last", F_DsMapFindLast, 1},
    // Open until a later wave's text forms of the structures and secure map files.
    {"ds_map_write", nullptr, 1},
    {"ds_map_read", nullptr, 2},
    {"ds_map_secure_save", nullptr, 2},
    {"ds_map_secure_load", nullptr, 1},
    {"ds_map_secure_load_buffer", nullptr, 1},
    {"ds_map_secure_save_buffer", nullptr, 2},
};

}  // namespace

// Passes on the open rows too. Nothing is filtered here, so the code that registers or calls rows
// has to deal with a null handler. With the present table 49 of the 57 rows carry one.
std::span<const BuiltinRow> BuiltinGroup_DS() { return kDSRows; }
