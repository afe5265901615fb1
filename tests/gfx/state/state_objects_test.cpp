// The device-state block made into device state: value maps, descriptions,
// constant buffers and which dirty groups survive a draw.
#include <gtest/gtest.h>

#include <cfloat>

#include "runner/gfx/gr_device.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_block.h"
#include "runner/gfx/texture/texture.h"
#include "tests/support/runner_fixture.h"

namespace {

// Follows state values down to what the device is given. The plain tests pass numbers or a local
// block to the mapping and describing functions and compare what comes back. The fixture tests use
// a null device: the render-state manager flushes into g_DeviceStateBlock and marks
// g_StateManager.dirty, then StateManager_ApplyDirty or StateManager_CreateSamplers makes the
// objects and clears the bits it could deal with. Bits it could not deal with have to stay set for
// a later draw.
TEST(StateValueMaps, OutOfRangeValuesBecomeSafeDeviceValues)
{
    struct Case {
        uint32_t in, colour, alpha;
    };
    // 12 and 13 are no device factors; colour factors in the alpha equation
    // become their alpha counterparts.
    for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 5}, Case{4, 4, 6}, Case{5, 5, 5},
                          Case{6, 6, 6}, Case{7, 7, 7}, Case{8, 8, 8}, Case{9, 9, 7}, Case{10, 10, 8}, Case{11, 11, 11},
                          Case{12, 1, 1}, Case{13, 1, 1}, Case{14, 14, 14}, Case{15, 15, 15}, Case{16, 1, 1}}) {
        // 0 and 16 lie just outside the factors and fall back to 1 in both equations. Factor 3
        // stays 3 for colour but becomes 5 for alpha, and 9 becomes 7.
        EXPECT_EQ(StateManager_MapColourBlend(c.in), c.colour) << c.in;
        EXPECT_EQ(StateManager_MapAlphaBlend(c.in), c.alpha) << c.in;
    }
    struct Pair {
        uint32_t in, out;
    };
    // Outside 1 to 8 a comparison becomes 8, which lets everything pass; the largest unsigned
    // value guards against a check done on signed numbers.
    for (const Pair& p : {Pair{0, 8}, Pair{1, 1}, Pair{7, 7}, Pair{8, 8}, Pair{9, 8}, Pair{0xFFFFFFFFu, 8}})
        EXPECT_EQ(StateManager_MapComparison(p.in), p.out) << p.in;
    // Stencil operations have the same range but fall back to 1, which keeps the stored value.
    for (const Pair& p : {Pair{0, 1}, Pair{1, 1}, Pair{2, 2}, Pair{8, 8}, Pair{9, 1}})
        EXPECT_EQ(StateManager_MapStencilOp(p.in), p.out) << p.in;
}

