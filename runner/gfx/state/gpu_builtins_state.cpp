// Whole state sets for game code: the state maps, the state stack, and the
// flush built-ins.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/core/error/error.h"
#include "runner/core/routines.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/debug/debugger_link.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/graphics_builtins.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_maps.h"
#include "runner/gfx/texture/texture.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// Stores a value in the form a script can read. Float states are decoded first, so the map holds
// 0.5 and not 0x3F000000. Integer words are widened from unsigned, so 0xFFFFFFFF appears as
// 4294967295 and not as -1.
void GpuState_AddEntry(int32_t map, const char* key, uint32_t value, bool isFloat)
{
    if (isFloat)
        DsMap_AddDouble(map, key, RenderState_BitsToFloat(value));
    else
        DsMap_AddInt64(map, key, static_cast<int64_t>(value));
}

}  // namespace

// Takes a snapshot of the requested states, including changes not yet flushed, in a new map. The
// map's index is the result and nothing here destroys the map, so that is left to the caller.
void F_GpuGetState(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    const int32_t map = DsMap_CreateFromPairArray(nullptr, 0);
    const RenderStateManager& m = g_RenderStateManager;
    for (const RenderStateKey& entry : kRenderStateKeys)
        GpuState_AddEntry(map, entry.key, m.GetRenderState(entry.id), RenderState_IsFloat(entry.id));
    for (int32_t kind = 0; kind < SAMPLER_STATE_KINDS; ++kind)
        for (int32_t stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage) {
            char key[32];
            // A sampler key is the name of its kind followed directly by the stage number, so each
            // kind yields one key per stage.
            std::snprintf(key, sizeof key, "%s%d", kSamplerStateKeys[kind], stage);
            GpuState_AddEntry(map, key, m.GetSamplerState(stage, kind), SamplerState_IsFloat(kind));
        }
    RValue_AssignReal(&result, map);
}

namespace {

// Any number a map may hold, as the 32-bit word of an integer state: out of
// range and non-finite values wrap or become 0 instead of being undefined.
uint32_t GpuState_IntegerWord(double value)
{
    // The limits lie just inside the range of int64_t, about 9.22e18, so the cast below is
    // defined. In range, the fraction is dropped and the low 32 bits are kept: -1 gives 0xFFFFFFFF
    // and 4294967297 gives 1.
    if (!std::isfinite(value) || value <= -9.2e18 || value >= 9.2e18) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

// Reverses GpuState_AddEntry: a float state takes the bit pattern of the number, any other state
// its integer word.
uint32_t GpuState_Word(const RValue* value, bool isFloat)
{
    const double real = RValue_ToReal(value);
    return isFloat ? RenderState_FloatBits(static_cast<float>(real)) : GpuState_IntegerWord(real);
}

}  // namespace

void F_GpuSetState(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (argc != 1) {
        Error_ShowText("gpu_set_state() - wrong number of arguments - should take ds_map");
        return;
    }
    const int64_t reference = Arg_GetRef(args, 0, REFTYPE_DS_MAP, true);
    // The range is tested before narrowing to 32 bits; otherwise a large reference could be cut
    // down to the index of some other map.
    const CDS_Map* map =
        reference >= 0 && reference <= INT32_MAX ? DsMap_Get(static_cast<int32_t>(reference)) : nullptr;
    if (map == nullptr) {
        Error_ShowText("gpu_set_state() - ds_map index is invalid");
        return;
    }
    RenderStateManager& m = g_RenderStateManager;
    // Only states named in the map are requested, so a partial map changes just those. Keys that
    // are not strings or match no state are skipped silently, and the order of the entries does
    // not matter for distinct keys.
    map->ForEach([&m](const DsMapEntry& entry) {
        if (RValue_Kind(&entry.key) != VALUE_STRING) return;
        const char* key = RValue_GetStringOrEmpty(&entry.key);
        int32_t id = -1;
        if (StateMaps_FindRenderState(key, &id)) {
            m.SetRenderState(id, GpuState_Word(&entry.value, RenderState_IsFloat(id)));
            return;
        }
        int32_t kind = -1;
        int32_t stage = -1;
        if (StateMaps_FindSamplerState(key, &kind, &stage))
            m.SetSamplerState(stage, kind, GpuState_Word(&entry.value, SamplerState_IsFloat(kind)));
    });
}

void F_GpuPushState(RValue&, CInstance*, CInstance*, int32_t, RValue*) { g_RenderStateManager.PushStates(); }
void F_GpuPopState(RValue&, CInstance*, CInstance*, int32_t, RValue*) { g_RenderStateManager.PopStates(false); }

void F_DrawFlush(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Graphics::Flush();
    RValue_AssignReal(&result, 0.0);
}

void F_DrawTextureFlush(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The batcher is flushed before the textures, so drawing already queued is handed on ahead of
    // the texture flush.
    Graphics::Flush();
    Graphics::FlushAllTextures(false);
    if (g_GameHeader.debugByte == 0) Debug_AddEvent("Flushed all textures", 4);
    RValue_AssignReal(&result, 0.0);
}
