// Dirty groups of the device-state block made into device state objects and
// constant-buffer uploads, just before a draw. Objects are not cached: a
// changed group releases its object and makes a new one.
#include <initializer_list>

#include "runner/gfx/gr_device.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/shader/lights.h"
#include "runner/gfx/state/state_block.h"

namespace {

// Made once, then updated in place.
void StateObjects_Upload(BufferHandle* buffer, const void* data, uint32_t size)
{
    // The first upload fixes the buffer's size, so each buffer must always be given the same
    // struct.
    if (!*buffer) {
        BufferDesc desc;
        desc.kind = BufferKind::Constant;
        desc.size = size;
        RenderResult result = RENDER_OK;
        *buffer = GR_D3D_Device->CreateBuffer(desc, &result);
        GR_D3D_CHECK(result, "GR_D3D_Device->CreateBuffer");
        // The handle stays empty after a failed creation, so the next upload tries again.
        if (!*buffer) return;
    }
    GR_D3D_Device->UpdateBuffer(*buffer, data, size);
}

// Uploads and binds each dirty group of constants on its own. It only reads the dirty bits;
// StateManager_ApplyDirty clears them at the end. The upload has to come before the bind, because
// the first upload is what creates the buffer.
void StateObjects_UploadBuiltinConstants(StateManager* m)
{
    RenderDevice* device = GR_D3D_Device;
    const DeviceStateBlock& block = g_DeviceStateBlock;
    if ((m->dirty & STATE_DIRTY_MATRICES) != 0) {
        MatricesConstants matrices;
        Graphics::GetMatrix(2, matrices.world);
        Graphics::GetMatrix(3, matrices.worldView);
        Graphics::GetMatrix(4, matrices.worldViewProjection);
        StateObjects_Upload(&m->matrices, &matrices, sizeof matrices);
        device->SetConstantBuffer(ShaderStage::Vertex, CB_SLOT_MATRICES, m->matrices);
    }
    if ((m->dirty & STATE_DIRTY_FOG_LIGHTING) != 0) {
        // Computed from the block at upload time, so several fog changes between two draws cost
        // one upload.
        const FogLightingConstants constants = StateBlock_FogLighting(block);
        StateObjects_Upload(&m->fogLighting, &constants, sizeof constants);
        device->SetConstantBuffer(ShaderStage::Vertex, CB_SLOT_FOG_LIGHTING, m->fogLighting);
    }
    if ((m->dirty & STATE_DIRTY_LIGHTS) != 0) {
        LightsConstants lights;
        Lights_FillConstants(&lights);
        StateObjects_Upload(&m->lights, &lights, sizeof lights);
        device->SetConstantBuffer(ShaderStage::Vertex, CB_SLOT_LIGHTS, m->lights);
    }
    // The one group bound to the pixel stage; the other three go to the vertex stage.
    if ((m->dirty & STATE_DIRTY_PIXEL_CONSTANTS) != 0) {
        const PixelConstants constants = StateBlock_PixelConstants(block);
        StateObjects_Upload(&m->pixelConstants, &constants, sizeof constants);
        device->SetConstantBuffer(ShaderStage::Pixel, CB_SLOT_PIXEL, m->pixelConstants);
    }
}

}  // namespace