TEST(StateDescriptions, BlockBecomesDeviceDescriptions)
{
    DeviceStateBlock b;
    b.srcBlend = 12;
    b.destBlend = 4;
    b.srcBlendAlpha = 3;
    // The same 4 as destBlend, yet the alpha equation must turn it into the inverse source alpha.
    b.destBlendAlpha = 4;
    b.colourWriteMask = 0x1Du;
    const BlendDesc blend = StateBlock_DescribeBlend(b);
    // Nothing above switched blending on, so this is the block's own default.
    EXPECT_TRUE(blend.enable);
    EXPECT_EQ(blend.srcColour, BLEND_ZERO);
    EXPECT_EQ(blend.dstColour, BLEND_INV_SRC_COLOR);
    EXPECT_EQ(blend.srcAlpha, BLEND_SRC_ALPHA);
    EXPECT_EQ(blend.dstAlpha, BLEND_INV_SRC_ALPHA);
    // Only the low four bits are channels: 0x1D & 0xF is 0xD.
    EXPECT_EQ(blend.writeMask, 0xDu);

    b.depthTestEnable = 1;
    b.depthFunc = 0;
    b.stencilEnable = 1;
    b.stencilReadMask = 0x1234u;
    b.stencilFunc = 3;
    b.stencilPass = 3;
    b.stencilFail = 42;
    const DepthStencilDesc ds = StateBlock_DescribeDepthStencil(b);
    EXPECT_TRUE(ds.depthEnable);
    // Turning the depth test on does not turn writing on; that flag is still at the block's
    // default.
    EXPECT_FALSE(ds.depthWrite);
    EXPECT_EQ(ds.depthFunc, COMPARISON_ALWAYS);
    // The mask is cut to its low byte, 0x1234 to 0x34, while the untouched write mask gives 0xFF.
    EXPECT_EQ(ds.stencilReadMask, 0x34u);
    EXPECT_EQ(ds.stencilWriteMask, 0xFFu);
    EXPECT_EQ(ds.stencilFunc, COMPARISON_EQUAL);
    EXPECT_EQ(ds.stencilPass, STENCIL_OP_REPLACE);
    EXPECT_EQ(ds.stencilFail, STENCIL_OP_KEEP);

    struct Raster {
        uint32_t fill, cull;
        bool wireframe;
        uint8_t deviceCull;
    };
    // Fill modes 1 and 2 both give wireframe. The last row has values outside the known ones,
    // which become solid fill and no culling.
    for (const Raster& r : {Raster{1, 0, true, CULL_NONE}, Raster{2, 1, true, CULL_FRONT},
                            Raster{3, 2, false, CULL_BACK}, Raster{0, 3, false, CULL_NONE}}) {
        b.fillMode = r.fill;
        b.cullMode = r.cull;
        const RasterizerDesc desc = StateBlock_DescribeRasterizer(b);
        EXPECT_EQ(desc.wireframe, r.wireframe) << r.fill;
        EXPECT_EQ(desc.cull, r.deviceCull) << r.cull;
        EXPECT_TRUE(desc.scissor);
    }

    // Mip filter 2 is what makes the sampler anisotropic. Address mode 0 wraps and 5 clamps, and
    // the magnifying filter keeps its linear default.
    b.mipFilter[2] = 2;
    b.minFilter[2] = 0;
    b.addressU[2] = 0;
    b.addressV[2] = 5;
    b.maxAniso[2] = 8;
    const SamplerDesc sampler = StateBlock_DescribeSampler(b, 2);
    EXPECT_TRUE(sampler.anisotropic);
    EXPECT_FALSE(sampler.minLinear);
    EXPECT_TRUE(sampler.magLinear);
    EXPECT_FALSE(sampler.clampU);
    EXPECT_TRUE(sampler.clampV);
    EXPECT_EQ(sampler.maxAnisotropy, 8);
    EXPECT_EQ(sampler.maxLod, FLT_MAX);
}

TEST(StateConstants, FogAndPixelConstants)
{
    struct Case {
        float start, end, scale;
    };
    DeviceStateBlock b;
    // The scale is 1 / (end - start), so 10 to 20 gives 0.1. An equal or reversed range gives 1,
    // which also avoids dividing by zero.
    for (const Case& c : {Case{0, 1, 1}, Case{10, 20, 0.1f}, Case{5, 5, 1}, Case{20, 10, 1}}) {
        b.fogStart = c.start;
        b.fogEnd = c.end;
        EXPECT_FLOAT_EQ(StateBlock_FogLighting(b).fogScale, c.scale) << c.start << ".." << c.end;
    }
    b.fogEnable = 1;
    // The low byte comes first: 0xCC goes to index 0, 0x66 to 1 and 0x33 to 2, each divided by
    // 255.
    b.fogColour = 0xFF3366CCu;
    b.alphaTestEnable = 1;
    b.alphaRef = 255;
    const PixelConstants pixel = StateBlock_PixelConstants(b);
    EXPECT_EQ(pixel.fogEnable, 1u);
    EXPECT_FLOAT_EQ(pixel.fogColour[0], 0xCC / 255.0f);
    EXPECT_FLOAT_EQ(pixel.fogColour[1], 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(pixel.fogColour[2], 0x33 / 255.0f);
    EXPECT_EQ(pixel.alphaTestEnable, 1u);
    EXPECT_FLOAT_EQ(pixel.alphaRef, 1.0f);
}

class StateObjectsTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        GR_D3D_Device = RenderDevice_CreateNull();
        g_StateManager = StateManager{};
        g_DeviceStateBlock = DeviceStateBlock{};
        RenderStateManager_Construct();
        g_RenderStateManager.Flush();
        // Every group is pending, so the first draw of a test has to build everything it can.
        g_StateManager.dirty = 0xFFFFFFFFu;
    }
    void TearDown() override
    {
        // The state objects are released while the device they were made on still exists.
        StateManager_Release();
        g_StateManager = StateManager{};
        RenderDevice_Destroy(GR_D3D_Device);
        GR_D3D_Device = nullptr;
        g_DeviceStateBlock = DeviceStateBlock{};
        RenderStateManager_Construct();
    }
};

