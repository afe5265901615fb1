// The batcher's view of the render-state manager, the device-state block,
// texture binding and the render-target stack.
#include "runner/gfx/batcher/batcher_device.h"

#include <cmath>

#include "runner/gfx/gr_device.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_block.h"
#include "runner/gfx/texture/texture.h"

// Batcher_ContinueQuad tests the same summary, so a state still waiting here also stops the open
// quad batch from growing.
bool BatcherStates_Pending() { return g_RenderStateManager.DirtySummary() != 0; }
void BatcherStates_Flush() { g_RenderStateManager.Flush(); }
void BatcherStates_Set(int32_t id, int32_t value)
{
    g_RenderStateManager.SetRenderState(id, static_cast<uint32_t>(value));
}
void BatcherStates_Push() { g_RenderStateManager.PushStates(); }
void BatcherStates_Pop() { g_RenderStateManager.PopStates(false); }
void BatcherStates_ApplyDirty(bool builtInPrograms) { StateManager_ApplyDirty(&g_StateManager, builtInPrograms); }
bool BatcherStates_LightingOn() { return g_LightingEnabled; }
bool BatcherStates_PixelTestsOn()
{
    // This reads the device-state block, not the manager, so a state that was set but not yet
    // flushed does not count. DrawBatch picks the plain or the full program by it.
    return g_DeviceStateBlock.alphaTestEnable != 0 || g_DeviceStateBlock.fogEnable != 0;
}
// Depth writes alone need no buffer: with the test off the device writes no
// depth, so a buffer made later, cleared, holds what it would have held.
bool BatcherStates_DepthOrStencilOn()
{
    return g_DeviceStateBlock.depthTestEnable != 0 || g_DeviceStateBlock.stencilEnable != 0;
}
void BatcherStates_MarkConstantsDirty() { g_StateManager.dirty |= STATE_DIRTY_BUILTIN_CONSTANTS; }

void BatcherTextures_BindBase(Texture* texture) { Graphics::SetTexture(BatcherShader_BaseStage(), texture); }

BatcherTargets BatcherTargets_Current()
{
    BatcherTargets targets;
    for (int32_t slot = 0; slot < RENDER_MAX_TARGETS; ++slot) {
        Texture* colour = Graphics::GetRenderTarget(slot);
        // Empty slots are passed over, so count is the number of bound targets and not the highest
        // slot: targets in slots 0 and 2 give 2.
        if (colour == nullptr) continue;
        Graphics::EnsureTextureOnDevice(colour, false, -1, nullptr, 0, 0);
        if (targets.count++ == 0) {
            targets.width = static_cast<int32_t>(colour->width);
            targets.height = static_cast<int32_t>(colour->height);
        }
    }
    // count stays 0 for the back buffer, so a clear draws its quad once without rebinding. With no
    // device the size stays 0 x 0.
    if (targets.count == 0 && GR_D3D_Device != nullptr)
        GR_D3D_Device->GetSwapChainSize(&targets.width, &targets.height);
    return targets;
}

void BatcherTargets_BindOnly(int32_t index)
{
    if (GR_D3D_Device == nullptr) return;
    int32_t seen = 0;
    for (int32_t slot = 0; slot < RENDER_MAX_TARGETS; ++slot) {
        Texture* colour = Graphics::GetRenderTarget(slot);
        // An empty slot fails the first test and leaves seen alone, so index counts bound targets
        // as BatcherTargets_Current does: with slots 0 and 2 bound, index 1 is slot 2.
        if (colour == nullptr || seen++ != index) continue;
        const TextureResources* resources = colour->resources;
        // A target without device resources leaves the bindings as they were.
        if (resources == nullptr) return;
        const TextureHandle view = resources->multisampled ? resources->multisampled : resources->texture;
        const Texture* depthTarget = Graphics::GetDepthTarget();
        const DepthStencilHandle depth = depthTarget != nullptr && depthTarget->resources != nullptr
                                             ? depthTarget->resources->depth
                                             : DepthStencilHandle{};
        GR_D3D_Device->SetRenderTargets(&view, 1, depth);
        return;
    }
}

void BatcherTargets_Restore() { Graphics::ApplyRenderTargets(); }

void BatcherTargets_EnsureDepth()
{
    Texture* depth = Graphics::GetDepthTarget();
    if (!Graphics::DepthStillUnmade(depth)) return;
    int32_t viewport[4];
    Graphics::GetViewport(viewport);
    // The buffer has to exist before the targets are applied again, or the binding would still
    // lack it.
    Graphics::EnsureDepthOnDevice(depth);
    Graphics::ApplyRenderTargets();
    // Binding targets gives the whole target as the viewport: the draw keeps
    // the one it was set up with.
    Graphics::SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

bool BatcherTargets_DepthUnmade() { return Graphics::DepthStillUnmade(Graphics::GetDepthTarget()); }

float BatcherTargets_PixelArea(float area)
{
    // The determinant of the matrix's x and y part scales the area, and fabs drops the sign a
    // flipped axis gives. With m[0] = 2/640, m[5] = -2/480, no skew and a 640 x 480 viewport, an
    // area of 100 comes out as 100 pixels.
    float m[16];
    Graphics::GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, m);
    int32_t viewport[4];
    Graphics::GetViewport(viewport);
    // Clip space spans 2 x 2 over the viewport.
    const float clipArea = area * std::fabs(m[0] * m[5] - m[1] * m[4]);
    return clipArea * 0.25f * static_cast<float>(viewport[2]) * static_cast<float>(viewport[3]);
}
