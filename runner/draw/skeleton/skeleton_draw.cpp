// A posed skeleton as textured triangles in the vertex batch: per-slot
// colour, the slots' blend modes when enabled, the dark tint through the
// current shader, and clipping; and the lines of its bounds.
#include <cmath>
#include <cstdint>
#include <vector>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/skeleton_sprite.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/shape/shapes.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/draw_colour.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_atlas.h"
#include "runner/skeleton/skeleton_attachment.h"
#include "runner/skeleton/skeleton_bounds.h"
#include "runner/skeleton/skeleton_clipper.h"

namespace {

// The tint-black uniform of the last shader seen, and the value last sent.
struct SpineTintBlackCache {
    const ShaderRecord* shader = nullptr;
    int32_t handle = -1;
    // Colour products and alphas in the 0 to 1 range never equal -1, so the first real value
    // counts as changed and is sent.
    float sent[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};
// Lives across calls, so consecutive skeletons under one shader share the uniform lookup and can
// skip sending an unchanged value.
SpineTintBlackCache g_TintCache;

// Grown, never shrunk: the world vertices of one attachment.
std::vector<float> g_VertexScratch;

// Returns room for at least `floats` floats, doubling from 8: a request for 20 gives 32. The
// buffer is shared, so a pointer is good only until the next call, which may reuse or move it.
float* VertexScratch(size_t floats)
{
    if (floats > g_VertexScratch.size()) {
        size_t grown = 8;
        while (grown < floats) grown *= 2;
        g_VertexScratch.resize(grown);
    }
    return g_VertexScratch.data();
}

// Two triangles, 0-1-2 and 2-3-0, share the edge between corners 0 and 2.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};
// The states DrawSkeleton overwrites for blending, in the order their old values are saved and put
// back. A state added to the loop there must be added here too, or it would leak into later
// drawing.
constexpr int32_t kBlendStates[4] = {6, 7, 34, 35};

// `premultiplied` changes the source factor of the normal and additive modes only; an unknown mode
// gets the same factors as normal without premultiplied colour.
void BlendFactors(int32_t mode, bool premultiplied, uint32_t* source, uint32_t* destination)
{
    switch (mode) {
    case SKEL_BLEND_NORMAL: *source = premultiplied ? 2 : 5, *destination = 6; return;
    case SKEL_BLEND_ADDITIVE: *source = premultiplied ? 2 : 5, *destination = 2; return;
    case SKEL_BLEND_MULTIPLY: *source = 9, *destination = 6; return;
    case SKEL_BLEND_SCREEN: *source = 2, *destination = 4; return;
    default: *source = 5, *destination = 6; return;
    }
}

// The mask keeps a channel from spilling into its neighbours when the four are packed. It does not
// clamp: 1.5 gives 382, which leaves 126.
uint32_t Channel(float value) { return static_cast<uint32_t>(Real_TruncateToInt32(value * 255.0f)) & 0xFFu; }

}  // namespace

// Walks the slots in draw order. Each slot's attachment becomes positions, texture coordinates and
// indices, is cut by the clipper when one is active, then is turned by `angle` around (X, Y) and
// written to the batch as separate triangles. Clipping therefore works on the unturned pose.
void CSkeletonSprite::DrawSkeleton(const SkelSkeleton& skeleton, uint32_t colour, float alpha, float angle, float X,
                                   float Y)
{
    // Copied once so that the save here and the restore at the end always agree.
    const bool blendModes = g_DrawSwitches.skeletonBlendModes;
    uint32_t saved[4] = {};
    if (blendModes)
        for (int32_t i = 0; i < 4; ++i) saved[i] = g_RenderStateManager.GetRenderState(kBlendStates[i]);
    // Red sits in the low byte, so 0x0000FF gives dr = 1 and dg = db = 0.
    const float dr = static_cast<float>(colour & 0xFFu) / 255.0f;
    const float dg = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    const float db = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    bool shaderChanged = false;
    // The uniform is looked up only when the shader differs from the last one seen. A handle of
    // -1, for no shader, turns the dark tint off below.
    if (g_CurrentShader != g_TintCache.shader) {
        g_TintCache.shader = g_CurrentShader;
        g_TintCache.handle =
            g_CurrentShader != nullptr ? Shader_GetUniform(g_CurrentShader, "qw_SpineTintBlackColour") : -1;
        shaderChanged = true;
    }
    // The sign is flipped, so with angle 90 the cosine is 0 and the sine -1: a point at (X + 10,
    // Y) lands at (X, Y - 10).
    const double r = -static_cast<double>(angle) * 3.14159265358979323846 / 180.0;
    const auto c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));

    for (SkelSlot* slot : skeleton.drawOrder) {
        const SkelAttachment* attachment = slot->GetAttachment();
        if (attachment == nullptr) {
            // Slots that draw nothing are still reported to the clipper, since any slot may be the
            // one at which a clip ends.
            if (clipper != nullptr) clipper->ClipEnd(*slot);
            continue;
        }
        if (blendModes) {
            uint32_t source = 5, destination = 6;
            BlendFactors(slot->data.blendMode, premultiplied != 0, &source, &destination);
            // States 6 and 34 both take the source factor, 7 and 35 both the destination.
            g_RenderStateManager.SetRenderState(6, source);
            g_RenderStateManager.SetRenderState(34, source);
            g_RenderStateManager.SetRenderState(7, destination);
            g_RenderStateManager.SetRenderState(35, destination);
        }
        SkelColor tint;
        const SkelAtlasRegion* region = nullptr;
        const float* uvs = nullptr;
        const uint16_t* indices = nullptr;
        int32_t indexCount = 0;
        int32_t vertexFloats = 0;
        float* vertices = nullptr;
        if (attachment->kind == SKEL_ATTACHMENT_REGION) {
            const auto* quad = static_cast<const SkelRegionAttachment*>(attachment);
            tint = quad->color;
            region = quad->region;
            vertexFloats = 8;
            vertices = VertexScratch(8);
            // Offset 0 and stride 2 pack the corners as x, y pairs, the layout the vertex loop and
            // the clipper call rely on.
            quad->ComputeWorldVertices(slot->bone, vertices, 0, 2);
            uvs = quad->uvs;
            indices = kQuadIndices;
            indexCount = 6;
        } else if (attachment->kind == SKEL_ATTACHMENT_MESH) {
            const auto* mesh = static_cast<const SkelMeshAttachment*>(attachment);
            tint = mesh->color;
            region = mesh->region;
            // This length counts floats, not vertices: 12 vertices need 24.
            vertexFloats = mesh->worldVerticesLength;
            vertices = VertexScratch(static_cast<size_t>(vertexFloats));
            mesh->ComputeWorldVertices(*slot, 0, mesh->worldVerticesLength, vertices, 0, 2);
            uvs = mesh->uvs.data();
            indices = mesh->triangles.data();
            indexCount = static_cast<int32_t>(mesh->triangles.size());
        } else if (attachment->kind == SKEL_ATTACHMENT_CLIPPING) {
            // Created at the first clipping attachment and kept afterwards, which is why every
            // other use tests for null. This branch skips ClipEnd, as the clip is only starting
            // and has to cover the slots that follow.
            if (clipper == nullptr) clipper = new SkelClipper();
            clipper->ClipStart(*slot, static_cast<const SkelClippingAttachment*>(attachment));
            continue;
        } else {
            if (clipper != nullptr) clipper->ClipEnd(*slot);
            continue;
        }
        const SkelColor& sk = skeleton.color;
        const SkelColor& sc = slot->color;
        // Each channel multiplies skeleton, slot, attachment and draw colour, then packs as alpha,
        // blue, green, red from the top byte down. Alphas of 1, 0.5, 1 and 0.5 give 0.25, stored
        // as 63.
        const uint32_t vertexColour = Channel(sk.a * sc.a * tint.a * alpha) << 24 |
                                      Channel(sk.b * sc.b * tint.b * db) << 16 |
                                      Channel(sk.g * sc.g * tint.g * dg) << 8 | Channel(sk.r * sc.r * tint.r * dr);

        if (g_CurrentShader != nullptr && g_TintCache.handle != -1) {
            // A slot without a dark colour sends zeros for it, so the previous slot's tint does
            // not carry over.
            const SkelColor dark = slot->hasDarkColor ? slot->darkColor : SkelColor{0.0f, 0.0f, 0.0f, 0.0f};
            const float value[4] = {dr * dark.r, dg * dark.g, db * dark.b, alpha};
            const bool same = value[0] == g_TintCache.sent[0] && value[1] == g_TintCache.sent[1] &&
                              value[2] == g_TintCache.sent[2] && value[3] == g_TintCache.sent[3];
            if (shaderChanged || !same) {
                // Vertices already batched were meant for the old uniform value, so they must be
                // drawn before it changes. Comparing with the last value sent avoids breaking the
                // batch for every slot.
                Graphics::Flush();
                Shader_SetUniformF(g_TintCache.handle, 4, value);
                for (int32_t i = 0; i < 4; ++i) g_TintCache.sent[i] = value[i];
                shaderChanged = false;
            }
        }

        // The page's texture: a frame entry of the sprite, or a texture of its own.
        const auto* record = region != nullptr && region->page != nullptr
                                 ? static_cast<const SkeletonPageRecord*>(region->page->rendererObject)
                                 : nullptr;
        const TexturePageEntry* entry = record != nullptr ? record->entry : nullptr;
        // With no page record the id is -1 and the page stays null; the slot then draws nothing
        // but still reaches ClipEnd below.
        const int32_t textureId = record == nullptr ? -1 : (entry != nullptr ? entry->texture : record->texture);
        TexturePage* page = textureId >= 0 ? GR_Texture_Get(textureId) : nullptr;

        const float* drawVertices = vertices;
        const float* drawUVs = uvs;
        const uint16_t* drawIndices = indices;
        // Clipping can add or remove vertices, so positions, coordinates, indices and count must
        // all be replaced together. A slot clipped away entirely leaves a count of 0 and allocates
        // nothing.
        if (clipper != nullptr && clipper->IsClipping()) {
            clipper->ClipTriangles(vertices, vertexFloats, indices, indexCount, uvs, 2);
            drawVertices = clipper->ClippedVertices().data();
            drawUVs = clipper->ClippedUVs().data();
            drawIndices = clipper->ClippedTriangles().data();
            indexCount = static_cast<int32_t>(clipper->ClippedTriangles().size());
        }
        if (indexCount > 0 && page != nullptr) {
            // The batch takes no index list, so one vertex is written per index: a quad uses 6,
            // not 4.
            auto* out = static_cast<VertexTextured*>(
                Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, page->texture, VERTEX_FORMAT_TEXTURED, indexCount));
            for (int32_t i = 0; i < indexCount; ++i) {
                // Both arrays hold two floats per vertex, so index 3 starts at float 6.
                const size_t at = static_cast<size_t>(drawIndices[i]) * 2;
                float u = drawUVs[at], v = drawUVs[at + 1];
                if (entry != nullptr) {
                    // The atlas page is the entry's rectangle of the texture page.
                    u = (entry->x + u * entry->w) * page->texelWidth;
                    v = (entry->y + v * entry->h) * page->texelHeight;
                }
                const float vx = drawVertices[at] - X, vy = drawVertices[at + 1] - Y;
                out[i] = VertexTextured{u, v, vertexColour, c * vx - s * vy + X, s * vx + c * vy + Y, g_GR_Depth};
            }
        }
        if (clipper != nullptr) clipper->ClipEnd(*slot);
    }
    // Ends a clip still open after the last slot; the clipper outlives this call, so it could
    // otherwise cut the next skeleton.
    if (clipper != nullptr) clipper->ClipEnd();
    if (blendModes)
        for (int32_t i = 0; i < 4; ++i) g_RenderStateManager.SetRenderState(kBlendStates[i], saved[i]);
}

