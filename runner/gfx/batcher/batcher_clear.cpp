// Clearing the bound render targets. A clip rectangle smaller than the
// target cannot be cleared by the device's clear, which takes the whole
// target, so then the clear is drawn as a quad over the clip rectangle.
#include <cstring>

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/batcher_device.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/shader/shader.h"

uint32_t g_LastClearColour = 0;

namespace {

constexpr float kClearIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

enum ClearRenderState : int32_t {
    CLEAR_STATE_DEPTH_TEST = 1,
    CLEAR_STATE_DEPTH_WRITE = 4,
    CLEAR_STATE_ALPHA_TEST = 5,
    CLEAR_STATE_CULL = 8,
    CLEAR_STATE_DEPTH_FUNC = 9,
    CLEAR_STATE_BLEND = 12,
    CLEAR_STATE_WRITE_MASK = 24,
};
constexpr int32_t kClearComparisonAlways = 8;

// A strip over the whole of clip space: with identity matrices the viewport
// and its scissor cut it to the clip rectangle.
void Clear_DrawQuad(uint32_t colour, float depth)
{
    auto* vertices =
        static_cast<VertexColour*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_STRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
    const float corners[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) vertices[i] = {corners[i][0], corners[i][1], depth, colour};
    Graphics::Flush();
}

void Clear_Drawn(uint32_t colour, float depth, uint32_t flags, int32_t targetCount)
{
    Graphics::Flush();
    float world[16];
    float view[16];
    float projection[16];
    Graphics::GetMatrix(2, world);
    Graphics::GetMatrix(0, view);
    Graphics::GetMatrix(1, projection);
    Graphics::SetMatrix(2, kClearIdentity);
    Graphics::SetMatrix(0, kClearIdentity);
    Graphics::SetMatrix(1, kClearIdentity);
    BatcherStates_Push();
    BatcherStates_Set(CLEAR_STATE_CULL, 0);
    BatcherStates_Set(CLEAR_STATE_ALPHA_TEST, 0);
    BatcherStates_Set(CLEAR_STATE_BLEND, 0);
    BatcherStates_Set(CLEAR_STATE_WRITE_MASK, (flags & 1) != 0 ? 15 : 0);
    if ((flags & 2) != 0) {
        BatcherStates_Set(CLEAR_STATE_DEPTH_TEST, 1);
        BatcherStates_Set(CLEAR_STATE_DEPTH_FUNC, kClearComparisonAlways);
        BatcherStates_Set(CLEAR_STATE_DEPTH_WRITE, 1);
    } else {
        BatcherStates_Set(CLEAR_STATE_DEPTH_TEST, 0);
    }
    BatcherShader_Suspend();
    if (targetCount > 1) {
        for (int32_t i = 0; i < targetCount; ++i) {
            BatcherTargets_BindOnly(i);
            Clear_DrawQuad(colour, depth);
        }
        BatcherTargets_Restore();
    } else {
        Clear_DrawQuad(colour, depth);
    }
    Graphics::SetMatrix(2, world);
    Graphics::SetMatrix(0, view);
    Graphics::SetMatrix(1, projection);
    BatcherStates_Pop();
    BatcherShader_Resume();
}

}  // namespace

namespace Graphics {

void Clear(uint32_t colour, float depth, uint32_t /*stencil*/, uint32_t flags)
{
    if (GR_D3D_Device == nullptr || flags == 0) return;
    // A depth buffer not made yet starts out as the clear leaves it.
    if ((flags & 2) != 0 && BatcherTargets_DepthUnmade()) flags &= ~2u;
    if (flags == 0) {
        ++g_BatcherStats.clears;
        return;
    }
    const BatcherTargets targets = BatcherTargets_Current();
    const int32_t* clip = g_Frame.viewport;
    if (clip[0] != 0 || clip[1] != 0 || clip[2] != targets.width || clip[3] != targets.height) {
        Clear_Drawn(colour, depth, flags, targets.count);
    } else {
        // The device's clear ignores the colour write mask, so the mask
        // needs no change around it.
        uint32_t deviceFlags = 0;
        float rgba[4] = {};
        if ((flags & 1) != 0) {
            g_LastClearColour = colour;
            deviceFlags |= CLEAR_COLOUR;
            for (int i = 0; i < 4; ++i) rgba[i] = static_cast<float>((colour >> (8 * i)) & 0xFF) / 255.0f;
        }
        // Depth and stencil always go back to their starting values.
        if ((flags & 2) != 0) deviceFlags |= CLEAR_DEPTH | CLEAR_STENCIL;
        Flush();
        FrameCopy_BeforeClear((deviceFlags & CLEAR_COLOUR) != 0);
        if (deviceFlags != CLEAR_COLOUR || !FrameCopy_DeferClear(rgba))
            GR_D3D_Device->Clear(deviceFlags, rgba, 1.0f, 0);
    }
    ++g_BatcherStats.clears;
}

}  // namespace Graphics
