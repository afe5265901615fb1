// Stands in for the device textures until they are built: just enough to
// draw frames. Texture pages are device textures in a list; the frame render
// target is a colour texture with a depth-stencil target of the same size;
// the render-target stack holds the bound colour target and depth.
#include <cstddef>
#include <vector>

#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_services.h"

namespace {

std::vector<TextureHandle> s_pages;
TextureHandle s_frameColour;
DepthStencilHandle s_frameDepth;

struct BoundTargets {
    TextureHandle colour;
    DepthStencilHandle depth;
};
BoundTargets s_bound;
std::vector<BoundTargets> s_stack;

void Bind(const BoundTargets& targets)
{
    s_bound = targets;
    if (GR_D3D_Device == nullptr) return;
    GR_D3D_Device->SetRenderTargets(&targets.colour, targets.colour ? 1 : 0, targets.depth);
}

}  // namespace

int32_t GR_Texture_Create(int32_t width, int32_t height, int32_t surfaceFormat, const void* pixels, int32_t /*size*/)
{
    if (GR_D3D_Device == nullptr || surfaceFormat != 6) return -1;
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.initialData = pixels;
    const TextureHandle texture = GR_D3D_Device->CreateTexture(desc, nullptr);
    if (!texture) return -1;
    s_pages.push_back(texture);
    return static_cast<int32_t>(s_pages.size()) - 1;
}

void GR_Texture_Free(int32_t textureId)
{
    if (textureId < 0 || textureId >= static_cast<int32_t>(s_pages.size())) return;
    if (GR_D3D_Device != nullptr) GR_D3D_Device->DestroyTexture(s_pages[static_cast<size_t>(textureId)]);
    s_pages[static_cast<size_t>(textureId)] = TextureHandle{};
}

void FrameTarget_Create(int32_t width, int32_t height)
{
    FrameTarget_Release();
    if (GR_D3D_Device == nullptr || width <= 0 || height <= 0) return;
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.renderTarget = true;
    s_frameColour = GR_D3D_Device->CreateTexture(desc, nullptr);
    s_frameDepth = GR_D3D_Device->CreateDepthStencil(width, height, 1, nullptr);
}

void FrameTarget_Release()
{
    if (GR_D3D_Device != nullptr) {
        if (s_frameColour) GR_D3D_Device->DestroyTexture(s_frameColour);
        if (s_frameDepth) GR_D3D_Device->DestroyDepthStencil(s_frameDepth);
    }
    if (s_bound.colour.id == s_frameColour.id) s_bound = {};
    s_frameColour = {};
    s_frameDepth = {};
}

TextureHandle FrameTarget_Texture() { return s_frameColour; }

void FrameTarget_Bind() { Bind({s_frameColour, s_frameDepth}); }

void RenderTargets_Push() { s_stack.push_back(s_bound); }

void RenderTargets_Pop()
{
    if (s_stack.empty()) return;
    const BoundTargets targets = s_stack.back();
    s_stack.pop_back();
    Bind(targets);
}

void RenderTargets_SetNone() { Bind({}); }
