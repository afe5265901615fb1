/*
 * Lets code outside the built-ins use maps and lists by plain index. Some functions look the slot
 * up directly, some wrap the index in a real value and run the built-ins' argument check, and some
 * call a built-in with arguments made here. Adds under a text key meet in AddUnderText, which
 * takes no lock itself, so its callers hold DsLockScope around it.
 */
#include "runner/collections/ds_entry_points.h"

#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_builtins_internal.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/error/error.h"

namespace {

// The map or list behind an index, through the built-ins' argument check.
CDS_Map* CheckedMap(int32_t map)
{
    // The argument getters read an RValue array, so the index is wrapped as a one-element argument
    // list at position 0.
    RValue index;
    RValue_InitReal(&index, map);
    return DsMap_FromArg(&index, 0);
}

CDS_List* CheckedList(int32_t list)
{
    RValue index;
    RValue_InitReal(&index, list);
    return DsList_FromArg(&index, 0);
}

// Adds a value under a string key to a map the caller vouches for.
bool AddUnderText(int32_t map, const char* key, const RValue* value)
{
    CDS_Map* target = DsMap_Slot(map);
    if (target == nullptr || key == nullptr) return false;
    RValue keyValue;
    RValue_InitString(&keyValue, key);
    const bool added = target->Add(&keyValue, value);
    // The key value is temporary and is released whether or not the add succeeded.
    RValue_Release(&keyValue);
    return added;
}

}  // namespace

CDS_Map* DsMap_Get(int32_t map)
{
    // The lock covers the lookup only; a caller that goes on using the pointer must itself keep
    // the map from being destroyed meanwhile.
    DsLockScope lock;
    return DsMap_Slot(map);
}

CDS_List* DsList_Get(int32_t list)
{
    // Takes no lock, unlike DsMap_Get, and raises an error for a missing list before returning
    // null.
    CDS_List* found = DsList_Slot(list);
    if (found == nullptr) Error_Show("Data structure with index does not exist.");
    return found;
}

int32_t DsMap_Add(int32_t map, const RValue* key, const RValue* value)
{
    DsLockScope lock;
    CDS_Map* target = DsMap_Slot(map);
    if (target == nullptr) {
        Error_Show("Data structure with index %d, does not exist", map);
        return 0;
    }
    return target->Add(key, value) ? 1 : 0;
}

bool DsMap_AddString(int32_t map, const char* key, const char* value)
{
    DsLockScope lock;
    RValue text;
    RValue_InitString(&text, value);
    const bool added = AddUnderText(map, key, &text);
    // Released on both outcomes, like the key in AddUnderText.
    RValue_Release(&text);
    return added;
}

bool DsMap_AddDouble(int32_t map, const char* key, double value)
{
    DsLockScope lock;
    RValue number;
    RValue_InitReal(&number, value);
    return AddUnderText(map, key, &number);
}

bool DsMap_AddInt64(int32_t map, const char* key, int64_t value)
{
    DsLockScope lock;
    RValue number;
    // The value, flags and kind are all set by hand; an int64 owns nothing, so there is no release
    // afterwards.
    number.v64 = value;
    number.flags = 0;
    number.kind = VALUE_INT64;
    return AddUnderText(map, key, &number);
}

bool DsMap_AddBoolChecked(int32_t map, const char* key, bool value)
{
    DsLockScope lock;
    // Tested up front because a false from AddUnderText could also mean a duplicate key. Adding
    // "a" twice answers true both times here, while DsMap_AddDouble answers false the second time.
    if (key == nullptr || DsMap_Slot(map) == nullptr) return false;
    RValue flag;
    RValue_InitBool(&flag, value);
    AddUnderText(map, key, &flag);
    return true;
}

bool DsMap_AddRealChecked(int32_t map, const char* key, double value)
{
    DsLockScope lock;
    if (key == nullptr || DsMap_Slot(map) == nullptr) return false;
    RValue number;
    RValue_InitReal(&number, value);
    AddUnderText(map, key, &number);
    return true;
}

void DsMap_AddValue(int32_t map, const char* key, const RValue* value)
{
    // Modules call this from their own threads: a missing map or a null key
    // is no error to raise, it simply adds nothing.
    DsLockScope lock;
    AddUnderText(map, key, value);
}

void DsMap_AddList(int32_t map, const char* key, int32_t list)
{
    RValue args[3];
    RValue_InitReal(&args[0], map);
    RValue_InitString(&args[1], key);
    RValue_InitReal(&args[2], list);
    RValue result;
    RValue_InitUndefined(&result);
    // The built-in is called directly with null instances, so the argument order must match
    // ds_map_add_list: map, key, list.
    F_DsMapAddList(result, nullptr, nullptr, 3, args);
    // Only the key is a string that needs releasing; the other two arguments are reals.
    RValue_Release(&args[1]);
}

void DsMap_Clear(int32_t map)
{
    DsLockScope lock;
    if (CDS_Map* target = CheckedMap(map)) target->Clear();
}

void DsMap_DestroyIndex(int32_t map)
{
    DsLockScope lock;
    DsMap_DestroyAt(map);
}

int32_t DsList_Create()
{
    RValue result;
    RValue_InitUndefined(&result);
    F_DsListCreate(result, nullptr, nullptr, 0, nullptr);
    // The built-in answers with a reference value, from which the plain index is taken.
    return RValue_RefIndex(&result);
}

void DsList_AddInt64(int32_t list, int64_t value)
{
    CDS_List* target = CheckedList(list);
    if (target == nullptr) return;
    RValue number;
    number.v64 = value;
    number.flags = 0;
    number.kind = VALUE_INT64;
    target->Add(&number);
}

void DsList_AddMap(int32_t list, int32_t map)
{
    DsLockScope lock;
    CDS_List* target = CheckedList(list);
    if (target == nullptr) return;
    RValue index;
    RValue_InitReal(&index, map);
    target->Add(&index);
    // The mark goes on the stored element, which is the last one: after an add to a list of three,
    // Size() is 4 and Get(3) is marked.
    target->Get(target->Size() - 1)->kind |= DS_MARK_MAP;
}

void DsList_Clear(int32_t list)
{
    DsLockScope lock;
    if (CDS_List* target = CheckedList(list)) target->Clear();
}
