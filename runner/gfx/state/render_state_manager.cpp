/*
 * Keeps two copies of the render and sampler states, the value last requested and the value last
 * applied, with a dirty bit for each state. Setters change only the requested copy and its bit;
 * Flush applies the marked values and copies them to the applied side. SetDefaults and ApplyAll
 * set the bits by force so that unchanged states are sent too. The built-ins and the free
 * functions at the end share one global manager, which needs SetDefaults before its values mean
 * anything. Textures are kept beside this scheme and have no dirty bits.
 */
#include "runner/gfx/state/render_state_manager.h"

#include <bit>
#include <cstring>

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/record/draw_record.h"

RenderStateManager g_RenderStateManager;

namespace {

constexpr uint32_t kFloatOne = 0x3F800000u;
constexpr uint32_t kFloatSixteen = 0x41800000u;

constexpr uint32_t kRenderDefaults[RENDER_STATE_COUNT] = {0, 0, 3, 2, 1, 0,           5,           6, 0, 4, 0, 5,  1,
                                                          0, 0, 0, 1, 0, kFloatOne,   0,           0, 0, 0, 3, 15, 0,
                                                          1, 1, 1, 8, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 5, 6};
// Indexed by sampler kind and used for each stage alike.
constexpr uint32_t kSamplerDefaults[SAMPLER_STATE_KINDS] = {1, 1, 1, 1, 1, 0, kFloatSixteen, 0, 16, 2};

// Guards both the array index and the shift that makes the dirty bit, so ids from scripts or maps
// can be passed in directly.
bool RenderStateInRange(int32_t id) { return id >= 0 && id < RENDER_STATE_COUNT; }
bool SamplerInRange(int32_t stage, int32_t kind)
{
    return stage >= 0 && stage < TEXTURE_STAGE_COUNT && kind >= 0 && kind < SAMPLER_STATE_KINDS;
}

}  // namespace

uint32_t RenderState_Default(int32_t id) { return RenderStateInRange(id) ? kRenderDefaults[id] : 0; }
bool RenderState_IsFloat(int32_t id) { return id == RS_FOGSTART || id == RS_FOGEND; }
bool SamplerState_IsFloat(int32_t kind) { return kind == SS_MINMIP || kind == SS_MAXMIP || kind == SS_MIPBIAS; }
// Copies the bits without converting: 1.0 gives 0x3F800000, not 1. RenderState_BitsToFloat undoes
// it exactly.
uint32_t RenderState_FloatBits(float value) { return std::bit_cast<uint32_t>(value); }
float RenderState_BitsToFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

void RenderStateManager::SetDefaults()
{
    // The copies are made equal below, so only these forced bits make the next Flush send the
    // defaults.
    m_renderDirty = ~0ull;
    m_samplerDirty[0] = m_samplerDirty[1] = ~0ull;
    m_dirtySummary = ~0ull;
    // State 0 means nothing anywhere and keeps whatever it held.
    for (int32_t id = 1; id < RENDER_STATE_COUNT; ++id)
        m_appliedRender[id] = m_requestedRender[id] = kRenderDefaults[id];
    for (int32_t i = 0; i < SAMPLER_STATE_COUNT; ++i)
        m_appliedSampler[i] = m_requestedSampler[i] = kSamplerDefaults[i % SAMPLER_STATE_KINDS];
    std::memset(m_textures, 0, sizeof m_textures);
}

void RenderStateManager::UpdateSummary()
{
    // Folds the three dirty words into one that is non-zero whenever something is pending. Bit 0
    // stands for any dirty sampler.
    m_dirtySummary = m_renderDirty | ((m_samplerDirty[0] | m_samplerDirty[1]) != 0 ? 1u : 0u);
}

void RenderStateManager::SetRenderState(int32_t id, uint32_t value)
{
    if (!RenderStateInRange(id) || m_requestedRender[id] == value) return;
    const uint64_t bit = 1ull << id;
    // The comparison is with the applied value, not the previous request. If 1 is applied,
    // requesting 0 sets the bit and requesting 1 again clears it, so a change undone before the
    // Flush costs nothing.
    if (m_appliedRender[id] != value)
        m_renderDirty |= bit;
    else
        m_renderDirty &= ~bit;
    m_requestedRender[id] = value;
    UpdateSummary();
}

uint32_t RenderStateManager::GetRenderState(int32_t id) const
{
    return RenderStateInRange(id) ? m_requestedRender[id] : 0;
}

void RenderStateManager::SetSamplerState(int32_t stage, int32_t kind, uint32_t value)
{
    if (!SamplerInRange(stage, kind)) return;
    // States are laid out stage by stage, and the index is split over two 64-bit words. With ten
    // kinds, stage 6 kind 4 is index 64, which is bit 0 of the second word.
    const int32_t i = stage * SAMPLER_STATE_KINDS + kind;
    if (m_requestedSampler[i] == value) return;
    const uint64_t bit = 1ull << (i % 64);
    if (m_appliedSampler[i] != value)
        m_samplerDirty[i / 64] |= bit;
    else
        m_samplerDirty[i / 64] &= ~bit;
    m_requestedSampler[i] = value;
    UpdateSummary();
}

uint32_t RenderStateManager::GetSamplerState(int32_t stage, int32_t kind) const
{
    return SamplerInRange(stage, kind) ? m_requestedSampler[stage * SAMPLER_STATE_KINDS + kind] : 0;
}

