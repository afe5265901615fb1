// The graphics records of the debugger's replies: the draw state, the loaded
// texture pages and the surfaces, and a surface's or texture's pixels.
#include <cstdint>
#include <memory>
#include <vector>

#include "runner/debugger/debugger_bytes.h"
#include "runner/debugger/debugger_records.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"

void Debug_WriteDrawState(DebugWriter& out)
{
    // The tag marks that a draw state follows. When the state was not asked for,
    // Debug_WriteBreakState writes 0 in this place instead.
    out.U32(kDebugDrawStateTag);
    // The words go out in id order with no count, so the reader must expect exactly
    // kDebugRenderStateWords of them.
    for (int32_t id = 0; id < kDebugRenderStateWords; ++id) out.U32(g_RenderStateManager.GetRenderState(id));
    out.U32(static_cast<uint32_t>(GR_Draw_GetColour()));
    out.F32(GR_Draw_GetAlpha());
}

void Debug_WriteTextureState(DebugWriter& out)
{
    const size_t pagesAt = out.Placeholder();
    uint32_t pages = 0;
    for (int32_t id = 0; id < g_TexturePageCount; ++id) {
        const TexturePage* page = GR_Texture_GetPage(id);
        // Ids with no page or no texture are skipped, so the list can have gaps and each id is
        // sent in full.
        if (page == nullptr || page->texture == nullptr) continue;
        out.U32(static_cast<uint32_t>(id));
        ++pages;
    }
    out.Patch(pagesAt, pages);

    std::vector<int32_t> surfaces;
    GR_Surface_ListIds(&surfaces);
    out.U32(static_cast<uint32_t>(surfaces.size()));
    for (int32_t id : surfaces) {
        out.S32(id);
        out.S32(GR_Surface_GetTexture(id));
    }
}

void Debug_WritePixels(DebugWriter& out, int32_t id, bool isTexture)
{
    // A surface is read through the texture behind it. One that does not exist becomes texture -1.
    const int32_t textureId = isTexture ? id : (GR_Surface_Exists(id) ? GR_Surface_GetTexture(id) : -1);
    const TexturePage* page = GR_Texture_GetPage(textureId);
    // Only pages already on the device and held as 4 bytes a pixel are read:
    // the debugger's look never loads a page.
    const Texture* texture = page != nullptr ? page->texture : nullptr;
    const int32_t width = isTexture ? (page != nullptr ? page->width : 0) : GR_Surface_GetWidth(id);
    const int32_t height = isTexture ? (page != nullptr ? page->height : 0) : GR_Surface_GetHeight(id);
    // The pixel read and the byte count below both assume 4 bytes a pixel and a size above zero.
    // Anything else is answered with a lone -1 where the texture id would be.
    if (texture == nullptr || width <= 0 || height <= 0 || SurfaceFormat_BytesPerPixel(texture->format) != 4) {
        out.S32(-1);
        return;
    }
    // The returned array is owned here and freed on each way out.
    std::unique_ptr<uint8_t[]> pixels(GR_Surface_ReadPixels(textureId, 0, 0, width, height));
    if (pixels == nullptr) {
        out.S32(-1);
        return;
    }
    // A 256 by 128 surface gives 256 * 128 * 4 = 131072 bytes.
    const uint32_t bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u;
    out.S32(textureId);
    // The second id tells the two cases apart: it is -1 for a texture and the surface's own id
    // otherwise.
    out.S32(isTexture ? -1 : id);
    out.U32(static_cast<uint32_t>(width));
    out.U32(static_cast<uint32_t>(height));
    out.U32(bytes);
    out.Raw(pixels.get(), bytes);
}
