// texture_flush, texture_is_ready and texture_prefetch, each on one texture
// page or on every page of a texture group, and texture_debug_messages.
#include "runner/core/console.h"
#include "runner/core/value/value.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_debug.h"
#include "runner/gfx/texture/texture_group_builtins.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/script/argument_getters.h"

namespace texture_residency_builtins {

enum class Target { Page, Group, MissingGroup };

// A string names a texture group; anything else is a texture id. A value
// beyond the id range (a page-entry handle, say) names no page rather than
// the page its low bits happen to give.
Target Resolve(const RValue* args, int32_t* index, const char** name)
{
    if (RValue_Kind(&args[0]) == VALUE_STRING) {
        *name = Arg_GetString(args, 0);
        return TextureGroup_FindByName(*name, index) != nullptr ? Target::Group : Target::MissingGroup;
    }
    const int64_t id = Arg_GetInt64(args, 0);
    *index = id >= 0 && id < g_TexturePageCount ? static_cast<int32_t>(id) : -1;
    return Target::Page;
}

// The page's own texture; a texture lent by the fallback image is the
// fallback's, never the page's to flush or count.
Texture* OwnTexture(int32_t textureId)
{
    const TexturePage* page = GR_Texture_GetPage(textureId);
    return page != nullptr && page->borrowed == 0 ? page->texture : nullptr;
}

bool PageIsReady(int32_t textureId)
{
    const Texture* texture = OwnTexture(textureId);
    return texture != nullptr && (texture->flags & TEXTURE_ON_DEVICE) != 0;
}

void FlushPage(int32_t textureId)
{
    if (Texture* texture = OwnTexture(textureId)) Graphics::FlushTexture(texture);
}

// Forced and without the group, so even in explicit mode the page alone is
// asked for; one not loaded yet gets a queued load that uploads it.
void PrefetchPage(int32_t textureId)
{
    const TexturePage* page = GR_Texture_Get(textureId, true, true, false, false);
    if (page != nullptr && page->borrowed == 0 && page->texture != nullptr) Graphics::PrefetchTexture(page->texture);
    GR_Texture_UpdateGroupStatus(textureId);
}

void Flush(RValue& result, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    int32_t index = -1;
    const char* name = nullptr;
    switch (Resolve(args, &index, &name)) {
    case Target::Page:
        if (g_pTextureLoadManager != nullptr) g_pTextureLoadManager->CancelPageLoads(index, true);
        FlushPage(index);
        break;
    case Target::Group: {
        if (g_pTextureLoadManager != nullptr) g_pTextureLoadManager->CancelGroupLoads(index, true);
        const TextureGroup* group = TextureGroup_Get(index);
        for (int32_t i = 0; i < group->pageCount; ++i) FlushPage(group->pages[i]);
        break;
    }
    case Target::MissingGroup: g_ErrorConsole->Output("texture_flush(): Texture group %s not found\n", name); break;
    }
}

void IsReady(RValue& result, RValue* args)
{
    RValue_AssignReal(&result, 0.0);
    int32_t index = -1;
    const char* name = nullptr;
    switch (Resolve(args, &index, &name)) {
    case Target::Page: RValue_AssignReal(&result, PageIsReady(index) ? 1.0 : 0.0); break;
    case Target::Group: {
        const TextureGroup* group = TextureGroup_Get(index);
        bool ready = true;
        for (int32_t i = 0; i < group->pageCount && ready; ++i) ready = PageIsReady(group->pages[i]);
        RValue_AssignReal(&result, ready ? 1.0 : 0.0);
        break;
    }
    case Target::MissingGroup: g_ErrorConsole->Output("texture_is_ready(): Texture group %s not found\n", name); break;
    }
}

void Prefetch(RValue& result, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    int32_t index = -1;
    const char* name = nullptr;
    switch (Resolve(args, &index, &name)) {
    case Target::Page: PrefetchPage(index); break;
    case Target::Group: {
        const TextureGroup* group = TextureGroup_Get(index);
        for (int32_t i = 0; i < group->pageCount; ++i) PrefetchPage(group->pages[i]);
        TextureGroup_UpdateStatus(index);
        break;
    }
    case Target::MissingGroup: g_ErrorConsole->Output("texture_prefetch(): Texture group %s not found\n", name); break;
    }
}

}  // namespace texture_residency_builtins

void F_TextureFlush(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    texture_residency_builtins::Flush(result, args);
}

void F_TextureIsReady(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    texture_residency_builtins::IsReady(result, args);
}

void F_TexturePrefetch(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    texture_residency_builtins::Prefetch(result, args);
}

void F_TextureDebugMessages(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    TextureDebug_SetLevel(Arg_GetInt32(args, 0));
}
