// The render-state path per sprite with realistic churn: a blend toggle and a
// stage-0 filter toggle before each draw, the flush into the device-state
// block, and the state objects made from it on the null device (so the
// figure is the runner's own cost, without a driver).
#include <benchmark/benchmark.h>

#include "runner/gfx/gr_device.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_block.h"
#include "runner/gfx/texture/texture.h"

namespace {

// Setting an unchanged state is the common case: a compare and nothing more.
void BM_SetUnchangedState(benchmark::State& state)
{
    RenderStateManager_Construct();
    g_RenderStateManager.Flush();
    for (auto _ : state) {
        g_RenderStateManager.SetRenderState(RS_SRCBLEND, 5);
        benchmark::DoNotOptimize(g_RenderStateManager.DirtySummary());
    }
}
BENCHMARK(BM_SetUnchangedState);

void BM_ToggleAndFlushPerSprite(benchmark::State& state)
{
    GR_D3D_Device = RenderDevice_CreateNull();
    RenderStateManager_Construct();
    g_RenderStateManager.Flush();
    Texture* texture = Graphics::CreateWhiteTexture();
    Graphics::SetTexture(0, texture);
    uint32_t flip = 0;
    for (auto _ : state) {
        flip ^= 1u;
        GR_SetBlendMode(flip != 0 ? 1 : 0);
        g_RenderStateManager.SetSamplerState(0, SS_MAGFILTER, flip);
        if (g_RenderStateManager.DirtySummary() != 0) g_RenderStateManager.Flush();
        StateManager_ApplyDirty(&g_StateManager, true);
    }
    Graphics::SetTexture(0, nullptr);
    Graphics::FreeTexture(texture);
    StateManager_Release();
    RenderDevice_Destroy(GR_D3D_Device);
    GR_D3D_Device = nullptr;
}
BENCHMARK(BM_ToggleAndFlushPerSprite);

}  // namespace

BENCHMARK_MAIN();
