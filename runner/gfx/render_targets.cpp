// The render-target stack, viewport and scissor.
#include "runner/gfx/render_targets.h"

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/texture/texture_internal.h"

namespace {

// Keeps a stack of colour and depth targets and binds its top entry to the device. Setting or
// popping targets flushes the batch, changes the stack and then calls ApplyRenderTargets, which
// gets the textures onto the device and collects their views. A push only copies the top, so the
// binding stays as it was. Entries are plain pointers that own nothing, and RenderTargets_Forget
// removes a texture from every entry in use.
struct RenderTargetEntry {
    Texture* colours[RENDER_MAX_TARGETS];
    Texture* depth;
};

RenderTargetEntry s_targetStack[Graphics::kRenderTargetStackSize] = {};
// The index of the top entry, not a count, so loops over the stack run up to and including it.
int32_t s_targetDepth = 0;
int32_t s_targetViewport[4] = {};

}  // namespace

bool RenderTargets_HoldsColour(const Texture* texture)
{
    // Entries above the top are leftovers of earlier pushes and are not searched. Depth pointers
    // are not compared either.
    for (int32_t entry = 0; entry <= s_targetDepth; ++entry)
        for (Texture* colour : s_targetStack[entry].colours)
            if (colour == texture) return true;
    return false;
}

void RenderTargets_Forget(const Texture* texture)
{
    for (int32_t entry = 0; entry <= s_targetDepth; ++entry) {
        // Taken by reference so that the assignment clears the slot itself. The device keeps its
        // present binding until targets are next applied.
        for (Texture*& colour : s_targetStack[entry].colours)
            if (colour == texture) colour = nullptr;
        if (s_targetStack[entry].depth == texture) s_targetStack[entry].depth = nullptr;
    }
}

// Replaces slot 0 and the depth target; the other slots keep their textures.
void FrameTarget_Bind() { Graphics::SetRenderTarget(0, Graphics::GetFrameTarget()); }

void RenderTargets_Push() { Graphics::PushRenderTargets(); }

void RenderTargets_Pop() { Graphics::PopRenderTargets(); }

void RenderTargets_SetNone()
{
    // All four slots at once: one binding of the back buffer, not four.
    Graphics::Flush();
    RenderTargetEntry& top = s_targetStack[s_targetDepth];
    // This clears the depth pointer too, so the apply below finds nothing to bind.
    top = RenderTargetEntry{};
    Graphics::ApplyRenderTargets();
}

namespace Graphics {

bool SetRenderTarget(int32_t slot, Texture* texture)
{
    // Batched geometry belongs to the old targets, so it is drawn before the entry changes. This
    // happens even when the slot is then refused.
    Flush();
    if (slot < 0 || slot >= RENDER_MAX_TARGETS) return false;
    RenderTargetEntry& top = s_targetStack[s_targetDepth];
    top.colours[slot] = texture;
    // Depth follows slot 0: a null texture there drops the depth target as well, while other slots
    // leave it alone.
    if (slot == 0) top.depth = texture;
    ApplyRenderTargets();
    return true;
}

bool PushRenderTargets()
{
    // A full stack returns false and changes nothing.
    if (s_targetDepth >= kRenderTargetStackSize - 1) return false;
    s_targetStack[s_targetDepth + 1] = s_targetStack[s_targetDepth];
    ++s_targetDepth;
    return true;
}

bool PopRenderTargets()
{
    Flush();
    // At the base there is nothing to remove; the base entry is bound again and the call still
    // returns true.
    if (s_targetDepth > 0) --s_targetDepth;
    ApplyRenderTargets();
    return true;
}

void ApplyRenderTargets()
{
    RenderDevice* device = GR_D3D_Device;
    if (device == nullptr) return;
    const RenderTargetEntry& top = s_targetStack[s_targetDepth];
    TextureHandle views[RENDER_MAX_TARGETS] = {};
    bool any = false;
    for (int32_t slot = 0; slot < RENDER_MAX_TARGETS; ++slot) {
        Texture* colour = top.colours[slot];
        // An empty slot leaves a null view in its place, so later targets keep their slot numbers.
        if (colour == nullptr) continue;
        EnsureTextureOnDevice(colour, false, -1, nullptr, 0, 0);
        TextureResources* resources = colour->resources;
        if (resources == nullptr) continue;
        if ((resources->flags & RESOURCES_MULTISAMPLED) != 0) {
            // Drawing goes to the multisampled texture, so the plain one is out of date until
            // resolved; the flag records that.
            resources->flags |= RESOURCES_RESOLVE_PENDING;
            views[slot] = resources->multisampled;
        } else {
            views[slot] = resources->texture;
        }
        any = any || static_cast<bool>(views[slot]);
        // No texture is read and written at once.
        TextureStages_Unbind(colour, false);
    }
    DepthStencilHandle depth;
    if (top.depth != nullptr) {
        EnsureTextureOnDevice(top.depth, false, -1, nullptr, 0, 0);
        if (top.depth->resources != nullptr) depth = top.depth->resources->depth;
    }
    // A depth view alone is enough to bind the entry. With neither colour nor depth the device
    // gets no targets, which selects the back buffer.
    if (any || depth)
        device->SetRenderTargets(views, RENDER_MAX_TARGETS, depth);
    else
        device->SetRenderTargets(nullptr, 0, DepthStencilHandle{});
}

int32_t GetRenderTargetDepth() { return s_targetDepth; }

Texture* GetRenderTarget(int32_t slot)
{
    return slot >= 0 && slot < RENDER_MAX_TARGETS ? s_targetStack[s_targetDepth].colours[slot] : nullptr;
}

Texture* GetDepthTarget() { return s_targetStack[s_targetDepth].depth; }

bool SurfaceFormatSupported(uint32_t format)
{
    // Answered from a fixed list without asking the device, so the result is the same before one
    // exists.
    switch (format) {
    case 6:
    case 9:
    case 10:
    case 12:
    case 13:
    case 14:
    case 15: return true;
    default: return false;
    }
}

void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    s_targetViewport[0] = x;
    s_targetViewport[1] = y;
    s_targetViewport[2] = width;
    s_targetViewport[3] = height;
    // The values are stored above first, so GetViewport can return them even without a device. The
    // depth range is fixed at 0 to 1.
    if (GR_D3D_Device != nullptr) GR_D3D_Device->SetViewport(x, y, width, height, 0.0f, 1.0f);
}

void GetViewport(int32_t out[4])
{
    for (int32_t i = 0; i < 4; ++i) out[i] = s_targetViewport[i];
}

void SetScissor(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Unlike the viewport, the scissor is not remembered, so a call made without a device has no
    // effect.
    if (GR_D3D_Device != nullptr) GR_D3D_Device->SetScissor(x, y, width, height);
}

}  // namespace Graphics
