// The Texture window's render-state callbacks and tooltip region, and the
// game's part of the menu bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <imgui.h>
#include <string>

#include "platform/graphics/render_device.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/overlay/overlay.h"
#include "runner/overlay/overlay_windows.h"

namespace overlay_texture_view_test {

// Exercises the callbacks that switch sampler and blend states around a texture preview, the
// arithmetic that picks the magnified part of an image, and the title text built from the game
// header. The callbacks share one TextureViewStates reached through the draw command's user data:
// the saves fill it and the restores read it, so the saves must run first. Render states and the
// header are process-wide, so the tests put them back. The array's order is also the order of the
// value tables compared with it.
constexpr int32_t kBlend[4] = {RS_SRCBLEND, RS_SRCBLENDALPHA, RS_DESTBLEND, RS_DESTBLENDALPHA};

TEST(TextureViewCallbacks, PointSamplingAndAlphaBlendGoBackToWhatTheyWere)
{
    uint32_t before[4];
    for (int32_t i = 0; i < 4; ++i) before[i] = g_RenderStateManager.GetRenderState(kBlend[i]);
    const uint32_t magBefore = g_RenderStateManager.GetSamplerState(0, SS_MAGFILTER);
    const uint32_t minBefore = g_RenderStateManager.GetSamplerState(0, SS_MINFILTER);
    // Filter 1 differs from the 0 that the callbacks set, so a restore that did nothing would show
    // up in the last checks.
    g_RenderStateManager.SetSamplerState(0, SS_MAGFILTER, 1);
    g_RenderStateManager.SetSamplerState(0, SS_MINFILTER, 1);
    const uint32_t kept[4] = {BLEND_SRC_ALPHA, BLEND_ONE, BLEND_INV_SRC_ALPHA, BLEND_INV_SRC_ALPHA};
    for (int32_t i = 0; i < 4; ++i) g_RenderStateManager.SetRenderState(kBlend[i], kept[i]);

    TextureViewStates states;
    ImDrawCmd command;
    // The callbacks find their storage only through this pointer, so the struct has to outlive the
    // last restore.
    command.UserCallbackData = &states;
    TextureView_SaveSampler(nullptr, &command);
    TextureView_SaveBlend(nullptr, &command);
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, SS_MAGFILTER), 0u);
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, SS_MINFILTER), 0u);
    TextureView_AlphaBlend(nullptr, &command);
    // With source factors of zero and the source's alpha as destination factor, the colour on the
    // target is multiplied by the image's alpha, while the target's own alpha is kept by the
    // factor of one.
    const uint32_t alpha[4] = {BLEND_ZERO, BLEND_ZERO, BLEND_SRC_ALPHA, BLEND_ONE};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(g_RenderStateManager.GetRenderState(kBlend[i]), alpha[i]) << i;
    TextureView_RestoreBlend(nullptr, &command);
    TextureView_RestoreSampler(nullptr, &command);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(g_RenderStateManager.GetRenderState(kBlend[i]), kept[i]) << i;
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, SS_MAGFILTER), 1u);
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, SS_MINFILTER), 1u);

    for (int32_t i = 0; i < 4; ++i) g_RenderStateManager.SetRenderState(kBlend[i], before[i]);
    g_RenderStateManager.SetSamplerState(0, SS_MAGFILTER, magBefore);
    g_RenderStateManager.SetSamplerState(0, SS_MINFILTER, minBefore);
}

TEST(TextureViewZoom, RegionIsCentredOnTheMouseAndKeptInsideTheImage)
{
    // A 256 x 128 image at (10, 20).
    struct Case {
        float mx, my;
        int32_t zoom;
        TextureZoomRegion expected;
    };
    const Case cases[] = {
        {138, 84, 1, {0.375f, 0.25f, 0.625f, 0.75f, 128}},             // side 64, centred
        {12, 22, 1, {0.0f, 0.0f, 0.25f, 0.5f, 128}},                   // top-left corner: kept inside
        {265, 147, 1, {0.75f, 0.5f, 1.0f, 1.0f, 128}},                 // bottom-right corner
        {138, 84, 2, {0.4375f, 0.375f, 0.5625f, 0.625f, 256}},         // side 32; tooltip at most 256
        {138, 84, 5, {0.4921875f, 0.484375f, 0.5078125f, 0.515625f, 256}},  // side 4
    };
    for (const Case& c : cases) {
        // The side in pixels is 128 halved once per zoom step. For the first case the mouse is 128
        // pixels into the image, so u runs from (128 - 32) / 256 = 0.375 to 0.625.
        const TextureZoomRegion r = OverlayTexture_ZoomRegion(10, 20, 256, 128, c.mx, c.my, c.zoom);
        EXPECT_FLOAT_EQ(r.u0, c.expected.u0) << c.mx << " " << c.zoom;
        EXPECT_FLOAT_EQ(r.v0, c.expected.v0) << c.my << " " << c.zoom;
        EXPECT_FLOAT_EQ(r.u1, c.expected.u1) << c.mx << " " << c.zoom;
        EXPECT_FLOAT_EQ(r.v1, c.expected.v1) << c.my << " " << c.zoom;
        EXPECT_EQ(r.side, c.expected.side) << c.zoom;
    }
    // An image narrower than the region shows whole.
    const TextureZoomRegion small = OverlayTexture_ZoomRegion(0, 0, 16, 16, 8, 8, 1);
    EXPECT_EQ(small.u0, 0.0f);
    EXPECT_EQ(small.u1, 1.0f);
}

TEST(OverlayMenuBar, GameVersionAndNameShowOnceAHeaderIsLoaded)
{
    const GameHeader saved = g_GameHeader;
    char text[64];
    Overlay_SetGameVersion(1, 2, 3, 4);
    // A header offset of zero counts as no game loaded, and the title is then empty although a
    // version is set.
    g_GameHeader.headerOffset = 0;
    Overlay_GameTitle(text, sizeof text);
    EXPECT_EQ(std::string(text), "");
    g_GameHeader.headerOffset = 16;
    g_GameHeader.name = "Corvellan";
    Overlay_GameTitle(text, sizeof text);
    EXPECT_EQ(std::string(text), " - v1.2.3.4 Corvellan");
    g_GameHeader.name = nullptr;
    // Eight bytes hold seven characters and the terminator, so the version is cut after "1.2"; the
    // null name is accepted too.
    Overlay_GameTitle(text, 8);
    EXPECT_EQ(std::string(text), " - v1.2");
    g_GameHeader = saved;
    Overlay_SetGameVersion(0, 0, 0, 0);
}

}  // namespace overlay_texture_view_test
