/*
 * Finds assets by name, index or kind by switching on the kind number to the table that holds
 * them. A lookup by name walks kSearchOrder and takes the first hit, while naming and listing go
 * straight to one table. Inside, a script is known by its slot, but its references carry a
 * function id, so Asset_RefIndex and Asset_SlotOfRef convert between the two. Static initialisers
 * also hand these lookups to the JSON and effect hooks, so nothing has to call a setup function.
 */
#include "runner/lookup/asset_lookup.h"

#include <cstring>
#include <vector>

#include "runner/assets/background.h"
#include "runner/assets/sprite.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_table.h"
#include "runner/core/value/value.h"
#include "runner/draw/font/font_table.h"
#include "runner/gfx/effects/fx_hooks.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/instance/events/timeline.h"
#include "runner/instance/object/object_def.h"
#include "runner/json/json_hooks.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_tables.h"
#include "runner/paths/path.h"
#include "runner/room/room_table.h"
#include "runner/script/builtin_table.h"
#include "runner/script/script.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/sequence_chunk.h"
#include "runner/sequence/sequence_tables.h"

namespace {

// The index of the first slot below count whose name matches, -1 when none.
int32_t ScanNames(const char* name, int32_t count, const char* (*getName)(int32_t))
{
    // Slots without a name are skipped, and of two equal names the lower slot wins. The comparison
    // is case-sensitive and needs a name that is not null.
    for (int32_t i = 0; i < count; ++i) {
        const char* slotName = getName(i);
        if (slotName != nullptr && std::strcmp(slotName, name) == 0) return i;
    }
    return -1;
}

// Kind 4 has no case and gives -1: backgrounds are searched for under 9, so that is the kind a
// lookup by name reports for them.
int32_t FindInKind(const char* name, int32_t kind)
{
    switch (kind) {
    case 0: return Object_FindByName(name);
    case 1: return Sprite_Find(name);
    case 2: return Audio_FindSoundByName(name);
    case 3: return Room_Find(name);
    case 5: return Path_Find(name);
    case 6: return ScanNames(name, Script_Count(), Script_SlotName);
    case 7: return Font_Find(name);
    case 8: return TimeLine_Find(name);
    case 9: return Background_Find(name);
    case 10: return Shader_Find(name);
    case 11: return ScanNames(name, Sequence_TableLength(), Sequence_GetName);
    case 12: return AnimCurve_Find(name);
    case 13: return ScanNames(name, ParticleSystemAsset_Count(), ParticleSystem_GetName);
    default: return -1;
    }
}

// The order of a lookup by name.
constexpr int32_t kSearchOrder[] = {0, 1, 2, 9, 5, 7, 8, 6, 3, 10, 11, 12, 13};

bool Exists(int32_t index, int32_t kind)
{
    // Turns negative indexes away for all kinds at once, before a table is asked.
    if (index < 0) return false;
    switch (kind) {
    case 0: return Object_Exists(index);
    case 1: return Sprite_Exists(index);
    case 2: return Audio_Exists(index);
    case 3: return Room_Exists(index);
    case 4:
    case 9: return Background_Exists(index);
    case 5: return Path_Get(index) != nullptr;
    // Scripts have no separate test here: a slot with a name is a script that exists.
    case 6: return Script_SlotName(index) != nullptr;
    case 7: return Font_Exists(index);
    case 8: return TimeLine_Get(index) != nullptr;
    case 10: return Shader_Exists(index);
    case 11: return Sequence_Exists(index);
    case 12: return AnimCurve_Exists(index);
    case 13: return ParticleSystemAsset_Exists(index);
    default: return false;
    }
}

// An upper bound for walking the slots of a kind, not a promise that each slot is filled;
// Asset_ListIndexes still asks Exists about each one.
int32_t CountOf(int32_t kind)
{
    switch (kind) {
    case 0: return g_ObjectCount;
    case 1: return Sprite_Count();
    case 2: return Audio_CountSounds();
    case 3: return Room_Count();
    case 4:
    case 9: return Background_Count();
    case 5: return Path_Count();
    case 6: return Script_Count();
    case 7: return Font_Count();
    case 8: return TimeLine_Count();
    case 10: return Shader_Count();
    case 11: return Sequence_TableLength();
    case 12: return AnimCurve_TableLength();
    case 13: return ParticleSystemAsset_Count();
    default: return 0;
    }
}

// Gives the index in the form a reference carries, so script slot 3 comes back as 100003. On
// failure the negative index passes through unchanged. The kind pointer must not be null, since it
// is read after a hit.
int32_t FindForJson(const char* name, int32_t* kind)
{
    const int32_t index = Asset_FindByName(name, kind);
    return index >= 0 ? Asset_RefIndex(*kind, index) : index;
}

int32_t ScriptIdByName(const char* name)
{
    const int32_t slot = ScanNames(name, Script_Count(), Script_SlotName);
    // Effects get the function id and not the slot: slot 4 gives 100004.
    return slot >= 0 ? 100000 + slot : -1;
}

}  // namespace

