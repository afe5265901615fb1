// The batcher with textures and render states: textured quads and fans,
// blending, the alpha test and a stencil mask against golden images, and
// the draw calls that textures and state changes cost.
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/texture/texture.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/golden_image.h"

namespace {

// A texture of the given RGBA words, rows from the top, sampled point-wise.
Texture* MakeTexture(int32_t width, int32_t height, const std::vector<uint32_t>& pixels)
{
    Texture* texture = Graphics::CreateTexture(width, height, 0, 0, 6);
    EXPECT_TRUE(
        Graphics::CopySurface(texture, 0, width, height, pixels.data(), static_cast<int32_t>(pixels.size() * 4), 6));
    g_RenderStateManager.SetSamplerState(0, SS_MAGFILTER, 0);
    g_RenderStateManager.SetSamplerState(0, SS_MINFILTER, 0);
    return texture;
}

// Red, green, blue and white in a 2 x 2 grid.
Texture* MakeQuartersTexture() { return MakeTexture(2, 2, {kBatcherRed, kBatcherGreen, kBatcherBlue, kBatcherWhite}); }

TEST_F(BatcherTest, TexturedQuadsAndFansMatchTheirGoldenImage)
{
    Texture* quarters = MakeQuartersTexture();
    TexturedQuad(quarters, 4, 4, 20, 20, kBatcherWhite);
    TexturedQuad(quarters, 24, 4, 40, 20, 0xFF808080u);  // tinted to half
    // Format 36 through the unlit textured set: a fan over the same square.
    auto* fan = static_cast<VertexFull*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_FAN, quarters, VERTEX_FORMAT_FULL, 4));
    fan[0] = {44, 4, 0, 0, 0, 1, kBatcherWhite, 0, 0};
    fan[1] = {60, 4, 0, 0, 0, 1, kBatcherWhite, 1, 0};
    fan[2] = {60, 20, 0, 0, 0, 1, kBatcherWhite, 1, 1};
    fan[3] = {44, 20, 0, 0, 0, 1, kBatcherWhite, 0, 1};
    // No texture draws white under the colour.
    TexturedQuad(nullptr, 4, 28, 60, 44, 0xFF20A0FFu);
    golden::Expect("batcher_textured", ReadFrame(), kWidth, kHeight);
    Graphics::FreeTexture(quarters);
}

TEST_F(BatcherTest, OnlyATextureOrStateChangeBreaksABatch)
{
    Texture* first = MakeQuartersTexture();
    Texture* second = MakeQuartersTexture();
    Graphics::Flush();
    struct Case {
        const char* what;
        Texture* textures[2];
        bool stateBetween;
        uint32_t drawCalls;
    };
    const Case cases[] = {
        {"same texture", {first, first}, false, 1},
        {"another texture", {first, second}, false, 2},
        {"same texture, blend mode between", {first, first}, true, 2},
    };
    for (const Case& c : cases) {
        g_BatcherStats.drawCalls = 0;
        TexturedQuad(c.textures[0], 0, 0, 8, 8, kBatcherWhite);
        if (c.stateBetween) GR_SetBlendMode(1);
        TexturedQuad(c.textures[1], 8, 0, 16, 8, kBatcherWhite);
        Graphics::Flush();
        EXPECT_EQ(g_BatcherStats.drawCalls, c.drawCalls) << c.what;
        GR_SetBlendMode(0);
        Graphics::Flush();
    }
    // Setting a state back to what the device has costs nothing.
    g_BatcherStats.drawCalls = 0;
    TexturedQuad(first, 0, 0, 8, 8, kBatcherWhite);
    GR_SetBlendMode(1);
    GR_SetBlendMode(0);
    TexturedQuad(first, 8, 0, 16, 8, kBatcherWhite);
    Graphics::Flush();
    EXPECT_EQ(g_BatcherStats.drawCalls, 1u);
    Graphics::FreeTexture(first);
    Graphics::FreeTexture(second);
}

