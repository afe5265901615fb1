// The primitive list game code builds vertex by vertex between
// draw_primitive_begin and draw_primitive_end.
#include "runner/core/error/error.h"
#include "runner/draw/shape/shapes.h"
#include "runner/draw/shape/shapes_internal.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"

namespace {

struct PrimitiveList {
    int32_t kind = 0;
    int32_t textureId = -1;
    const TexturePageEntry* entry = nullptr;
    float pageWidth = 1.0f;  // texels of the entry's page
    float pageHeight = 1.0f;
    int32_t count = 0;
    VertexTextured vertices[PRIMITIVE_LIST_CAPACITY] = {};
};
PrimitiveList s_primitives;

// Values at most this large are texture ids; a handle always lies above.
constexpr uint64_t PRIMITIVE_MAX_TEXTURE_ID = 16384;

void PrimitiveList_Add(float x, float y, float u, float v, uint32_t colour)
{
    PrimitiveList& list = s_primitives;
    if (list.count >= PRIMITIVE_LIST_CAPACITY) return;
    list.vertices[list.count++] = {u, v, colour, x, y, g_GR_Depth};
}

void PrimitiveList_MapUV(float* u, float* v)
{
    const TexturePageEntry* entry = s_primitives.entry;
    if (entry == nullptr) return;
    *u = (static_cast<float>(entry->x) + *u * static_cast<float>(entry->cropWidth)) / s_primitives.pageWidth;
    *v = (static_cast<float>(entry->y) + *v * static_cast<float>(entry->cropHeight)) / s_primitives.pageHeight;
}

int32_t PrimitiveList_WholePrimitives(int32_t kind, int32_t count)
{
    switch (kind) {
    case PRIMITIVE_POINT_LIST: return count;
    case PRIMITIVE_LINE_LIST: return count / 2;
    case PRIMITIVE_LINE_STRIP: return count - 1;
    case PRIMITIVE_TRIANGLE_LIST: return count / 3;
    case PRIMITIVE_TRIANGLE_STRIP:
    case PRIMITIVE_TRIANGLE_FAN: return count - 2;
    default: return 0;
    }
}

}  // namespace

void GR_Draw_PrimitiveBegin(int32_t kind, int64_t texture)
{
    PrimitiveList& list = s_primitives;
    list.kind = kind;
    list.count = 0;
    list.entry = nullptr;
    list.textureId = -1;
    if (texture == -1) return;
    // Only a value in the id range is tried as a page, so that a handle is
    // never taken for the page its low bits happen to name.
    if (texture >= 0 && static_cast<uint64_t>(texture) <= PRIMITIVE_MAX_TEXTURE_ID &&
        GR_Texture_GetDeviceTexture(static_cast<int32_t>(texture)) != nullptr) {
        list.textureId = static_cast<int32_t>(texture);
        return;
    }
    const TexturePageEntry* entry = nullptr;
    if (static_cast<uint64_t>(texture) > PRIMITIVE_MAX_TEXTURE_ID) entry = TexturePageEntry_FromHandle(texture);
    // A value that is no page and no known handle is refused, never followed.
    if (entry == nullptr) {
        Error_Show("Illegal texture supplied.");
        return;
    }
    list.entry = entry;
    list.textureId = entry->texture;
    const TexturePage* page = GR_Texture_GetPage(entry->texture);
    list.pageWidth = page != nullptr && page->textureWidth > 0 ? static_cast<float>(page->textureWidth) : 1.0f;
    list.pageHeight = page != nullptr && page->textureHeight > 0 ? static_cast<float>(page->textureHeight) : 1.0f;
}

void GR_Draw_Vertex(float x, float y) { PrimitiveList_Add(x, y, 0.0f, 0.0f, g_DrawState.colour); }

void GR_Draw_VertexColour(float x, float y, uint32_t colour, float alpha)
{
    PrimitiveList_Add(x, y, 0.0f, 0.0f, Colour_MakeARGB(colour, Colour_AlphaToByte(alpha)));
}

void GR_Draw_VertexTexture(float x, float y, float u, float v)
{
    PrimitiveList_MapUV(&u, &v);
    PrimitiveList_Add(x, y, u, v, g_DrawState.colour);
}

void GR_Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha)
{
    PrimitiveList_MapUV(&u, &v);
    PrimitiveList_Add(x, y, u, v, Colour_MakeARGB(colour, Colour_AlphaToByte(alpha)));
}

void GR_Draw_PrimitiveEnd()
{
    const PrimitiveList& list = s_primitives;
    if (PrimitiveList_WholePrimitives(list.kind, list.count) < 1) return;
    // Drawn as sprites are: a page still loading draws with the fallback's texture.
    const TexturePage* page = GR_Texture_Get(list.textureId);
    Texture* texture = page != nullptr ? page->texture : nullptr;
    auto* v =
        static_cast<VertexTextured*>(Graphics::AllocVerts(list.kind, texture, VERTEX_FORMAT_TEXTURED, list.count));
    if (v == nullptr) return;
    for (int32_t i = 0; i < list.count; ++i) v[i] = list.vertices[i];
}

int32_t GR_Draw_PrimitiveCount() { return s_primitives.count; }
