// Copying a surface onto the current target as a device copy, for the case
// where drawing it as a quad could not change a single pixel: a software
// rasteriser pays for every fragment of a full-window quad, a copy does not.
#include <initializer_list>

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"

namespace {

bool SurfaceCopy_WorldIsIdentity()
{
    float world[16];
    Graphics::GetMatrix(MATRIX_WORLD, world);
    for (int32_t i = 0; i < 16; ++i)
        if (world[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
    return true;
}

// A multisampled texture's plain form may be waiting for its resolve.
bool SurfaceCopy_PlainTexture(const Texture* texture)
{
    return texture != nullptr && texture->resources != nullptr && texture->resources->texture &&
           (texture->resources->flags & RESOURCES_MULTISAMPLED) == 0;
}

}  // namespace

bool GR_Surface_CopyToTarget(int32_t id)
{
    const SurfaceRecord* record = GR_Surface_GetRecord(id);
    if (record == nullptr || GR_D3D_Device == nullptr) return false;
    Texture* source = GR_Texture_GetDeviceTexture(record->texture);
    Texture* target = Graphics::GetRenderTarget(0);
    if (source == target || !SurfaceCopy_PlainTexture(source) || !SurfaceCopy_PlainTexture(target)) return false;
    for (int32_t slot = 1; slot < RENDER_MAX_TARGETS; ++slot)
        if (Graphics::GetRenderTarget(slot) != nullptr) return false;
    if (source->width != target->width || source->height != target->height) return false;
    // The copy passes by every pixel test and write mask, so they must all be
    // off for it to equal the quad.
    for (int32_t state : {RS_BLENDENABLE, RS_ALPHATESTENABLE, RS_STENCILENABLE, RS_ZTESTENABLE, RS_FOGENABLE})
        if (g_RenderStateManager.GetRenderState(state) != 0) return false;
    if ((g_RenderStateManager.GetRenderState(RS_COLORWRITEENABLE) & 0xFu) != 0xFu) return false;
    int32_t viewport[4];
    Graphics::GetViewport(viewport);
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != static_cast<int32_t>(target->width) ||
        viewport[3] != static_cast<int32_t>(target->height) || !SurfaceCopy_WorldIsIdentity())
        return false;
    Graphics::Flush();
    // Onto the frame target the copy waits until something needs it: most
    // frames only put it on the window, which can take the surface itself.
    if (target == Graphics::GetFrameTarget()) {
        FrameCopy_Defer(source);
        return true;
    }
    FrameCopy_BeforeWrite(target);
    GR_D3D_Device->ResolveTexture(target->resources->texture, source->resources->texture);
    return true;
}

void GR_Surface_AllowWindowStandIn(int32_t id)
{
    const SurfaceRecord* record = id >= 0 ? GR_Surface_GetRecord(id) : nullptr;
    FrameCopy_AllowStandIn(record != nullptr ? GR_Texture_GetDeviceTexture(record->texture) : nullptr);
}
