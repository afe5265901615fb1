// The render-state manager: the one store of fixed-function drawing state.
// Callers write requested values; nothing reaches the device until the
// batcher, having drawn what it holds, flushes the dirty states into the
// device-state block (state_block.h).
#pragma once

#include <cstdint>

#include "runner/gfx/shader/constant_buffers.h"

struct Texture;

constexpr int32_t RENDER_STATE_STACK_SIZE = 32;

struct RenderStateStackEntry {
    uint32_t renderStates[RENDER_STATE_COUNT];
    uint32_t samplerStates[SAMPLER_STATE_COUNT];
    Texture* textures[TEXTURE_STAGE_COUNT];
};

// A state's dirty bit is set exactly when its requested value differs from
// the one the device-state block last received. Float-valued states hold the
// bits of a float.
class RenderStateManager {
public:
    void SetDefaults();

    void SetRenderState(int32_t id, uint32_t value);
    uint32_t GetRenderState(int32_t id) const;
    void SetSamplerState(int32_t stage, int32_t kind, uint32_t value);
    uint32_t GetSamplerState(int32_t stage, int32_t kind) const;
    uint32_t GetAppliedSamplerState(int32_t stage, int32_t kind) const;

    // The manager only records the bound textures, for the stack.
    void SetTexture(int32_t stage, Texture* texture);
    Texture* GetTexture(int32_t stage) const;
    // A freed texture leaves every slot, stacked ones included.
    void ForgetTexture(const Texture* texture);

    void PushStates();
    void PopStates(bool restoreTextures);
    uint32_t PeekPrevState(int32_t id) const;

    void Flush();
    // Sends every state again, whatever the device is believed to have.
    void ApplyAll();

    // One state into the device-state block (state_block.cpp).
    static void ApplyRenderState(int32_t id, uint32_t value);
    static void ApplySamplerState(int32_t stage, int32_t kind, uint32_t value);

    void ResetSamplerStates(bool interpolate);
    bool IsStage0Filtered() const;

    // Zero when nothing waits to be flushed; the batcher reads it per draw.
    uint64_t DirtySummary() const { return m_dirtySummary; }
    uint64_t RenderDirtyMask() const { return m_renderDirty; }
    bool SamplerDirty(int32_t stage, int32_t kind) const;
    int32_t StackDepth() const { return m_stackDepth; }
    const RenderStateStackEntry& StackEntry(int32_t i) const { return m_stack[i]; }

    // Whole-set access for the stack and the state maps.
    void CaptureRequested(RenderStateStackEntry* entry) const;
    void RestoreRequested(const RenderStateStackEntry& entry);

private:
    void UpdateSummary();

    uint64_t m_renderDirty = 0;
    uint64_t m_samplerDirty[2] = {};
    uint32_t m_appliedRender[RENDER_STATE_COUNT] = {};
    uint32_t m_appliedSampler[SAMPLER_STATE_COUNT] = {};
    Texture* m_textures[TEXTURE_STAGE_COUNT] = {};
    uint32_t m_requestedRender[RENDER_STATE_COUNT] = {};
    uint32_t m_requestedSampler[SAMPLER_STATE_COUNT] = {};
    uint64_t m_dirtySummary = 0;
    RenderStateStackEntry m_stack[RENDER_STATE_STACK_SIZE] = {};
    int32_t m_stackDepth = 0;
};

extern RenderStateManager g_RenderStateManager;

// The default of each render state.
uint32_t RenderState_Default(int32_t id);
// Float-valued states hold float bits: fog start and end; lowest and highest
// mip and the mip bias.
bool RenderState_IsFloat(int32_t id);
bool SamplerState_IsFloat(int32_t kind);
uint32_t RenderState_FloatBits(float value);
float RenderState_BitsToFloat(uint32_t bits);

// Sets colour and alpha factors (not the separate-alpha record): 1 additive,
// 2 max, 3 subtract, anything else normal.
void GR_SetBlendMode(int32_t mode);
void GR_SetLightingEnabled(bool on);

// The device layer's start-up entry points: the manager built with its
// defaults, a start-up state set, the sampler filters reset, and every state
// sent to the device again.
void RenderStateManager_Construct();
void RenderStateManager_SetRenderState(int32_t id, int32_t value);
void RenderStateManager_ResetSamplerFilters(bool interpolate);
void RenderStateManager_ApplyAll();

// The render-state manager records the texture of each stage and forgets a
// freed one, also in its state stack.
void RenderStateManager_SetTexture(int32_t stage, Texture* texture);
void RenderStateManager_ForgetTexture(Texture* texture);
// The "mipenable" sampler state of a stage: as requested, and as last
// applied to the device.
int32_t RenderStateManager_GetMipEnable(int32_t stage);
int32_t RenderStateManager_GetAppliedMipEnable(int32_t stage);
