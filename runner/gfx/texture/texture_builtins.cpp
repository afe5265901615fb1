// Texture built-ins: the fraction of a page its image covers, an entry's
// texture coordinates, preloading, and the global texture scale.
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/surface/surface_builtins.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/image_decode.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// A texture id, or the page of an entry handle.
TexturePage* TextureArg_Page(int64_t value)
{
    // Numbers from 0 up to the page count are taken as page ids first; only values outside that
    // range are looked up as entry handles. Null means that neither lookup found a page.
    if (value >= 0 && value < g_TexturePageCount) return GR_Texture_Get(static_cast<int32_t>(value));
    const TexturePageEntry* entry = TexturePageEntry_FromHandle(value);
    return entry != nullptr ? GR_Texture_Get(entry->texture) : nullptr;
}

}  // namespace

void F_TextureGetWidth(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const TexturePage* page = TextureArg_Page(Arg_GetPtrOrNumber(args, 0));
    // The product is a fraction: a width of 1000 with a texelWidth of 1/2000 gives 0.5. An
    // argument that leads to no page gives 1.0, the whole width.
    RValue_AssignReal(&result, page != nullptr ? page->width * page->texelWidth : 1.0);
}

void F_TextureGetHeight(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const TexturePage* page = TextureArg_Page(Arg_GetPtrOrNumber(args, 0));
    RValue_AssignReal(&result, page != nullptr ? page->height * page->texelHeight : 1.0);
}

void F_TextureGetUvs(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // These defaults describe an untrimmed image filling its page, and are returned as they are
    // when the lookup below fails.
    double uvs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    // Only an entry handle is looked up here; a page id is not accepted as one, unlike in
    // TextureArg_Page.
    const TexturePageEntry* entry = TexturePageEntry_FromHandle(Arg_GetPtrOrNumber(args, 0));
    const TexturePage* page = entry != nullptr ? GR_Texture_Get(entry->texture) : nullptr;
    // The size tests keep the divisions below from dividing by zero.
    if (page != nullptr && page->texture != nullptr && page->texture->width != 0 && page->texture->height != 0) {
        const auto tw = static_cast<float>(page->texture->width);
        const auto th = static_cast<float>(page->texture->height);
        // Left, top, right and bottom become fractions of the texture: x = 256 and w = 128 on a
        // texture 1024 wide give 0.25 and 0.375.
        uvs[0] = static_cast<float>(entry->x) / tw;
        uvs[1] = static_cast<float>(entry->y) / th;
        uvs[2] = static_cast<float>(entry->x + entry->w) / tw;
        uvs[3] = static_cast<float>(entry->y + entry->h) / th;
        // The offsets are passed on undivided, so they are not fractions like the first four
        // values.
        uvs[4] = entry->xOffset;
        uvs[5] = entry->yOffset;
        // This is the share of the original width that was kept: 48 of 64 gives 0.75. An original
        // width of 0 gives 1.0.
        uvs[6] = entry->originalWidth != 0 ? static_cast<double>(entry->cropWidth) / entry->originalWidth : 1.0;
        uvs[7] = entry->originalHeight != 0 ? static_cast<double>(entry->cropHeight) / entry->originalHeight : 1.0;
    }
    GfxBuiltin_ReturnReals(result, uvs, 8);
}

void F_TexturePreload(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (TexturePage* page = TextureArg_Page(static_cast<int32_t>(Arg_GetPtrOrNumber(args, 0))))
        Graphics::PrefetchTexture(page->texture);
}

void F_TextureSetPriority(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    TextureArg_Page(Arg_GetPtrOrNumber(args, 0));
    Arg_GetInt32(args, 1);
}

void F_TextureGlobalScale(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t scale = Arg_GetInt32(args, 0);
    // A power of two has a single bit set, so clearing the lowest bit leaves 0: 8 & 7 is 0, but 6
    // & 5 is 4. Zero would pass that test, hence the check for values below 1. A refused value
    // leaves the scale unchanged.
    if (scale < 1 || (scale & (scale - 1)) != 0) {
        Error_Show("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    Image_SetGlobalTextureScale(scale);
}
