// The ds_* built-ins of the registry, maps and lists (the "DS.." group of the
// built-in registry).
//
// Structure arguments are references or plain indexes, checked through the
// argument getters: a wrong type or a dead id is reported naming the running
// built-in, and the built-in then does nothing. Every map built-in holds
// "DsMutex" from its argument check to its end; of the list built-ins only
// create and clear take it.
#pragma once

#include "runner/core/routines.h"

using DsBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

DsBuiltin F_DsSetPrecision;  // ds_set_precision
DsBuiltin F_DsExists;        // ds_exists

DsBuiltin F_DsListCreate;      // ds_list_create
DsBuiltin F_DsListDestroy;     // ds_list_destroy
DsBuiltin F_DsListClear;       // ds_list_clear
DsBuiltin F_DsListCopy;        // ds_list_copy
DsBuiltin F_DsListSize;        // ds_list_size
DsBuiltin F_DsListEmpty;       // ds_list_empty
DsBuiltin F_DsListAdd;         // ds_list_add
DsBuiltin F_DsListInsert;      // ds_list_insert
DsBuiltin F_DsListReplace;     // ds_list_replace
DsBuiltin F_DsListDelete;      // ds_list_delete
DsBuiltin F_DsListFindIndex;   // ds_list_find_index
DsBuiltin F_DsListFindValue;   // ds_list_find_value
DsBuiltin F_DsListIsMap;       // ds_list_is_map
DsBuiltin F_DsListIsList;      // ds_list_is_list
DsBuiltin F_DsListMarkAsList;  // ds_list_mark_as_list
DsBuiltin F_DsListMarkAsMap;   // ds_list_mark_as_map
DsBuiltin F_DsListSort;        // ds_list_sort
DsBuiltin F_DsListShuffle;     // ds_list_shuffle
DsBuiltin F_DsListSet;         // ds_list_set
DsBuiltin F_DsListSetPost;     // ds_list_set_post
DsBuiltin F_DsListSetPre;      // ds_list_set_pre

DsBuiltin F_DsMapCreate;         // ds_map_create
DsBuiltin F_DsMapDestroy;        // ds_map_destroy
DsBuiltin F_DsMapClear;          // ds_map_clear
DsBuiltin F_DsMapCopy;           // ds_map_copy
DsBuiltin F_DsMapSize;           // ds_map_size
DsBuiltin F_DsMapEmpty;          // ds_map_empty
DsBuiltin F_DsMapAdd;            // ds_map_add
DsBuiltin F_DsMapSet;            // ds_map_set
DsBuiltin F_DsMapSetPre;         // ds_map_set_pre
DsBuiltin F_DsMapSetPost;        // ds_map_set_post
DsBuiltin F_DsMapAddList;        // ds_map_add_list
DsBuiltin F_DsMapAddMap;         // ds_map_add_map
DsBuiltin F_DsMapReplace;        // ds_map_replace
DsBuiltin F_DsMapReplaceList;    // ds_map_replace_list
DsBuiltin F_DsMapReplaceMap;     // ds_map_replace_map
DsBuiltin F_DsMapDelete;         // ds_map_delete
DsBuiltin F_DsMapExists;         // ds_map_exists
DsBuiltin F_DsMapKeysToArray;    // ds_map_keys_to_array
DsBuiltin F_DsMapValuesToArray;  // ds_map_values_to_array
DsBuiltin F_DsMapFindValue;      // ds_map_find_value
DsBuiltin F_DsMapIsMap;          // ds_map_is_map
DsBuiltin F_DsMapIsList;         // ds_map_is_list
DsBuiltin F_DsMapFindPrevious;   // ds_map_find_previous
DsBuiltin F_DsMapFindNext;       // ds_map_find_next
DsBuiltin F_DsMapFindFirst;      // ds_map_find_first
DsBuiltin F_DsMapFindLast;       // ds_map_find_last