namespace {

// With no shader set this is the ordinary line drawing. Under a shader it batches two textured
// vertices itself, with the white texture and the current draw colour, alpha in the top byte.
void Skeleton_DrawLine(float x1, float y1, float x2, float y2)
{
    if (g_CurrentShader == nullptr) {
        GR_Draw_Line(x1, y1, x2, y2);
        return;
    }
    const uint32_t colour =
        (static_cast<uint32_t>(GR_Draw_GetColour()) & 0xFFFFFFu) | Colour_AlphaToByte(GR_Draw_GetAlpha()) << 24;
    auto* out = static_cast<VertexTextured*>(
        Graphics::AllocVerts(PRIMITIVE_LINE_LIST, Graphics::GetWhiteTexture(), VERTEX_FORMAT_TEXTURED, 2));
    out[0] = VertexTextured{0.0f, 0.0f, colour, x1, y1, g_GR_Depth};
    out[1] = VertexTextured{0.0f, 0.0f, colour, x2, y2, g_GR_Depth};
}

}  // namespace

// Outlines the overall box with four lines, then each polygon. Coordinates are used as given; no
// rotation is applied here.
void CSkeletonSprite::DrawBounds(const SkelBounds& bounds)
{
    Skeleton_DrawLine(bounds.minX, bounds.minY, bounds.minX, bounds.maxY);
    Skeleton_DrawLine(bounds.minX, bounds.maxY, bounds.maxX, bounds.maxY);
    Skeleton_DrawLine(bounds.maxX, bounds.maxY, bounds.maxX, bounds.minY);
    Skeleton_DrawLine(bounds.maxX, bounds.minY, bounds.minX, bounds.minY);
    for (int32_t p = 0; p < bounds.Count(); ++p) {
        const std::vector<float>& polygon = bounds.Polygon(p);
        const size_t n = polygon.size();
        for (size_t i = 0; i + 1 < n; i += 2) {
            // The remainder closes the outline: with 8 floats the last point, i = 6, joins back to
            // 0. An empty polygon never enters the loop, so there is no division by zero.
            const size_t k = (i + 2) % n;
            Skeleton_DrawLine(polygon[i], polygon[i + 1], polygon[k], polygon[k + 1]);
        }
    }
}