TEST_F(BatcherTest, BlendModesMatchTheirGoldenImage)
{
    // A grey band across the frame; over it, one column per mode of a
    // half-transparent orange: normal, additive, max, subtract.
    ColourQuad(0, 12, kWidth, 36, 0xFF808080u);
    const int32_t modes[4] = {0, 1, 2, 3};
    for (int32_t i = 0; i < 4; ++i) {
        GR_SetBlendMode(modes[i]);
        const float x = 2.0f + 16.0f * static_cast<float>(i);
        ColourQuad(x, 4, x + 12, 44, 0x800080FFu);
    }
    GR_SetBlendMode(0);
    golden::Expect("batcher_blend", ReadFrame(), kWidth, kHeight);
}

// A batch whose vertices are all opaque white is drawn without the colour:
// its texels must come out as they are, and a single tinted quad at the end
// of an otherwise white batch must still be tinted.
TEST_F(BatcherTest, AWhiteBatchDrawsItsTexelsAndATintedQuadInItKeepsItsTint)
{
    Texture* odd = MakeTexture(2, 1, {0x80402010u, 0xFFC0FF20u});
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    struct Case {
        uint32_t secondColour;
        uint32_t secondLeft, secondRight;
    };
    for (const Case& c : {Case{kBatcherWhite, 0x80402010u, 0xFFC0FF20u}, Case{0xFF808080u, 0x80201008u, 0xFF608010u}}) {
        SCOPED_TRACE(c.secondColour);
        Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
        TexturedQuad(odd, 0, 0, 8, 8, kBatcherWhite);
        TexturedQuad(odd, 8, 0, 16, 8, c.secondColour);
        const std::vector<uint32_t> pixels = ReadFrame();
        EXPECT_EQ(PixelAt(pixels, 1, 4), 0x80402010u);
        EXPECT_EQ(PixelAt(pixels, 6, 4), 0xFFC0FF20u);
        EXPECT_EQ(PixelAt(pixels, 9, 4), c.secondLeft);
        EXPECT_EQ(PixelAt(pixels, 14, 4), c.secondRight);
    }
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
    Graphics::FreeTexture(odd);
}

TEST_F(BatcherTest, AlphaTestAndStencilMaskMatchTheirGoldenImage)
{
    // Left: a texture whose columns have alpha 0, 64, 128 and 255, drawn
    // with the alpha test keeping what lies above 100.
    Texture* ramp = MakeTexture(4, 1, {0x000000FFu, 0x400000FFu, 0x800000FFu, 0xFF0000FFu});
    g_RenderStateManager.SetRenderState(RS_ALPHATESTENABLE, 1);
    g_RenderStateManager.SetRenderState(RS_ALPHATESTREF, 100);
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    TexturedQuad(ramp, 0, 4, 32, 20, kBatcherWhite);
    g_RenderStateManager.SetRenderState(RS_ALPHATESTENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);

    // Right: a triangle written only into the stencil buffer, then a quad
    // drawn where the stencil holds it.
    g_RenderStateManager.SetRenderState(RS_STENCILENABLE, 1);
    g_RenderStateManager.SetRenderState(RS_STENCILFUNC, COMPARISON_ALWAYS);
    g_RenderStateManager.SetRenderState(RS_STENCILPASS, STENCIL_OP_REPLACE);
    g_RenderStateManager.SetRenderState(RS_STENCILREF, 1);
    g_RenderStateManager.SetRenderState(RS_COLORWRITEENABLE, 0);
    auto* mask =
        static_cast<VertexColour*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_COLOUR, 3));
    mask[0] = {48, 24, 0, kBatcherWhite};
    mask[1] = {62, 46, 0, kBatcherWhite};
    mask[2] = {34, 46, 0, kBatcherWhite};
    g_RenderStateManager.SetRenderState(RS_COLORWRITEENABLE, 15);
    g_RenderStateManager.SetRenderState(RS_STENCILFUNC, COMPARISON_EQUAL);
    g_RenderStateManager.SetRenderState(RS_STENCILPASS, STENCIL_OP_KEEP);
    ColourQuad(32, 22, 64, 48, kBatcherGreen);
    g_RenderStateManager.SetRenderState(RS_STENCILENABLE, 0);
    golden::Expect("batcher_alpha_stencil", ReadFrame(), kWidth, kHeight);
    Graphics::FreeTexture(ramp);
}

