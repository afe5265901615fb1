// Pages for drawing: loaded on demand, or standing in with the fallback
// sprite's or image's texture while their own is not ready.
#include "runner/core/console.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"

namespace {

bool TextureAccess_Ready(const TexturePage* page) { return page->texture != nullptr && page->borrowed == 0; }

// Lends the page the texture of the page with the given id, once that one
// has its own.
bool TextureAccess_LendFrom(TexturePage* page, int32_t sourceId, bool trueWhenQueued)
{
    if (!GR_Texture_EnsureLoaded(sourceId, trueWhenQueued, true, false, false)) return false;
    const TexturePage* source = GR_Texture_GetPage(sourceId);
    // True above may only mean queued, so the source is tested again. Refusing a source that
    // itself borrows keeps loans from chaining, and refusing the page itself keeps it from being
    // marked as its own borrower.
    if (source == nullptr || !TextureAccess_Ready(source) || source == page) return false;
    page->texture = source->texture;
    // The texture stays the source page's; this mark is what tells the rest of the code that the
    // pointer is not the page's own.
    page->borrowed = 1;
    return true;
}

// The stand-in: the first frame of the fallback sprite game code chose
// (texturegroup_set_mode), else the embedded fallback image.
bool TextureAccess_LendFallback(TexturePage* page)
{
    const TextureLoadManager* manager = g_pTextureLoadManager;
    int32_t texture = -1;
    if (manager != nullptr && GfxHooks_SpriteFirstFrameTexture(manager->fallbackSprite, &texture)) {
        // While the sprite's own texture is still loading this fails, and the embedded image
        // stands in instead.
        if (TextureAccess_LendFrom(page, texture, true)) return true;
    }
    const EmbeddedImage* fallback = Texture_GetFallback();
    if (fallback == nullptr || fallback->entry == nullptr) return false;
    return TextureAccess_LendFrom(page, fallback->entry->texture, false);
}

}  // namespace

bool GR_Texture_EnsureLoaded(int32_t textureId, bool trueWhenQueued, bool force, bool synchronous, bool throughGroup)
{
    TexturePage* page = GR_Texture_GetPage(textureId);
    TextureLoadManager* manager = g_pTextureLoadManager;
    if (page == nullptr) return false;
    const bool ready = TextureAccess_Ready(page);
    // Without a manager nothing can be loaded, so the answer is just the present state.
    if (manager == nullptr) return ready;
    // In explicit mode an ordinary page starts no load here. With trueWhenQueued the answer is
    // true all the same, so true does not prove that a texture exists.
    if (!force && page->internal == 0 && manager->automaticLoading == 0) return trueWhenQueued || ready;
    const TextureGroup* group = TextureGroup_Get(page->group);
    if (throughGroup && group != nullptr && group->loadType == TEXTURE_GROUP_DYNAMIC) {
        if (group->loaded != 0) return true;
        // A request already under way is not doubled.
        if (manager->FindGroupRequest(page->group, true) >= 0) return trueWhenQueued || ready;
        GroupLoadRequest* request = manager->NewGroupRequest(page->group, true);
        // A background request is left with the manager and must not be deleted here; one
        // processed at once is finished on return and is deleted by this function.
        if (!synchronous && manager->asynchronousLoading != 0) {
            manager->ProcessGroupRequest(request, true);
        } else {
            manager->ProcessGroupRequest(request, false);
            delete request;
        }
        return trueWhenQueued || TextureAccess_Ready(page);
    }
    if (ready) return true;
    // The page's data is already waiting for upload, so a second request would load it again.
    if (manager->HasUploadRequestFor(textureId)) return trueWhenQueued;
    PageLoadRequest* request = manager->NewPageRequest(textureId, true);
    if (!synchronous && manager->asynchronousLoading != 0) {
        manager->ProcessPageRequest(request, true);
    } else {
        manager->ProcessPageRequest(request, false);
        // Same ownership rule as for groups: only a request processed on the spot is freed here.
        TextureLoadManager::FreePageRequest(request);
    }
    return trueWhenQueued || TextureAccess_Ready(page);
}

TexturePage* GR_Texture_Get(int32_t textureId, bool trueWhenQueued, bool force, bool synchronous, bool throughGroup)
{
    TexturePage* page = GR_Texture_GetPage(textureId);
    if (page == nullptr) return nullptr;
    // The texture is tested as well because true can mean no more than queued. A page with a
    // borrowed texture passes this test too, so callers that need the page's own must look at its
    // borrowed mark.
    if (GR_Texture_EnsureLoaded(textureId, trueWhenQueued, force, synchronous, throughGroup) &&
        page->texture != nullptr)
        return page;
    if (TextureAccess_Ready(page)) {
        g_ErrorConsole->Output("State error for texture %d\n", textureId);
        return page;
    }
    if (page->borrowed != 0 && page->texture != nullptr) return page;
    return TextureAccess_LendFallback(page) ? page : nullptr;
}

// Callers read, write or bind this texture as the page's own: the fallback's
// texture, lent while the page loads, must never stand in for it here.
Texture* GR_Texture_GetDeviceTexture(int32_t textureId)
{
    const TexturePage* page = GR_Texture_Get(textureId);
    return page != nullptr && page->borrowed == 0 ? page->texture : nullptr;
}

TexturePage* GR_Texture_GetRecordIfUsed(int32_t textureId) { return GR_Texture_GetPage(textureId); }

void GR_Texture_Preload(int32_t textureId)
{
    // Not forced, so in explicit mode a page that is not ready stops here and no load is started
    // for it.
    if (!GR_Texture_EnsureLoaded(textureId, false, false, false, true)) return;
    TexturePage* page = GR_Texture_Get(textureId, false, true, false, true);
    // The second test keeps a lent texture from being preloaded in the page's place.
    if (page != nullptr && TextureAccess_Ready(page)) Graphics::PreloadTexture(page->texture);
}

void GR_Texture_SetPriority(int32_t textureId, int32_t priority)
{
    TexturePage* page = GR_Texture_Get(textureId);
    // A lent texture is left alone, since the priority would land on another page's texture.
    // Nothing is remembered for later, so a page that is not ready keeps no trace of the call.
    if (page != nullptr && TextureAccess_Ready(page)) Graphics::SetTexturePriority(page->texture, priority);
}
