// Whether a reference value names something that exists.
#include "runner/core/value/value.h"
#include "runner/lang/ref_validity_hooks.h"
#include "runner/lang/type_builtins.h"
#include "runner/script/script.h"

constinit RefValidityHooks g_RefValidityHooks;

namespace {

constexpr uint32_t kAssetTypes = 0x1000000;
constexpr uint32_t kDataStructureTypes = 0x2000000;

// An asset is valid when it has a name. The sprite, room, background, font
// and shader tables hold only named assets, so a filled slot answers.
bool AssetExists(int32_t assetKind, int32_t index)
{
    if (assetKind == 6) return Script_SlotName(index) != nullptr;
    if (assetKind < 0 || assetKind >= REF_ASSET_KINDS) return false;
    bool (*exists)(int32_t) = g_RefValidityHooks.assetExists[assetKind];
    return exists != nullptr && exists(index);  // tiles, and kinds without a table: none
}

int32_t Count(RefCountKind kind)
{
    int32_t (*count)() = g_RefValidityHooks.count[kind];
    return count != nullptr ? count() : 0;
}

// Without the instance layer, no instance id has been handed out: the last
// one is the one before the first (100000).
int64_t LastInstanceId()
{
    return g_RefValidityHooks.lastInstanceId != nullptr ? int64_t{*g_RefValidityHooks.lastInstanceId} : 99999;
}

// The kind number ds_exists takes for a data-structure type code; 0 for none.
int32_t DataStructureKind(uint32_t typeCode)
{
    switch (typeCode) {
    case REFTYPE_DS_MAP: return 1;
    case REFTYPE_DS_LIST: return 2;
    case REFTYPE_DS_STACK: return 3;
    case REFTYPE_DS_QUEUE: return 4;
    case REFTYPE_DS_GRID: return 5;
    case REFTYPE_DS_PRIORITY: return 6;
    default: return 0;
    }
}

}  // namespace

// The count tests compare signed, so a negative index passes them.
bool Ref_IsValid(uint32_t typeCode, int32_t index)
{
    if ((typeCode & 0xFF000000u) == kAssetTypes) return AssetExists(static_cast<int32_t>(typeCode & 0xFFFFFF), index);
    if ((typeCode & 0xFF000000u) == kDataStructureTypes) {
        const int32_t kind = DataStructureKind(typeCode);
        if (kind == 0) return true;
        RValue reference;
        RValue_InitRefTyped(&reference, typeCode, index);
        reference.flags = 0;
        return g_RefValidityHooks.dataStructureExists != nullptr &&
               g_RefValidityHooks.dataStructureExists(&reference, kind);
    }
    switch (typeCode) {
    // An instance with that id has been created at some time.
    case REFTYPE_INSTANCE: return int64_t{index} <= LastInstanceId();
    case REFTYPE_DBGREF: return index < Count(REF_COUNT_DBGREF);
    case REFTYPE_PARTICLE_SYSTEM_INSTANCE: return index < Count(REF_COUNT_PARTICLE_SYSTEM_INSTANCE);
    case REFTYPE_PARTICLE_TYPE: return index < Count(REF_COUNT_PARTICLE_TYPE);
    case REFTYPE_BUFFER: return index < Count(REF_COUNT_BUFFER);
    case REFTYPE_VERTEX_BUFFER: return index < Count(REF_COUNT_VERTEX_BUFFER);
    // Format ids count up from 0x1000000 and never fall below the count: a
    // format the registry holds is valid too, or no format reference would
    // ever read back.
    case REFTYPE_VERTEX_FORMAT:
        return index < Count(REF_COUNT_VERTEX_FORMAT) ||
               (g_RefValidityHooks.vertexFormatExists != nullptr && g_RefValidityHooks.vertexFormatExists(index));
    case REFTYPE_SURFACE: return index < Count(REF_COUNT_SURFACE);
    case REFTYPE_TIME_SOURCE:
        return g_RefValidityHooks.timeSourceExists != nullptr && g_RefValidityHooks.timeSourceExists(index);
    default: return true;  // the particle emitter among them
    }
}