// A quad from x0 to x1, rows 8 to 40, at depth z, drawn at once.
void DepthQuad(float x0, float x1, float z, uint32_t colour)
{
    auto* v =
        static_cast<VertexColour*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_COLOUR, 6));
    const VertexColour corners[4] = {{x0, 8, z, colour}, {x1, 8, z, colour}, {x0, 40, z, colour}, {x1, 40, z, colour}};
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) v[i] = corners[order[i]];
    Graphics::Flush();
}

// The frame target's depth buffer is made by the first draw that tests
// depth, after the fixture's clear of it had nothing to clear: it must start
// out as that clear would have left it, and later clears must reach it.
TEST_F(BatcherTest, ADepthBufferMadeOnFirstUseStartsClearedAndIsClearedAfter)
{
    ASSERT_TRUE(Graphics::DepthStillUnmade(Graphics::GetFrameTarget()));
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 1);
    g_RenderStateManager.SetRenderState(RS_ZWRITEENABLE, 1);
    DepthQuad(8, 32, 0.2f, kBatcherRed);
    EXPECT_FALSE(Graphics::DepthStillUnmade(Graphics::GetFrameTarget()));
    // Behind the red block where they overlap; alone on the right.
    DepthQuad(16, 56, 0.6f, kBatcherGreen);
    std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(frame[20 * kWidth + 12], kBatcherRed);
    EXPECT_EQ(frame[20 * kWidth + 24], kBatcherRed);
    EXPECT_EQ(frame[20 * kWidth + 48], kBatcherGreen);
    EXPECT_EQ(frame[20 * kWidth + 60], kBatcherBlack);

    Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
    DepthQuad(16, 56, 0.6f, kBatcherGreen);
    frame = ReadFrame();
    EXPECT_EQ(frame[20 * kWidth + 24], kBatcherGreen) << "the clear reached the depth buffer";
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_ZWRITEENABLE, 0);
}

// Depth writes are on by default but write nothing while the test is off, so
// such draws make no depth buffer, and a later tested draw sees none of them.
TEST_F(BatcherTest, UntestedDepthWritesMakeNoDepthBuffer)
{
    g_RenderStateManager.SetRenderState(RS_ZWRITEENABLE, 1);
    DepthQuad(8, 32, 0.2f, kBatcherRed);
    EXPECT_TRUE(Graphics::DepthStillUnmade(Graphics::GetFrameTarget()));
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 1);
    DepthQuad(16, 56, 0.6f, kBatcherGreen);
    EXPECT_FALSE(Graphics::DepthStillUnmade(Graphics::GetFrameTarget()));
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(frame[20 * kWidth + 12], kBatcherRed);
    EXPECT_EQ(frame[20 * kWidth + 24], kBatcherGreen) << "the untested red block wrote no depth";
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_ZWRITEENABLE, 0);
}

// Making the buffer binds the targets again, which gives the whole target as
// the viewport: the draw that made it still lands in the viewport it was
// set up with (a room drawn into its view port stays there).
TEST_F(BatcherTest, TheDrawThatMakesTheDepthBufferKeepsItsViewport)
{
    GR_SetViewport(0, 0, kWidth / 2, kHeight);
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 1);
    auto* v =
        static_cast<VertexColour*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_COLOUR, 6));
    const float w = kWidth, h = kHeight;
    const VertexColour corners[4] = {
        {0, 0, 0.5f, kBatcherRed}, {w, 0, 0.5f, kBatcherRed}, {0, h, 0.5f, kBatcherRed}, {w, h, 0.5f, kBatcherRed}};
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) v[i] = corners[order[i]];
    Graphics::Flush();
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 0);
    EXPECT_FALSE(Graphics::DepthStillUnmade(Graphics::GetFrameTarget()));
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(frame[20 * kWidth + 8], kBatcherRed);
    EXPECT_EQ(frame[20 * kWidth + 48], kBatcherBlack) << "the quad spread past its viewport";
}

}  // namespace
