// Stands in for the light table, custom vertex formats, the texture load
// manager and buffers until they are built: every light is off with a black
// ambient; no custom format exists; a page is resident when it has its
// device texture, and nothing loads one on request; no buffer exists.
#include "runner/core/value.h"
#include "runner/gfx/shader_pending.h"
#include "runner/gfx/shader_program.h"
#include "runner/gfx/texture_page_entry.h"
#include "runner/gfx/texture_pages.h"

void ShaderLights_Fill(ShaderLightUniforms* out) { *out = ShaderLightUniforms{}; }

bool VertexFormats_FindElement(int32_t /*format*/, int32_t /*usage*/, int32_t /*semanticIndex*/,
                               VertexFormat* /*type*/, uint32_t* /*offset*/)
{
    return false;
}

bool TextureArg_PageOfEntry(const RValue* value, int32_t* page)
{
    if (RValue_Kind(value) != VALUE_REAL) return false;
    const TexturePageEntry* entry = TexturePageEntry_FromHandle(static_cast<int64_t>(value->real));
    if (entry == nullptr) return false;
    *page = entry->texture;
    return true;
}

bool TextureArg_MakeResident(const RValue* value, int32_t* page)
{
    if (RValue_Kind(value) != VALUE_REAL) return false;
    int32_t index = static_cast<int32_t>(value->real);
    if (!TextureArg_PageOfEntry(value, &index) && TexturePageEntry_IsHandle(static_cast<int64_t>(value->real)))
        return false;
    if (GR_Texture_GetDeviceTexture(index) == nullptr) return false;
    *page = index;
    return true;
}

int32_t TexturePages_Count() { return g_TexturePageCount; }

bool TexturePage_GetTexelSize(int32_t page, float* width, float* height)
{
    const TexturePage* record = GR_Texture_GetPage(page);
    if (record == nullptr || record->texture == nullptr) return false;
    *width = record->texelWidth;
    *height = record->texelHeight;
    return true;
}

bool ShaderBuffer_Get(int32_t /*buffer*/, const uint8_t** /*bytes*/, int32_t* /*size*/) { return false; }