// Grids. ds_grid_set and ds_grid_get have a fast form too, without the bounds
// check, that the release-mode switch installs in their place.
DsBuiltin F_DsGridCreate;              // ds_grid_create
DsBuiltin F_DsGridDestroy;             // ds_grid_destroy
DsBuiltin F_DsGridCopy;                // ds_grid_copy
DsBuiltin F_DsGridResize;              // ds_grid_resize
DsBuiltin F_DsGridWidth;               // ds_grid_width
DsBuiltin F_DsGridHeight;              // ds_grid_height
DsBuiltin F_DsGridClear;               // ds_grid_clear
DsBuiltin F_DsGridSet;                 // ds_grid_set
DsBuiltin F_DsGridSetPre;              // ds_grid_set_pre
DsBuiltin F_DsGridSetPost;             // ds_grid_set_post
DsBuiltin F_DsGridAdd;                 // ds_grid_add
DsBuiltin F_DsGridMultiply;            // ds_grid_multiply
DsBuiltin F_DsGridSetRegion;           // ds_grid_set_region
DsBuiltin F_DsGridAddRegion;           // ds_grid_add_region
DsBuiltin F_DsGridMultiplyRegion;      // ds_grid_multiply_region
DsBuiltin F_DsGridSetDisk;             // ds_grid_set_disk
DsBuiltin F_DsGridAddDisk;             // ds_grid_add_disk
DsBuiltin F_DsGridMultiplyDisk;        // ds_grid_multiply_disk
DsBuiltin F_DsGridSetGridRegion;       // ds_grid_set_grid_region
DsBuiltin F_DsGridAddGridRegion;       // ds_grid_add_grid_region
DsBuiltin F_DsGridMultiplyGridRegion;  // ds_grid_multiply_grid_region
DsBuiltin F_DsGridGet;                 // ds_grid_get
DsBuiltin F_DsGridGetSum;              // ds_grid_get_sum
DsBuiltin F_DsGridGetMax;              // ds_grid_get_max
DsBuiltin F_DsGridGetMin;              // ds_grid_get_min
DsBuiltin F_DsGridGetMean;             // ds_grid_get_mean
DsBuiltin F_DsGridGetDiskSum;          // ds_grid_get_disk_sum
DsBuiltin F_DsGridGetDiskMax;          // ds_grid_get_disk_max
DsBuiltin F_DsGridGetDiskMin;          // ds_grid_get_disk_min
DsBuiltin F_DsGridGetDiskMean;         // ds_grid_get_disk_mean
DsBuiltin F_DsGridValueExists;         // ds_grid_value_exists
DsBuiltin F_DsGridValueX;              // ds_grid_value_x
DsBuiltin F_DsGridValueY;              // ds_grid_value_y
DsBuiltin F_DsGridValueDiskExists;     // ds_grid_value_disk_exists
DsBuiltin F_DsGridValueDiskX;          // ds_grid_value_disk_x
DsBuiltin F_DsGridValueDiskY;          // ds_grid_value_disk_y
DsBuiltin F_DsGridShuffle;             // ds_grid_shuffle
DsBuiltin F_DsGridSort;                // ds_grid_sort
DsBuiltin F_DsGridSetFast;             // ds_grid_set in release mode
DsBuiltin F_DsGridGetFast;             // ds_grid_get in release mode

DsBuiltin F_DsStackCreate;   // ds_stack_create
DsBuiltin F_DsStackDestroy;  // ds_stack_destroy
DsBuiltin F_DsStackClear;    // ds_stack_clear
DsBuiltin F_DsStackCopy;     // ds_stack_copy
DsBuiltin F_DsStackSize;     // ds_stack_size
DsBuiltin F_DsStackEmpty;    // ds_stack_empty
DsBuiltin F_DsStackPush;     // ds_stack_push
DsBuiltin F_DsStackPop;      // ds_stack_pop
DsBuiltin F_DsStackTop;      // ds_stack_top
DsBuiltin F_DsStackWrite;    // ds_stack_write
DsBuiltin F_DsStackRead;     // ds_stack_read

DsBuiltin F_DsQueueCreate;   // ds_queue_create
DsBuiltin F_DsQueueDestroy;  // ds_queue_destroy
DsBuiltin F_DsQueueClear;    // ds_queue_clear
DsBuiltin F_DsQueueCopy;     // ds_queue_copy
DsBuiltin F_DsQueueSize;     // ds_queue_size
DsBuiltin F_DsQueueEmpty;    // ds_queue_empty
DsBuiltin F_DsQueueEnqueue;  // ds_queue_enqueue
DsBuiltin F_DsQueueDequeue;  // ds_queue_dequeue
DsBuiltin F_DsQueueHead;     // ds_queue_head
DsBuiltin F_DsQueueTail;     // ds_queue_tail
DsBuiltin F_DsQueueWrite;    // ds_queue_write
DsBuiltin F_DsQueueRead;     // ds_queue_read

DsBuiltin F_DsPriorityCreate;          // ds_priority_create
DsBuiltin F_DsPriorityDestroy;         // ds_priority_destroy
DsBuiltin F_DsPriorityClear;           // ds_priority_clear
DsBuiltin F_DsPriorityCopy;            // ds_priority_copy
DsBuiltin F_DsPrioritySize;            // ds_priority_size
DsBuiltin F_DsPriorityEmpty;           // ds_priority_empty
DsBuiltin F_DsPriorityAdd;             // ds_priority_add
DsBuiltin F_DsPriorityChangePriority;  // ds_priority_change_priority
DsBuiltin F_DsPriorityFindPriority;    // ds_priority_find_priority
DsBuiltin F_DsPriorityDeleteValue;     // ds_priority_delete_value
DsBuiltin F_DsPriorityDeleteMin;       // ds_priority_delete_min
DsBuiltin F_DsPriorityFindMin;         // ds_priority_find_min
DsBuiltin F_DsPriorityDeleteMax;       // ds_priority_delete_max
DsBuiltin F_DsPriorityFindMax;         // ds_priority_find_max
DsBuiltin F_DsPriorityWrite;           // ds_priority_write
DsBuiltin F_DsPriorityRead;            // ds_priority_read

// Text forms of lists, maps and grids. ds_map_write and ds_map_read hold
// "DsMutex"; ds_map_read takes an optional third number it ignores.
DsBuiltin F_DsListWrite;  // ds_list_write
DsBuiltin F_DsListRead;   // ds_list_read
DsBuiltin F_DsMapWrite;   // ds_map_write
DsBuiltin F_DsMapRead;    // ds_map_read
DsBuiltin F_DsGridWrite;  // ds_grid_write
DsBuiltin F_DsGridRead;   // ds_grid_read
