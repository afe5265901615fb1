// The render-state manager's stack of whole state sets.
#include <cstring>

#include "runner/core/console.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/texture/texture.h"

// Copies the requested values, not the applied ones, so a state that was set but not yet flushed
// is saved too. The textures are copied as bare pointers, which is why ForgetTexture also has to
// walk the stack.
void RenderStateManager::CaptureRequested(RenderStateStackEntry* entry) const
{
    std::memcpy(entry->renderStates, m_requestedRender, sizeof m_requestedRender);
    std::memcpy(entry->samplerStates, m_requestedSampler, sizeof m_requestedSampler);
    std::memcpy(entry->textures, m_textures, sizeof m_textures);
}

// Through the set rules, so that only real changes become dirty.
void RenderStateManager::RestoreRequested(const RenderStateStackEntry& entry)
{
    // Textures are left out here; PopStates rebinds them itself when asked to.
    for (int32_t id = 0; id < RENDER_STATE_COUNT; ++id) SetRenderState(id, entry.renderStates[id]);
    // The sampler array is flat, stage by stage: with ten kinds, kind 3 of stage 2 is element 23.
    for (int32_t stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage)
        for (int32_t kind = 0; kind < SAMPLER_STATE_KINDS; ++kind)
            SetSamplerState(stage, kind, entry.samplerStates[stage * SAMPLER_STATE_KINDS + kind]);
}

// At depth 31 a push keeps overwriting the last entry, which no pop reads
// (a pop lowers the depth first): 31 nested levels can be restored.
void RenderStateManager::PushStates()
{
    // The capture comes before the depth check, so the entry at the current depth is written even
    // when the push is then refused.
    CaptureRequested(&m_stack[m_stackDepth]);
    if (m_stackDepth >= RENDER_STATE_STACK_SIZE - 1) {
        g_OutputConsole->Output("GPU state stack has run out of space\n");
        return;
    }
    ++m_stackDepth;
}

void RenderStateManager::PopStates(bool restoreTextures)
{
    if (m_stackDepth < 1)
        g_OutputConsole->Output("Attempting to drop below bottom of GPU state stack\n");
    else
        --m_stackDepth;
    const RenderStateStackEntry& entry = m_stack[m_stackDepth];
    RestoreRequested(entry);
    if (!restoreTextures) return;
    // Draws the batcher still holds were made with the old textures, so they must go out before
    // the stages are rebound.
    Graphics::Flush();
    for (int32_t stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage) Graphics::SetTexture(stage, entry.textures[stage]);
}

// Reads the entry the next pop would restore, without popping: at depth 3 that is m_stack[2]. An
// empty stack or an id out of range gives 0, which a caller can't tell from a stored 0.
uint32_t RenderStateManager::PeekPrevState(int32_t id) const
{
    if (m_stackDepth < 1) {
        g_OutputConsole->Output("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
        return 0;
    }
    return id >= 0 && id < RENDER_STATE_COUNT ? m_stack[m_stackDepth - 1].renderStates[id] : 0;
}

void RenderStateManager::ForgetTexture(const Texture* texture)
{
    if (texture == nullptr) return;
    for (Texture*& slot : m_textures)
        if (slot == texture) slot = nullptr;
    // Entries at or above the depth are not live and are written afresh by the push that reaches
    // them.
    for (int32_t e = 0; e < m_stackDepth; ++e)
        for (Texture*& slot : m_stack[e].textures)
            if (slot == texture) slot = nullptr;
}