// Brings the device up to date with the block, group by group. A built-in draw leaves no dirty
// bits behind. A draw with a user shader keeps those of the built-in constants: with dirty at
// 0x1003 it rebuilds the blend state and leaves 0x1001, matrices and pixel constants, for later.
void StateManager_ApplyDirty(StateManager* m, bool builtInShaders)
{
    RenderDevice* device = GR_D3D_Device;
    // Without a device the dirty bits stay set, so nothing is lost before one exists.
    if (m->dirty == 0 || device == nullptr) return;
    const DeviceStateBlock& block = g_DeviceStateBlock;
    // A user shader brings its own constants.
    if (builtInShaders) StateObjects_UploadBuiltinConstants(m);
    if ((m->dirty & STATE_DIRTY_BLEND) != 0) {
        // The old handle is destroyed first because the next line overwrites it. On the first pass
        // it is still empty.
        device->DestroyBlendState(m->blend);
        m->blend = device->CreateBlendState(StateBlock_DescribeBlend(block));
        if (!m->blend) GR_D3D_CHECK(RENDER_ERROR_FAIL, "GR_D3D_Device->CreateBlendState");
        device->SetBlendState(m->blend);
    }
    if ((m->dirty & STATE_DIRTY_DEPTH_STENCIL) != 0) {
        device->DestroyDepthStencilState(m->depthStencil);
        m->depthStencil = device->CreateDepthStencilState(StateBlock_DescribeDepthStencil(block));
        if (!m->depthStencil) GR_D3D_CHECK(RENDER_ERROR_FAIL, "GR_D3D_Device->CreateDepthStencilState");
        // The reference goes with the set call, so a change to it alone also comes through this
        // group. Only its low eight bits are used.
        device->SetDepthStencilState(m->depthStencil, static_cast<uint8_t>(block.stencilRef & 0xFFu));
    }
    if ((m->dirty & STATE_DIRTY_RASTERIZER) != 0) {
        device->DestroyRasterizerState(m->rasterizer);
        m->rasterizer = device->CreateRasterizerState(StateBlock_DescribeRasterizer(block));
        if (!m->rasterizer) GR_D3D_CHECK(RENDER_ERROR_FAIL, "GR_D3D_Device->CreateRasterizerState");
        device->SetRasterizerState(m->rasterizer);
    }
    if ((m->dirty & STATE_DIRTY_SAMPLERS) != 0) {
        // The count has to be kept, since the call clears the sampler bits that would tell which
        // stages changed.
        const int32_t count = StateManager_CreateSamplers(m);
        // Binds every stage below the count, clean ones too: with stages 1 and 3 dirty the count
        // is 4 and stages 0 to 3 are set.
        for (int32_t stage = 0; stage < count; ++stage) device->SetSampler(stage, m->samplers[stage]);
    }
    // Built-in constants not uploaded now wait for the next built-in draw.
    m->dirty &= builtInShaders ? static_cast<uint32_t>(STATE_DIRTY_SAMPLERS)
                               : static_cast<uint32_t>(STATE_DIRTY_BUILTIN_CONSTANTS);
}

// Makes a new sampler for each dirty stage and returns the highest such stage plus one, or 0 if
// none was dirty. It does not bind them; the caller does.
int32_t StateManager_CreateSamplers(StateManager* m)
{
    RenderDevice* device = GR_D3D_Device;
    int32_t count = 0;
    for (int32_t stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage) {
        const uint32_t bit = STATE_DIRTY_SAMPLER0 << stage;
        if ((m->dirty & bit) == 0) continue;
        if (device != nullptr) {
            device->DestroySampler(m->samplers[stage]);
            m->samplers[stage] = device->CreateSampler(StateBlock_DescribeSampler(g_DeviceStateBlock, stage));
            if (!m->samplers[stage]) GR_D3D_CheckHResult(RENDER_ERROR_FAIL, "", nullptr, 0);
        }
        // Clears this stage's bit only, leaving the other groups to the caller.
        m->dirty &= ~bit;
        count = stage + 1;
    }
    return count;
}

// Destroys every object, then resets the manager to its initial value. That empties the handles,
// so a second release can't destroy them twice, and sets all dirty bits, so the next apply builds
// everything anew.
void StateManager_Release(StateManager* m)
{
    RenderDevice* device = GR_D3D_Device;
    if (device != nullptr) {
        device->DestroyBlendState(m->blend);
        device->DestroyDepthStencilState(m->depthStencil);
        device->DestroyRasterizerState(m->rasterizer);
        for (SamplerHandle sampler : m->samplers) device->DestroySampler(sampler);
        for (BufferHandle buffer : {m->matrices, m->lights, m->pixelConstants, m->fogLighting})
            device->DestroyBuffer(buffer);
    }
    *m = StateManager{};
}

void StateManager_Release() { StateManager_Release(&g_StateManager); }