// Differs from GetSamplerState only while a change is waiting for Flush.
uint32_t RenderStateManager::GetAppliedSamplerState(int32_t stage, int32_t kind) const
{
    return SamplerInRange(stage, kind) ? m_appliedSampler[stage * SAMPLER_STATE_KINDS + kind] : 0;
}

bool RenderStateManager::SamplerDirty(int32_t stage, int32_t kind) const
{
    if (!SamplerInRange(stage, kind)) return false;
    const int32_t i = stage * SAMPLER_STATE_KINDS + kind;
    return (m_samplerDirty[i / 64] >> (i % 64) & 1u) != 0;
}

void RenderStateManager::SetTexture(int32_t stage, Texture* texture)
{
    // Stores the bare pointer and takes no ownership; null empties the stage.
    if (stage >= 0 && stage < TEXTURE_STAGE_COUNT) m_textures[stage] = texture;
}

Texture* RenderStateManager::GetTexture(int32_t stage) const
{
    return stage >= 0 && stage < TEXTURE_STAGE_COUNT ? m_textures[stage] : nullptr;
}

void RenderStateManager::Flush()
{
    if (m_renderDirty != 0) {
        // The loop stops at the number of states, so the surplus bits set by ApplyAll or
        // SetDefaults are never looked at and are simply cleared afterwards.
        for (int32_t id = 0; id < RENDER_STATE_COUNT; ++id)
            if ((m_renderDirty >> id & 1u) != 0) {
                ApplyRenderState(id, m_requestedRender[id]);
                m_appliedRender[id] = m_requestedRender[id];
            }
        m_renderDirty = 0;
    }
    if ((m_samplerDirty[0] | m_samplerDirty[1]) != 0) {
        for (int32_t i = 0; i < SAMPLER_STATE_COUNT; ++i)
            if ((m_samplerDirty[i / 64] >> (i % 64) & 1u) != 0) {
                ApplySamplerState(i / SAMPLER_STATE_KINDS, i % SAMPLER_STATE_KINDS, m_requestedSampler[i]);
                m_appliedSampler[i] = m_requestedSampler[i];
            }
        m_samplerDirty[0] = m_samplerDirty[1] = 0;
    }
    m_dirtySummary = 0;
}

void RenderStateManager::ApplyAll()
{
    m_renderDirty = ~0ull;
    m_samplerDirty[0] = m_samplerDirty[1] = ~0ull;
    m_dirtySummary = ~0ull;
    Flush();
}

// Goes through the normal setter, so stages already filtered this way stay undisturbed. Addressing
// and mip states are kept.
void RenderStateManager::ResetSamplerStates(bool interpolate)
{
    const uint32_t filter = interpolate ? 1u : 0u;
    for (int32_t stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage) {
        SetSamplerState(stage, SS_MAGFILTER, filter);
        SetSamplerState(stage, SS_MINFILTER, filter);
    }
}

// Stage 0 starts at index 0, so the kind alone is the index. It answers for the requested state,
// flushed or not.
bool RenderStateManager::IsStage0Filtered() const { return m_requestedSampler[SS_MAGFILTER] == 1; }

void GR_SetBlendMode(int32_t mode)
{
    // These factors serve mode 0 and any unlisted number. Mode 1 gives (5, 2), mode 2 gives (5, 4)
    // and mode 3 gives (1, 4), for colour and alpha alike.
    uint32_t src = 5, dest = 6;
    if (mode == 1) {
        dest = 2;
    } else if (mode == 2) {
        dest = 4;
    } else if (mode == 3) {
        src = 1;
        dest = 4;
    }
    g_RenderStateManager.SetRenderState(RS_SRCBLEND, src);
    g_RenderStateManager.SetRenderState(RS_DESTBLEND, dest);
    g_RenderStateManager.SetRenderState(RS_SRCBLENDALPHA, src);
    g_RenderStateManager.SetRenderState(RS_DESTBLENDALPHA, dest);
    // The recorder gets the mode as passed in, even when it fell back to the default factors.
    if (g_DrawRecordOn) DrawRecord_NoteBlendMode(mode);
}

void GR_SetLightingEnabled(bool on) { g_RenderStateManager.SetRenderState(RS_LIGHTING, on ? 1u : 0u); }

// The device layer's start-up entry points.
void RenderStateManager_Construct()
{
    // SetDefaults leaves state 0 untouched, so its value comes from this fresh object. Earlier
    // requests are discarded.
    g_RenderStateManager = RenderStateManager{};
    g_RenderStateManager.SetDefaults();
}
void RenderStateManager_SetRenderState(int32_t id, int32_t value)
{
    g_RenderStateManager.SetRenderState(id, static_cast<uint32_t>(value));
}
void RenderStateManager_ResetSamplerFilters(bool interpolate) { g_RenderStateManager.ResetSamplerStates(interpolate); }
void RenderStateManager_ApplyAll() { g_RenderStateManager.ApplyAll(); }

// The texture code's entry points.
void RenderStateManager_SetTexture(int32_t stage, Texture* texture) { g_RenderStateManager.SetTexture(stage, texture); }
void RenderStateManager_ForgetTexture(Texture* texture) { g_RenderStateManager.ForgetTexture(texture); }
// Reports the requested value; the next function reports the applied one, and the two differ while
// a change is pending.
int32_t RenderStateManager_GetMipEnable(int32_t stage)
{
    return static_cast<int32_t>(g_RenderStateManager.GetSamplerState(stage, SS_MIPENABLE));
}
int32_t RenderStateManager_GetAppliedMipEnable(int32_t stage)
{
    return static_cast<int32_t>(g_RenderStateManager.GetAppliedSamplerState(stage, SS_MIPENABLE));
}
