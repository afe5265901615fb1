// The Texture window's draw-list callbacks: point sampling and the texture's
// alpha as coverage while the window draws a page, each state put back after.
#include <algorithm>
#include <cstdint>
#include <imgui.h>

#include "platform/graphics/render_device.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/overlay/overlay_windows.h"

namespace {

constexpr int32_t kBlendStates[4] = {RS_SRCBLEND, RS_SRCBLENDALPHA, RS_DESTBLEND, RS_DESTBLENDALPHA};
// The source adds nothing; the destination (the white drawn under the
// image) is scaled by the texture's alpha, its own alpha kept: the page's
// alpha shows as grey levels.
constexpr uint32_t kAlphaBlend[4] = {BLEND_ZERO, BLEND_ZERO, BLEND_SRC_ALPHA, BLEND_ONE};
constexpr int32_t kSamplerKinds[2] = {SS_MAGFILTER, SS_MINFILTER};

TextureViewStates* States(const ImDrawCmd* command) { return static_cast<TextureViewStates*>(command->UserCallbackData); }

}  // namespace

void TextureView_SaveSampler(const ImDrawList*, const ImDrawCmd* command)
{
    TextureViewStates* states = States(command);
    for (int32_t i = 0; i < 2; ++i) {
        states->sampler[i] = g_RenderStateManager.GetSamplerState(0, kSamplerKinds[i]);
        g_RenderStateManager.SetSamplerState(0, kSamplerKinds[i], 0);
    }
}

void TextureView_RestoreSampler(const ImDrawList*, const ImDrawCmd* command)
{
    const TextureViewStates* states = States(command);
    for (int32_t i = 0; i < 2; ++i) g_RenderStateManager.SetSamplerState(0, kSamplerKinds[i], states->sampler[i]);
}

void TextureView_SaveBlend(const ImDrawList*, const ImDrawCmd* command)
{
    TextureViewStates* states = States(command);
    for (int32_t i = 0; i < 4; ++i) states->blend[i] = g_RenderStateManager.GetRenderState(kBlendStates[i]);
}

void TextureView_AlphaBlend(const ImDrawList*, const ImDrawCmd*)
{
    for (int32_t i = 0; i < 4; ++i) g_RenderStateManager.SetRenderState(kBlendStates[i], kAlphaBlend[i]);
}

void TextureView_RestoreBlend(const ImDrawList*, const ImDrawCmd* command)
{
    const TextureViewStates* states = States(command);
    for (int32_t i = 0; i < 4; ++i) g_RenderStateManager.SetRenderState(kBlendStates[i], states->blend[i]);
}

TextureZoomRegion OverlayTexture_ZoomRegion(float px, float py, float w, float h, float mx, float my, int32_t zoom)
{
    const float z = static_cast<float>(1 << std::clamp(zoom, 0, 8));
    const float r = 128.0f / z;
    // Along one axis: the region's start, centred on the mouse and kept inside.
    const auto start = [r](float origin, float size, float mouse) {
        return std::max(origin, std::min(mouse - r / 2.0f, origin + size - r));
    };
    const float x = start(px, w, mx);
    const float y = start(py, h, my);
    TextureZoomRegion region{};
    if (w > 0.0f && h > 0.0f) {
        region.u0 = (x - px) / w;
        region.v0 = (y - py) / h;
        region.u1 = std::min(1.0f, (x + r - px) / w);
        region.v1 = std::min(1.0f, (y + r - py) / h);
    }
    region.side = std::min(64.0f * z, 256.0f);
    return region;
}
