// The null form of the render device: accepts everything, draws nothing, and
// keeps a few facts about what it was asked, for tests of the code above it.
// Its handles come from one table as the OpenGL form's do, so a handle used
// after its release is refused here too: destroying it again changes nothing.
#pragma once

#include <deque>

#include "platform/graphics/handle_table.h"
#include "platform/graphics/render_device.h"

class NullRenderDevice final : public RenderDevice {
public:
    NullRenderDevice();

    const RenderDeviceInfo& Info() const override { return m_info; }
    int32_t MultisampleQualityLevels(RenderFormat format, int32_t samples) override;

    RenderResult ResizeSwapChain(int32_t width, int32_t height) override;
    void GetSwapChainSize(int32_t* width, int32_t* height) const override;
    RenderResult Present(int32_t interval) override;
    RenderResult WaitForVerticalBlank() override { return RENDER_ERROR_UNSUPPORTED; }
    void CopyToBackBuffer(TextureHandle) override { ++copiesToBackBuffer; }
    // There is no picture to keep: the back buffer never stands in.
    bool StandInForTexture(TextureHandle) override { return false; }
    TextureHandle StandingInFor() const override { return {}; }
    void EndStandIn() override {}

    TextureHandle CreateTexture(const TextureDesc& desc, RenderResult* result) override;
    void UpdateTexture(TextureHandle, int32_t, int32_t, int32_t, int32_t, int32_t, const void*, int32_t) override {}
    void DestroyTexture(TextureHandle texture) override;
    DepthStencilHandle CreateDepthStencil(int32_t width, int32_t height, int32_t samples,
                                          RenderResult* result) override;
    void DestroyDepthStencil(DepthStencilHandle target) override { Release(target.id, Kind::DepthStencil); }

    void SetRenderTargets(const TextureHandle*, int32_t, DepthStencilHandle) override {}
    void Clear(uint32_t flags, const float colour[4], float depth, uint8_t stencil) override;
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float, float) override;
    void SetScissor(int32_t x, int32_t y, int32_t width, int32_t height) override;

    BufferHandle CreateBuffer(const BufferDesc& desc, RenderResult* result) override;
    void DestroyBuffer(BufferHandle buffer) override { Release(buffer.id, Kind::Buffer); }
    void UpdateBuffer(BufferHandle, const void*, uint32_t) override {}
    void* MapBuffer(BufferHandle, MapMode) override { return nullptr; }
    void UnmapBuffer(BufferHandle) override {}
    void SetVertexBuffer(BufferHandle, uint32_t, uint32_t) override {}
    void SetVertexLayout(const VertexLayout&) override {}
    void SetConstantBuffer(ShaderStage, int32_t, BufferHandle) override {}

    ProgramHandle CreateProgram(const ProgramSource& source, const char** errorText, RenderResult* result) override;
    ProgramHandle GetBuiltinProgram(BuiltinProgram which) override;
    void DestroyProgram(ProgramHandle program) override;
    void SetProgram(ProgramHandle) override {}
    // Nothing is compiled, so a program has no uniforms to report or set.
    int32_t GetProgramUniforms(ProgramHandle, UniformInfo*, int32_t) override { return 0; }
    void SetProgramUniform(ProgramHandle, const UniformInfo&, int32_t, const void*) override {}

    SamplerHandle CreateSampler(const SamplerDesc&) override { return SamplerHandle{Track(Kind::Sampler)}; }
    void DestroySampler(SamplerHandle sampler) override { Release(sampler.id, Kind::Sampler); }
    void SetTexture(int32_t, TextureHandle) override {}
    void SetSampler(int32_t, SamplerHandle) override {}

    BlendStateHandle CreateBlendState(const BlendDesc&) override { return BlendStateHandle{Track(Kind::Blend)}; }
    DepthStencilStateHandle CreateDepthStencilState(const DepthStencilDesc&) override
    {
        return DepthStencilStateHandle{Track(Kind::DepthStencilState)};
    }
    RasterizerStateHandle CreateRasterizerState(const RasterizerDesc&) override
    {
        return RasterizerStateHandle{Track(Kind::Rasterizer)};
    }
    void DestroyBlendState(BlendStateHandle state) override { Release(state.id, Kind::Blend); }
    void DestroyDepthStencilState(DepthStencilStateHandle state) override
    {
        Release(state.id, Kind::DepthStencilState);
    }
    void DestroyRasterizerState(RasterizerStateHandle state) override { Release(state.id, Kind::Rasterizer); }
    void SetBlendState(BlendStateHandle) override {}
    void SetDepthStencilState(DepthStencilStateHandle, uint8_t) override {}
    void SetRasterizerState(RasterizerStateHandle) override {}

    void Draw(Topology, uint32_t, uint32_t) override { ++draws; }
    void DrawQuads(uint32_t, uint32_t, float) override { ++draws; }

    // Reads as zero bytes: nothing was drawn.
    RenderResult ReadPixels(TextureHandle source, int32_t x, int32_t y, int32_t width, int32_t height, void* out,
                            int32_t pitch) override;
    void ResolveTexture(TextureHandle, TextureHandle) override {}
    void ClearTexture(TextureHandle, const float colour[4]) override { Clear(CLEAR_COLOUR, colour, 1.0f, 0); }
    void Flush() override {}
    FenceHandle InsertFence() override { return FenceHandle{Track(Kind::Fence)}; }
    bool FenceSignalled(FenceHandle) override { return true; }
    void DestroyFence(FenceHandle fence) override { Release(fence.id, Kind::Fence); }

    // What it was asked.
    int32_t presents = 0;
    int32_t lastInterval = -1;
    int32_t clears = 0;
    float lastClearColour[4] = {};
    int32_t draws = 0;
    int32_t copiesToBackBuffer = 0;
    int32_t liveTextures = 0;
    int32_t viewport[4] = {};
    int32_t scissor[4] = {};
    // Results of the next presents, in order; RENDER_OK once they run out.
    std::deque<RenderResult> presentResults;

    // Whether the id names a resource made and not yet destroyed.
    bool Holds(uint32_t id) { return m_handles.Get(id) != nullptr; }

private:
    enum class Kind : uint8_t {
        Texture,
        DepthStencil,
        Buffer,
        Program,
        Sampler,
        Blend,
        DepthStencilState,
        Rasterizer,
        Fence
    };
    uint32_t Track(Kind kind) { return m_handles.Add(kind); }
    // False for none, a stale handle, or a handle of another kind.
    bool Release(uint32_t id, Kind kind);

    RenderDeviceInfo m_info;
    HandleTable<Kind> m_handles;
    uint32_t m_builtins[2] = {};
    int32_t m_swapWidth = 0;
    int32_t m_swapHeight = 0;
};
