/*
 * Turns a script value into a texture page index in steps that build on each other: read a number,
 * see whether it names a page entry, then have the page loaded. The outputs are written only on
 * success, so a preset value survives a false return.
 */
#include "runner/gfx/shader/shader_texture_args.h"

#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"

bool TextureArg_Number(const RValue* value, int64_t* number)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL: *number = Real_TruncateToInt64(value->real); return true;
    case VALUE_INT32: *number = value->v32; return true;
    case VALUE_INT64:
    case VALUE_PTR: *number = value->v64; return true;
    default: return false;
    }
}

bool TextureArg_PageOfEntry(const RValue* value, int32_t* page)
{
    int64_t number = 0;
    if (!TextureArg_Number(value, &number)) return false;
    const TexturePageEntry* entry = TexturePageEntry_FromHandle(number);
    if (entry == nullptr) return false;
    *page = entry->texture;
    return true;
}

bool TextureArg_MakeResident(const RValue* value, int32_t* page)
{
    int64_t number = 0;
    if (!TextureArg_Number(value, &number)) return false;
    // An integer's low 32 bits, as every integer argument is read.
    int32_t index =
        RValue_Kind(value) == VALUE_REAL ? Real_TruncateToInt32(value->real) : static_cast<int32_t>(number);
    // The index already holds the number, and a handle's page replaces it. A number that is a
    // handle but has no entry fails here instead of being taken as a page index.
    if (!TextureArg_PageOfEntry(value, &index) && TexturePageEntry_IsHandle(number)) return false;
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
    // Uses the same residency test as TextureArg_MakeResident but starts no load.
    const TexturePage* record = GR_Texture_GetPage(page);
    if (record == nullptr || record->texture == nullptr || record->borrowed != 0) return false;
    *width = record->texelWidth;
    *height = record->texelHeight;
    return true;
}
