// The application surface as room drawing uses it: an ordinary surface of
// the surface layer, made, resized and set as target only inside DrawRoom,
// and drawn to the window at the end of the frame.
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/batcher_device.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/room/room_draw.h"
#include "runner/room/room_draw_internal.h"

// Passes surface ids straight to the surface layer and keeps no state of its own; only the draw
// routine does more than forward a call. That routine fits a surface into a rectangle, optionally
// under plain render states, and puts back the states and shader it replaced.
bool AppSurface_Exists(int32_t surface) { return GR_Surface_Exists(surface); }

int32_t AppSurface_Create(int32_t width, int32_t height) { return GR_Surface_EnsureApplicationSurface(width, height); }

void AppSurface_Free(int32_t surface) { GR_Surface_Free(surface, true); }

bool AppSurface_GetSize(int32_t surface, int32_t* width, int32_t* height)
{
    if (!GR_Surface_Exists(surface)) return false;
    *width = GR_Surface_GetWidth(surface);
    *height = GR_Surface_GetHeight(surface);
    return true;
}

void AppSurface_PushTarget(int32_t surface) { GR_Surface_SetTarget(0, surface); }

void AppSurface_PopTarget() { GR_Surface_ResetTarget(); }

int32_t AppSurface_StackDepth() { return GR_Surface_GetStackDepth(); }

void AppSurface_Draw(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h, bool keepAspect, bool resetStates)
{
    // Geometry already queued goes out under the states it was queued with, before any of them
    // change below.
    Graphics::Flush();
    // Leaving here is harmless to the state stack, since the push comes later.
    if (GR_Surface_GetTexture(surface) < 0) return;
    ShaderRecord* const shader = g_PendingShader;
    if (resetStates) {
        BatcherStates_Push();
        for (int32_t state :
             {RS_CULLMODE, RS_ZTESTENABLE, RS_FOGENABLE, RS_BLENDENABLE, RS_ALPHATESTENABLE, RS_STENCILENABLE})
            BatcherStates_Set(state, 0);
        Shader_SetPending(nullptr);
    }
    auto left = static_cast<float>(x);
    auto top = static_cast<float>(y);
    auto width = static_cast<float>(w);
    auto height = static_cast<float>(h);
    const int32_t surfaceWidth = GR_Surface_GetWidth(surface);
    const int32_t surfaceHeight = GR_Surface_GetHeight(surface);
    // A 640x480 surface in a 1280x720 rectangle has aspect 1.333: full width would need height
    // 960, so width becomes 960 and left moves by 160.
    if (keepAspect && surfaceWidth > 0 && surfaceHeight > 0) {
        const float aspect = static_cast<float>(surfaceWidth) / static_cast<float>(surfaceHeight);
        if (height > width / aspect) {
            top += (height - width / aspect) / 2.0f;
            height = width / aspect;
        } else if (width / aspect > height) {
            left += (width - aspect * height) / 2.0f;
            width = aspect * height;
        }
    }
    const bool ownSize = left == 0.0f && top == 0.0f && width == static_cast<float>(surfaceWidth) &&
                         height == static_cast<float>(surfaceHeight);
    // The direct copy takes no position or size, so it is tried only when the rectangle equals the
    // surface at the origin; if it returns false, the stretched draw runs instead.
    if (!(resetStates && ownSize && GR_Surface_CopyToTarget(surface)))
        GR_Surface_DrawStretched(surface, left, top, width, height, 0xFFFFFF, 1.0f);
    // The surface's own quad must go out before the saved states return.
    Graphics::Flush();
    if (resetStates) {
        BatcherStates_Pop();
        Shader_SetPending(shader);
        if (g_ShaderChanged) Shader_Apply();
    }
}