TEST_F(StateObjectsTest, DrawsKeepTheGroupsTheyCouldNotSend)
{
    StateManager& m = g_StateManager;
    StateManager_ApplyDirty(&m, false);
    // The exact match also means that sampler bits are cleared for stages without a texture.
    EXPECT_EQ(m.dirty, static_cast<uint32_t>(STATE_DIRTY_BUILTIN_CONSTANTS))
        << "a user shader's draw leaves the built-in constants for the next built-in draw";
    EXPECT_TRUE(m.blend);
    EXPECT_TRUE(m.depthStencil);
    EXPECT_TRUE(m.rasterizer);
    EXPECT_FALSE(m.matrices);
    StateManager_ApplyDirty(&m, true);
    EXPECT_EQ(m.dirty, 0u);
    EXPECT_TRUE(m.matrices);
    EXPECT_TRUE(m.lights);
    EXPECT_TRUE(m.pixelConstants);
    EXPECT_TRUE(m.fogLighting);
}

TEST_F(StateObjectsTest, SamplersWaitForATextureOnTheirStage)
{
    StateManager& m = g_StateManager;
    StateManager_ApplyDirty(&m, true);
    g_RenderStateManager.SetSamplerState(3, SS_MAGFILTER, 0);
    g_RenderStateManager.Flush();
    // The change reached the manager, but a stage with no texture gets no dirty bit.
    EXPECT_EQ(m.dirty, 0u) << "no texture on stage 3";
    EXPECT_EQ(StateManager_CreateSamplers(&m), 0);

    Texture* texture = Graphics::CreateWhiteTexture();
    Graphics::SetTexture(3, texture);
    ASSERT_EQ(Graphics::GetAppliedTexture(3), texture);
    // Binding the texture marks the stage, so the filter set while it was empty is sent now.
    EXPECT_EQ(m.dirty, STATE_DIRTY_SAMPLER0 << 3);
    // The result is one past the highest stage with a sampler, so stage 3 alone gives 4 and not 1.
    EXPECT_EQ(StateManager_CreateSamplers(&m), 4);
    EXPECT_TRUE(m.samplers[3]);
    EXPECT_EQ(m.dirty, 0u);

    g_RenderStateManager.SetSamplerState(3, SS_MIPBIAS, RenderState_FloatBits(1.5f));
    g_RenderStateManager.Flush();
    EXPECT_EQ(m.dirty, STATE_DIRTY_SAMPLER0 << 3) << "a textured stage's change is sent";
    EXPECT_EQ(g_DeviceStateBlock.mipBias[3], 1.5f);

    // A freed texture leaves the stage and the manager's record.
    Graphics::SetTexture(3, nullptr);
    Graphics::FreeTexture(texture);
    EXPECT_EQ(g_RenderStateManager.GetTexture(3), nullptr);
}

}  // namespace
