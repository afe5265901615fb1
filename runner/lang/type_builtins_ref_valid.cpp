// Whether a reference value names something that exists.
#include "runner/lang/type_builtins.h"
#include "runner/audio/sound_table.h"
#include "runner/core/value.h"
#include "runner/data/time_sources.h"
#include "runner/debug/debug_refs.h"
#include "runner/data/ds_registry.h"
#include "runner/draw/background.h"
#include "runner/draw/font_table.h"
#include "runner/draw/sprite.h"
#include "runner/gfx/shader.h"
#include "runner/gfx/surfaces.h"
#include "runner/gfx/vertex_buffer_table.h"
#include "runner/instance/instance.h"
#include "runner/instance/object_def.h"
#include "runner/io/buffer_table.h"
#include "runner/particles/particle_tables.h"
#include "runner/paths/path.h"
#include "runner/room/room_table.h"
#include "runner/script/script.h"
#include "runner/sequence/sequence_tables.h"

namespace {

constexpr uint32_t kAssetTypes = 0x1000000;
constexpr uint32_t kDataStructureTypes = 0x2000000;

// An asset is valid when it has a name. The sprite, room, background, font
// and shader tables hold only named assets, so a filled slot answers.
bool AssetExists(int32_t assetKind, int32_t index)
{
    switch (assetKind) {
    case 0: return Object_Exists(index) && Object_Get(index)->m_pName != nullptr;
    case 1: return Sprite_Exists(index);
    case 3: return Room_Exists(index);
    case 4: return Background_Exists(index);
    case 6: return Script_SlotName(index) != nullptr;
    case 7: return Font_Exists(index);
    case 10: return Shader_Exists(index);
    case 2: return Sound_GetName(index) != nullptr;
    case 5: return Path_GetName(index) != nullptr;
    case 8: return TimeLine_GetName(index) != nullptr;
    case 11: return Sequence_GetName(index) != nullptr;
    case 12: return AnimCurve_GetName(index) != nullptr;
    case 13: return ParticleSystem_GetName(index) != nullptr;
    default: return false;  // tiles, and kinds without a table
    }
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
        return DS_IdExists(&reference, kind);
    }
    switch (typeCode) {
    // An instance with that id has been created at some time.
    case REFTYPE_INSTANCE: return int64_t{index} <= int64_t{g_LastInstanceId};
    case REFTYPE_DBGREF: return index < Debug_RefCount();
    case REFTYPE_PARTICLE_SYSTEM_INSTANCE: return index < ParticleSystem_Count();
    case REFTYPE_PARTICLE_TYPE: return index < ParticleType_Count();
    case REFTYPE_BUFFER: return index < Buffer_Count();
    case REFTYPE_VERTEX_BUFFER: return index < VertexBuffer_Count();
    case REFTYPE_VERTEX_FORMAT: return index < VertexFormat_Count();
    // Surfaces are kept by id, and a freed id leaves no slot behind: a
    // surface reference is valid while its surface exists.
    case REFTYPE_SURFACE: return index < 0 || GR_Surface_Exists(index);
    case REFTYPE_TIME_SOURCE: return TimeSource_Exists(index);
    default: return true;  // the particle emitter among them
    }
}
