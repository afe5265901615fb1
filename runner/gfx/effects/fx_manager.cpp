/*
 * Keeps one description per effect name in a map that owns the records and hands out raw pointers
 * to them. FEDS_Load fills the map from the game data, and FX_FindInfo adds a record the first
 * time an unknown name is asked for, so later calls find that same record. FX_LookupInfo reads the
 * map without adding to it. The script context is a separate static, kept here and dropped with
 * the descriptions by FX_Reset.
 */
#include "runner/gfx/effects/fx_manager.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "runner/core/console.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/effects/fx_effects.h"
#include "runner/gfx/effects/fx_info.h"
#include "runner/gfx/effects/fx_objects.h"
#include "runner/gfx/effects/fx_surfaces.h"

namespace {

std::unordered_map<std::string, std::unique_ptr<FX_Info>> s_infos;
OVObjectBase* s_scriptContext = nullptr;

// Storing under a name already in the map destroys the earlier record, so pointers to that one end
// here. Records of other names stay where they are.
FX_Info* Insert(const char* name, std::unique_ptr<FX_Info> record)
{
    FX_Info* stored = record.get();
    s_infos[name] = std::move(record);
    return stored;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The text of the global variable that describes an effect, null when none.
const char* GlobalInfoText(const char* name)
{
    if (g_pGlobalObject == nullptr) return nullptr;
    const std::string variable = std::string(name) + "_info";
    const RValue* value = OVObjectBase_FindMember(g_pGlobalObject, variable.c_str());
    // A global variable of that name holding something other than a string counts as no
    // description.
    if (value == nullptr || RValue_Kind(value) != VALUE_STRING) return nullptr;
    return RValue_GetStringOrEmpty(value);
}

}  // namespace

bool FEDS_Load(const ChunkView& chunk)
{
    uint32_t count = 0;
    if (!chunk.Word(4, &count)) return true;  // nothing is read without a count
    const auto entries = static_cast<int32_t>(count);
    for (int32_t i = 0; i < entries; ++i) {
        uint32_t entry = 0;
        uint32_t nameOffset = 0;
        uint32_t infoOffset = 0;
        // Entry offsets follow the count, four bytes each, so entry 2 is read at chunk offset 16;
        // the two text offsets are then read from the file itself.
        if (!chunk.Word(8 + 4 * static_cast<uint32_t>(i), &entry) || !chunk.FileWord(entry, &nameOffset) ||
            !chunk.FileWord(entry + 4, &infoOffset)) {
            // Entries stored before the failing one stay in the map.
            GameData_Fail("The effect chunk's entry %d of %d lies outside the file", i, entries);
            return false;
        }
        const char* name = chunk.Text(nameOffset);
        const char* info = chunk.Text(infoOffset);
        if (name == nullptr || info == nullptr) {
            GameData_Fail("The effect chunk's entry %d names text outside the file", i);
            return false;
        }
        auto record = std::make_unique<FX_Info>();
        FX_ParseInfo(record.get(), info, name);
        Insert(name, std::move(record));
    }
    return true;
}

FX_Info* FX_FindInfo(const char* name)
{
    if (name == nullptr) name = "";
    const auto found = s_infos.find(name);
    if (found != s_infos.end()) return found->second.get();
    // The global variable is read just on this first lookup; changing it later does not alter the
    // stored record.
    auto record = std::make_unique<FX_Info>();
    if (const char* text = GlobalInfoText(name)) {
        g_DebugConsole->Output("Info string found for filter/effect \"%s\":\n%s\n", name, text);
        FX_ParseInfo(record.get(), text, name);
        return Insert(name, std::move(record));
    }
    record->name = name;
    record->hasName = true;
    record->displayName = name;
    // "effect_rain" becomes an effect run by the script "effect_rain", while "_filter_blur"
    // becomes a filter using "_filter_blur_shader".
    if (StartsWith(name, "effect_") || StartsWith(name, "_effect_")) {
        record->kind = FX_KIND_EFFECT;
        record->shaderOrScript = name;
    } else {
        record->kind = FX_KIND_FILTER;
        record->shaderOrScript = std::string(name) + "_shader";
    }
    return Insert(name, std::move(record));
}

const FX_Info* FX_LookupInfo(const char* name)
{
    const auto found = s_infos.find(name != nullptr ? name : "");
    return found != s_infos.end() ? found->second.get() : nullptr;
}


// Held through its static, a root of every collection (also one before the
// permanent roots exist); the collector takes a dropped one.
void FX_SetScriptContext(OVObjectBase* context)
{
    s_scriptContext = context;
    // The root is the address of the static, not the object.
    if (context != nullptr) GC_AddStaticRoot(&s_scriptContext);
}

OVObjectBase* FX_GetScriptContext() { return s_scriptContext; }

void FX_Reset()
{
    s_scriptContext = nullptr;
    // This destroys the records that m_pInfo of an effect or filter host points to.
    s_infos.clear();
    FX_ObjectsReset();
    FX_EffectsReset();
    FX_TempSurfacesReset();
}
