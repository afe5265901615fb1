#include "runner/gfx/shader/shader_texture_args.h"

#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"

bool TextureArg_PageOfEntry(const RValue* value, int32_t* page)
{
    if (RValue_Kind(value) != VALUE_REAL) return false;
    const TexturePageEntry* entry = TexturePageEntry_FromHandle(Real_TruncateToInt64(value->real));
    if (entry == nullptr) return false;
    *page = entry->texture;
    return true;
}

bool TextureArg_MakeResident(const RValue* value, int32_t* page)
{
    if (RValue_Kind(value) != VALUE_REAL) return false;
    int32_t index = Real_TruncateToInt32(value->real);
    if (!TextureArg_PageOfEntry(value, &index) && TexturePageEntry_IsHandle(Real_TruncateToInt64(value->real)))
        return false;
    if (!GR_Texture_EnsureLoaded(index, false, false, false, true)) return false;
    // A page still lent the fallback image's texture is not its own yet.
    const TexturePage* record = GR_Texture_GetPage(index);
    if (record == nullptr || record->texture == nullptr || record->borrowed != 0) return false;
    *page = index;
    return true;
}

int32_t TexturePages_Count() { return g_TexturePageCount; }

bool TexturePage_GetTexelSize(int32_t page, float* width, float* height)
{
    const TexturePage* record = GR_Texture_GetPage(page);
    if (record == nullptr || record->texture == nullptr || record->borrowed != 0) return false;
    *width = record->texelWidth;
    *height = record->texelHeight;
    return true;
}
