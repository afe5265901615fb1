// Map built-ins: the map as a whole, adding, setting, replacing and deleting.
#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_builtins_internal.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/error/error.h"
#include "runner/script/argument_getters.h"

namespace {

// ds_map_add_list and ds_map_add_map: the third argument must name a live
// structure of the kind, and is stored marked as naming it.
void AddMarked(RValue& result, RValue* args, uint32_t mark)
{
    // The lock is held from resolving the arguments to the end of Add, so another thread taking
    // the same lock cannot remove the map or the structure named by the third argument in between.
    DsLockScope lock;
    CDS_Map* map = DsMap_FromArg(args, 0);
    if (map == nullptr) return;
    // The two callers pass either DS_MARK_LIST or DS_MARK_MAP, so a mark that is not the list one
    // is looked up as a map. When the lookup gives null, nothing is added and the result stays
    // unwritten.
    const bool live = mark == DS_MARK_LIST ? DsList_FromArg(args, 2) != nullptr : DsMap_FromArg(args, 2) != nullptr;
    if (!live) return;
    const RValue marked = DsValue_Marked(&args[2], mark);
    DsResult_Flag(result, map->Add(&args[1], &marked));
}

}  // namespace

void F_DsMapCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    DsLockScope lock;
    // An argument counts only when it is the single one: a lone 64 reaches the constructor as 64,
    // while no argument gives 256, the bucket count DsMapPool_Recycle requires of a map it keeps.
    const int32_t buckets = argc == 1 ? Arg_GetInt32(args, 0) : 256;
    auto* map = new CDS_Map(buckets);
    // Reserving the slot and filling it happen under one lock, so no other holder of the lock
    // finds the reserved slot still without its map.
    const int32_t id = DsSlotTable_Reserve(&g_DsMaps);
    g_DsMaps.slots[id] = map;
    RValue_InitRefTyped(&result, REFTYPE_DS_MAP, id);
}

void F_DsMapDestroy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    DsMap_DestroyAt(DsMap_IndexArg(args, 0));
}

void F_DsMapClear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    // Only the contents go; the slot is not touched here, so the id the script holds still names
    // this map.
    if (CDS_Map* map = DsMap_FromArg(args, 0)) map->Clear();
}

void F_DsMapCopy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    CDS_Map* destination = DsMap_FromArg(args, 0);
    const CDS_Map* source = DsMap_FromArg(args, 1);
    // Both maps must resolve, otherwise the destination keeps what it had.
    if (destination != nullptr && source != nullptr) destination->Copy(source);
}

void F_DsMapSize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (const CDS_Map* map = DsMap_FromArg(args, 0)) DsResult_Real(result, map->Size());
}

void F_DsMapEmpty(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (const CDS_Map* map = DsMap_FromArg(args, 0)) DsResult_Flag(result, map->Empty());
}

void F_DsMapAdd(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (CDS_Map* map = DsMap_FromArg(args, 0)) DsResult_Flag(result, map->Add(&args[1], &args[2]));
}

void F_DsMapSet(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (CDS_Map* map = DsMap_FromArg(args, 0)) map->Set(&args[1], &args[2], nullptr);
}

void F_DsMapSetPre(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    CDS_Map* map = DsMap_FromArg(args, 0);
    if (map == nullptr) return;
    map->Set(&args[1], &args[2], nullptr);
    // The result is the value just assigned, taken from the argument rather than read back from
    // the map. F_DsMapSetPost differs in handing the result to Set to fill.
    RValue_CopyConstruct(&result, &args[2]);
}

void F_DsMapSetPost(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (CDS_Map* map = DsMap_FromArg(args, 0)) map->Set(&args[1], &args[2], &result);
}

void F_DsMapAddList(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    AddMarked(result, args, DS_MARK_LIST);
}

void F_DsMapAddMap(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    AddMarked(result, args, DS_MARK_MAP);
}

void F_DsMapReplace(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (CDS_Map* map = DsMap_FromArg(args, 0)) DsResult_Flag(result, map->Replace(&args[1], &args[2]));
}

void F_DsMapReplaceList(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    CDS_Map* map = DsMap_FromArg(args, 0);
    if (map == nullptr) return;
    // The index is looked up in the slots directly and a miss raises its own error. Returning at
    // once leaves the old entry in place and the result unwritten.
    if (DsList_Slot(Arg_GetInt32(args, 2)) == nullptr) {
        Error_Show("Invalid list index for value");
        return;
    }
    const RValue marked = DsValue_Marked(&args[2], DS_MARK_LIST);
    DsResult_Flag(result, map->Replace(&args[1], &marked));
}

void F_DsMapReplaceMap(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    int32_t id = -1;
    CDS_Map* map = DsMap_FromArg(args, 0, &id);
    if (map == nullptr) return;
    const int32_t nested = Arg_GetInt32(args, 2);
    // This test must come before the slot check, which the map would pass because it is live
    // itself. With id 3, a value of 3 stops here, while 5 goes on to the check that slot 5 holds a
    // map. Clearing a map destroys its nested structures, so a map must not become its own value.
    if (nested == id) {
        Error_Show("Unable to use same map for replace");
        return;
    }
    if (DsMap_Slot(nested) == nullptr) {
        Error_Show("Invalid map index for value");
        return;
    }
    // The mark sits in the kind bits of the stored value, where F_DsMapIsMap later tests for it.
    const RValue marked = DsValue_Marked(&args[2], DS_MARK_MAP);
    DsResult_Flag(result, map->Replace(&args[1], &marked));
}

void F_DsMapDelete(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (CDS_Map* map = DsMap_FromArg(args, 0)) map->Delete(&args[1]);
}

void F_DsMapExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DsLockScope lock;
    if (const CDS_Map* map = DsMap_FromArg(args, 0)) DsResult_Flag(result, map->Exists(&args[1]));
}
