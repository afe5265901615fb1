// The picture last put on the window, for a game that opens modal dialogs:
// the dialog shows the window as the player last saw it, however far the
// next frame's drawing has got when the game opens it. The picture stays in
// the texture that went on the window until that texture is about to be
// written. Then it moves to the keeper, a texture of the same kind: where
// the write overwrites the texture whole (the room's clear of the frame
// target each frame) the two trade device textures and nothing is copied;
// where it keeps part of the old picture the picture is copied.
#include <utility>

#include "runner/gfx/frame_copy.h"
#include "runner/gfx/frame_copy_internal.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_internal.h"

namespace {

// The device texture holding the picture; none when it was let go.
TextureHandle s_shown;
// The surface it went on the window from, when it was not the frame target.
Texture* s_shownSurface = nullptr;
Texture* s_keeper = nullptr;

bool ShownIn(const Texture* texture)
{
    return s_shown && texture != nullptr && FrameCopy_Plain(texture->resources) &&
           texture->resources->texture.id == s_shown.id;
}

void FreeKeeper()
{
    Texture* keeper = s_keeper;
    s_keeper = nullptr;
    if (keeper != nullptr) Graphics::FreeTexture(keeper);
}

// A keeper of the texture's kind, made when there is none: once a run, and
// again only when the frame's size or format changes.
Texture* KeeperLike(const Texture* texture)
{
    const TextureDesc& kind = texture->resources->desc;
    if (s_keeper != nullptr && FrameCopy_Plain(s_keeper->resources) &&
        FrameCopy_SameKind(s_keeper->resources->desc, kind))
        return s_keeper;
    FreeKeeper();
    Texture* keeper = Graphics::CreateFrameTarget(kind.width, kind.height);
    if (keeper == nullptr || !FrameCopy_Plain(keeper->resources) ||
        !FrameCopy_SameKind(keeper->resources->desc, kind)) {
        if (keeper != nullptr) Graphics::FreeTexture(keeper);
        return nullptr;
    }
    s_keeper = keeper;
    return keeper;
}

}  // namespace

void FrameShown_Presented(Texture* holder)
{
    s_shown = FrameCopy_Plain(holder != nullptr ? holder->resources : nullptr) ? holder->resources->texture
                                                                                : TextureHandle{};
    s_shownSurface = holder != Graphics::GetFrameTarget() ? holder : nullptr;
}

bool FrameShown_BeforeWrite(const Texture* texture, bool whole)
{
    if (!ShownIn(texture) || texture == s_keeper || GR_D3D_Device == nullptr) return false;
    Texture* keeper = KeeperLike(texture);
    if (keeper == nullptr) {
        s_shown = {};
        return false;
    }
    if (whole) {
        std::swap(texture->resources->texture, keeper->resources->texture);
        TextureStages_Unbind(texture, false);
        TextureStages_Unbind(keeper, false);
        return true;
    }
    GR_D3D_Device->ResolveTexture(keeper->resources->texture, s_shown);
    s_shown = keeper->resources->texture;
    return false;
}

void FrameShown_Copied(const Texture* from, const Texture* to)
{
    // The copy holds the same pixels and is the one left alone the longer.
    if (ShownIn(from) && FrameCopy_Plain(to != nullptr ? to->resources : nullptr)) s_shown = to->resources->texture;
}

void FrameShown_BeforeRelease(const Texture* texture)
{
    if (texture == s_shownSurface) s_shownSurface = nullptr;
    if (texture == s_keeper) {
        // Its device texture goes; the keeper itself stays to be filled again.
        if (ShownIn(texture)) s_shown = {};
        return;
    }
    if (ShownIn(texture)) s_shown = {};
    // The keeper is of the frame's kind: it goes with the frame target, before the device.
    if (texture == Graphics::GetFrameTarget()) FreeKeeper();
}

void FrameShown_Reset()
{
    s_shown = {};
    s_shownSurface = nullptr;
    FreeKeeper();
}

Texture* FrameCopy_ShownPicture()
{
    if (!s_shown) return nullptr;
    Texture* holders[] = {Graphics::GetFrameTarget(), s_keeper, s_shownSurface};
    for (Texture* holder : holders)
        if (ShownIn(holder)) return holder;
    return nullptr;
}
