#include "runner/gfx/frame_copy.h"

#include <utility>

#include "runner/gfx/gr_device.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/gfx/texture/texture_internal.h"

namespace {

Texture* s_source = nullptr;

bool FrameCopy_Bound(const Texture* texture)
{
    for (int32_t slot = 0; slot < RENDER_MAX_TARGETS; ++slot)
        if (Graphics::GetRenderTarget(slot) == texture) return true;
    return false;
}

bool FrameCopy_Plain(const TextureResources* resources)
{
    return resources != nullptr && resources->texture && (resources->flags & RESOURCES_MULTISAMPLED) == 0;
}

bool FrameCopy_SameKind(const TextureDesc& a, const TextureDesc& b)
{
    return a.width == b.width && a.height == b.height && a.format == b.format && a.mipLevels == b.mipLevels &&
           a.samples == b.samples && a.renderTarget == b.renderTarget;
}

// The source is about to be cleared whole: the frame target takes its
// texture, which holds the picture, and gives its own, soon overwritten.
bool FrameCopy_Trade()
{
    Texture* frame = Graphics::GetFrameTarget();
    if (frame == nullptr || FrameCopy_Bound(frame)) return false;
    TextureResources* ours = frame->resources;
    TextureResources* theirs = s_source->resources;
    if (!FrameCopy_Plain(ours) || !FrameCopy_Plain(theirs) || !FrameCopy_SameKind(ours->desc, theirs->desc))
        return false;
    std::swap(ours->texture, theirs->texture);
    TextureStages_Unbind(frame, false);
    TextureStages_Unbind(s_source, false);
    s_source = nullptr;
    Graphics::ApplyRenderTargets();
    return true;
}

}  // namespace

void FrameCopy_Defer(Texture* source) { s_source = source; }

Texture* FrameCopy_Source() { return s_source; }

void FrameCopy_Forget() { s_source = nullptr; }

void FrameCopy_Settle()
{
    Texture* source = s_source;
    if (source == nullptr) return;
    s_source = nullptr;
    const Texture* frame = Graphics::GetFrameTarget();
    if (GR_D3D_Device == nullptr || frame == nullptr || !FrameCopy_Plain(frame->resources) ||
        !FrameCopy_Plain(source->resources))
        return;
    GR_D3D_Device->ResolveTexture(frame->resources->texture, source->resources->texture);
}

void FrameCopy_BeforeDraw()
{
    if (s_source != nullptr && (FrameCopy_Bound(Graphics::GetFrameTarget()) || FrameCopy_Bound(s_source)))
        FrameCopy_Settle();
}

void FrameCopy_BeforeClear(bool colour)
{
    if (s_source == nullptr) return;
    const bool frame = FrameCopy_Bound(Graphics::GetFrameTarget());
    const bool source = FrameCopy_Bound(s_source);
    if (colour && frame && !source) {
        FrameCopy_Forget();
    } else if (colour && source && !frame) {
        if (!FrameCopy_Trade()) FrameCopy_Settle();
    } else if (frame || source) {
        FrameCopy_Settle();
    }
}

void FrameCopy_BeforeRead(const Texture* texture)
{
    if (s_source != nullptr && texture == Graphics::GetFrameTarget()) FrameCopy_Settle();
}

void FrameCopy_BeforeWrite(const Texture* texture)
{
    if (s_source != nullptr && (texture == s_source || texture == Graphics::GetFrameTarget())) FrameCopy_Settle();
}

void FrameCopy_BeforeRelease(const Texture* texture)
{
    if (s_source == nullptr) return;
    if (texture == s_source)
        FrameCopy_Settle();
    else if (texture == Graphics::GetFrameTarget())
        FrameCopy_Forget();
}

TextureHandle FrameCopy_PresentTexture()
{
    if (s_source != nullptr && FrameCopy_Plain(s_source->resources)) return s_source->resources->texture;
    return FrameTarget_Texture();
}
