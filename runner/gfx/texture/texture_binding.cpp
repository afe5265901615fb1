// Binding textures to the eight pixel-shader stages.
#include "runner/core/console.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_block.h"
#include "runner/gfx/texture/texture_internal.h"

namespace {

// Tracks which texture each pixel-shader stage was last given, so binding the same one again can
// be skipped. SetTexture tells the render state manager first and then calls BindTexture, which
// checks the request, gets the texture onto the device and records it here. A stage given no
// texture has a null entry and draws with the white texture instead. The entries are plain
// pointers, so a texture has to be taken out through TextureStages_Unbind before it is deleted.
Texture* s_stageTextures[RENDER_MAX_STAGES] = {};
uint32_t s_bindCount = 0;

// The white texture's device texture, made sure on the device; none without one.
TextureHandle TextureBinding_WhiteView()
{
    Texture* white = Graphics::GetWhiteTexture();
    if (white == nullptr) return {};
    Graphics::EnsureTextureOnDevice(white, false, -1, nullptr, 0, 0);
    return white->resources != nullptr ? white->resources->texture : TextureHandle{};
}

}  // namespace

void TextureStages_Unbind(const Texture* texture, bool forgetInStateManager)
{
    for (int32_t stage = 0; stage < RENDER_MAX_STAGES; ++stage) {
        // The search covers every stage, since one texture can be bound to several at once.
        if (s_stageTextures[stage] != texture) continue;
        if (forgetInStateManager) RenderStateManager_SetTexture(stage, nullptr);
        Graphics::BindTexture(stage, nullptr, true);
    }
}

void TextureStages_Clear()
{
    // Only the record is emptied, with no device call, so the next bind of a non-null texture
    // matches no entry and goes through.
    for (Texture*& applied : s_stageTextures) applied = nullptr;
}

void Textures_UnbindStage(int32_t stage) { Graphics::SetTexture(stage, nullptr); }

void Textures_UnbindAllStages() { Graphics::UnbindAllTextures(); }

namespace Graphics {

void SetTexture(int32_t stage, Texture* texture)
{
    RenderStateManager_SetTexture(stage, texture);
    BindTexture(stage, texture, false);
}

void BindTexture(int32_t stage, Texture* texture, bool force)
{
    if (stage < 0 || stage >= RENDER_MAX_STAGES) return;
    if (!force) {
        if (s_stageTextures[stage] == texture) return;
        if (GetRenderTargetDepth() > 0 && texture != nullptr) {
            // A texture cannot be sampled while it is drawn into, so a current target is refused
            // and the stage keeps what it had. A forced bind skips this test.
            if (texture == GetDepthTarget()) {
                g_ErrorConsole->Output("Trying to set texture that is also bound as depth buffer - bailing...\n");
                return;
            }
            for (int32_t slot = 0; slot < RENDER_MAX_TARGETS; ++slot) {
                if (texture == GetRenderTarget(slot)) {
                    g_ErrorConsole->Output("Trying to set texture that is also bound as surface - bailing...\n");
                    return;
                }
            }
        }
    }
    RenderDevice* device = GR_D3D_Device;
    // Nothing is recorded without a device, so the same bind is not skipped once there is one.
    if (device == nullptr) return;
    if (s_stageTextures[stage] == nullptr && texture != nullptr) StateManager_MarkSamplerDirty(stage);
    s_stageTextures[stage] = texture;
    TextureHandle view;
    if (texture == nullptr) {
        view = TextureBinding_WhiteView();
    } else {
        EnsureTextureOnDevice(texture, true, RenderStateManager_GetAppliedMipEnable(stage), nullptr, 0, 0);
        if (texture->resources != nullptr) {
            view = texture->resources->texture;
        } else {
            view = TextureBinding_WhiteView();
            // With the entry back at null, a later bind of this texture is tried again instead of
            // being taken as already applied.
            s_stageTextures[stage] = nullptr;
        }
    }
    device->SetTexture(stage, view);
    ++s_bindCount;
}

// Unlike Textures_UnbindStage, this leaves the render state manager's own record alone.
void UnbindAllTextures()
{
    RenderDevice* device = GR_D3D_Device;
    if (device == nullptr) return;
    const TextureHandle white = TextureBinding_WhiteView();
    for (int32_t stage = 0; stage < RENDER_MAX_STAGES; ++stage) {
        s_stageTextures[stage] = nullptr;
        device->SetTexture(stage, white);
        ++s_bindCount;
    }
}

Texture* GetAppliedTexture(int32_t stage)
{
    return stage >= 0 && stage < RENDER_MAX_STAGES ? s_stageTextures[stage] : nullptr;
}

uint32_t GetTextureBindCount() { return s_bindCount; }

}  // namespace Graphics
