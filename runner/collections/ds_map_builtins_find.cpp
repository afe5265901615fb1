// Map built-ins: looking up values, walking the keys, and keys or values to an array.
#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_builtins_internal.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/routine_arguments.h"

namespace {

// The entry of the key in the second argument, or null.
const DsMapEntry* MapEntryArg(const RValue* args)
{
    const CDS_Map* map = DsMap_FromArg(args, 0);
    return map != nullptr ? map->Find(&args[1]) : nullptr;
}

void ReturnKey(RValue& result, const RValue* key)
{
    if (key != nullptr) DsValue_Return(&result, key);
}

// Writes each key (or value) after what the optional array already holds;
// without an array the result stays undefined until the first write makes one.
void MapToArray(RValue& result, int32_t argc, RValue* given, bool keys)
{
    // The map is read whether the call passed it or not.
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    DsLockScope lock;
    const CDS_Map* map = DsMap_FromArg(args, 0);
    if (map == nullptr) return;
    int32_t next = 0;
    if (argc >= 2) {
        if (RValue_Kind(&args[1]) != VALUE_ARRAY) {
            Error_Show("expected array got %s\n", RValue_KindName(&args[1]));
            return;
        }
        RValue_CopyConstruct(&result, &args[1]);
        next = result.arr != nullptr ? result.arr->m_length : 0;
    }
    map->ForEach(
        [&](const DsMapEntry& entry) { Value_SetIndexed(&result, keys ? &entry.key : &entry.value, nullptr, next++); });
}

}  // namespace

void F_DsMapFindValue(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (const DsMapEntry* entry = MapEntryArg(args)) DsValue_Return(&result, &entry->value);
}

void F_DsMapIsMap(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (const DsMapEntry* entry = MapEntryArg(args)) RValue_InitBool(&result, (entry->value.kind & DS_MARK_MAP) != 0);
}

void F_DsMapIsList(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (const DsMapEntry* entry = MapEntryArg(args)) RValue_InitBool(&result, (entry->value.kind & DS_MARK_LIST) != 0);
}

void F_DsMapFindPrevious(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (const CDS_Map* map = DsMap_FromArg(args, 0)) ReturnKey(result, map->FindPrevious(&args[1]));
}

void F_DsMapFindNext(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (const CDS_Map* map = DsMap_FromArg(args, 0)) ReturnKey(result, map->FindNext(&args[1]));
}

void F_DsMapFindFirst(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (const CDS_Map* map = DsMap_FromArg(args, 0)) ReturnKey(result, map->FindFirst());
}

void F_DsMapFindLast(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (const CDS_Map* map = DsMap_FromArg(args, 0)) ReturnKey(result, map->FindLast());
}

void F_DsMapKeysToArray(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    MapToArray(result, argc, args, true);
}

void F_DsMapValuesToArray(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    MapToArray(result, argc, args, false);
}