const char* Asset_GetName(int32_t index, int32_t kind)
{
    // These four kinds go straight to their name getters without the Exists test, so the getters
    // receive the index as given, negative ones included.
    switch (kind) {
    case 2: return Sound_GetName(index);
    case 11: return Sequence_GetName(index);
    case 12: return AnimCurve_GetName(index);
    case 13: return ParticleSystem_GetName(index);
    default: break;
    }
    // The getters below are reached only with an index that exists.
    if (!Exists(index, kind)) return nullptr;
    switch (kind) {
    case 0: return Object_GetName(index);
    case 1: return Sprite_GetName(index);
    case 3: return Room_GetName(index);
    case 4:
    case 9: return Background_GetName(index);
    case 5: return Path_GetName(index);
    case 6: return Script_SlotName(index);
    case 7: return Font_GetName(index);
    case 8: return TimeLine_GetName(index);
    case 10: return Shader_GetName(index);
    default: return nullptr;
    }
}

int32_t Asset_FindByName(const char* name, int32_t* kind)
{
    if (name != nullptr) {
        // The order settles names shared between kinds: when an object and a script have the same
        // name, the object is found, because kind 0 comes before 6.
        for (const int32_t searched : kSearchOrder) {
            const int32_t index = FindInKind(name, searched);
            if (index < 0) continue;
            if (kind != nullptr) *kind = searched;
            return index;
        }
    }
    // Reached for a null name as well as for a name no table holds. The kind is set in both cases,
    // so a caller need not initialise it.
    if (kind != nullptr) *kind = -1;
    return -1;
}

void Asset_ListIndexes(int32_t kind, std::vector<int32_t>* indexes)
{
    indexes->clear();
    switch (kind) {
    case 0: Object_ListIndexes(indexes); return;
    case 1:
        // The lambda captures nothing so that it can be passed as a plain function pointer; the
        // vector travels through the void pointer instead.
        Sprite_CollectIds([](int32_t id, void* list) { static_cast<std::vector<int32_t>*>(list)->push_back(id); },
                          indexes);
        return;
    // Sound ids run on past the sound assets, through the ranges of buffer
    // sounds, play queues and streams.
    case 2: Audio_ListSoundIds(indexes); return;
    case 3: Room_GetIds(indexes); return;
    case 4:
    case 9: Background_GetIds(indexes); return;
    case 5: Path_CollectIds(indexes); return;
    case 7: Font_GetIndexes(indexes); return;
    case 8: TimeLine_GetIds(indexes); return;
    case 10: Shader_ListIndices(indexes); return;
    case 11: Sequence_GetIds(indexes); return;
    default: break;
    }
    // Of the valid kinds, scripts, animation curves and particle systems (6, 12 and 13) come this
    // far. Their slots are walked in order and the empty ones left out.
    if (kind < 0 || kind >= ASSET_KIND_COUNT) return;
    const int32_t count = CountOf(kind);
    for (int32_t i = 0; i < count; ++i)
        if (Exists(i, kind)) indexes->push_back(i);
}

bool Asset_GetRefByName(const char* name, RValue* value)
{
    // Set before the search, so the failing return below already has its answer in place. This
    // assigns rather than initialises, which is why the storage must hold a proper value
    // beforehand.
    RValue_AssignReal(value, -1.0);
    int32_t kind = -1;
    const int32_t index = Asset_FindByName(name, &kind);
    if (index < 0) return false;
    RValue_Release(value);
    // For the script in slot 7 this writes type code 0x1000006 with index 100007.
    RValue_InitRefTyped(value, ASSET_REF_MARKER | static_cast<uint32_t>(kind), Asset_RefIndex(kind, index));
    return true;
}

int32_t Asset_RefIndex(int32_t kind, int32_t index)
{
    // Slot 5 of the scripts becomes 100005. An index already at or above the base stays as it is,
    // so converting twice does no harm, and a negative "not found" passes through.
    return kind == 6 && index >= 0 && index < CALLABLE_SCRIPT_BASE ? CALLABLE_SCRIPT_BASE + index : index;
}

int32_t Asset_SlotOfRef(int32_t kind, int32_t index)
{
    // Undoes Asset_RefIndex: 100005 gives slot 5, and a plain slot 5 stays 5.
    return kind == 6 && index >= CALLABLE_SCRIPT_BASE ? index - CALLABLE_SCRIPT_BASE : index;
}

// The JSON writer names asset references, and its reader finds them again.
[[maybe_unused]] static const bool s_jsonAssetsHooked =
    (g_JsonAssetHooks.getName = Asset_GetName, g_JsonAssetHooks.findByName = FindForJson, true);

// A sampler parameter's sprite: its first frame's texture and its size.
static bool SamplerSprite(int32_t index, int32_t* texture, int32_t* width, int32_t* height)
{
    const CSprite* sprite = Sprite_Get(index);
    // Only bitmap sprites with an entry for frame 0 qualify. The outputs are written after all the
    // tests, so on false the caller's values are untouched.
    if (sprite == nullptr || sprite->kind != SPRITE_KIND_BITMAP) return false;
    const TexturePageEntry* entry = sprite->GetFrameEntry(0);
    if (entry == nullptr) return false;
    *texture = entry->texture;
    *width = sprite->width;
    *height = sprite->height;
    return true;
}

// Effects name their sampler sprites and their constructor scripts.
[[maybe_unused]] static const bool s_effectAssetsHooked =
    (g_FxHooks.spriteFind = Sprite_Find, g_FxHooks.scriptFind = ScriptIdByName,
     g_FxHooks.samplerSprite = SamplerSprite, true);
