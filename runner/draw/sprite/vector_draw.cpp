// Vector sprite drawing. Vertices of the mesh being drawn are transformed
// once into static working arrays and the triangles index into them, in
// batches the batcher takes whole; nothing is allocated per draw.
#include "runner/draw/sprite/vector_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/assets/vector_sprite.h"
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"

// Turns one frame of a vector sprite into triangle lists, masking objects with clips through the
// stencil. Sprite_DrawVector builds the frame matrix and walks the frame's objects in order;
// VectorDrawObject adds the object's own matrix, VectorDrawMesh moves the points into the working
// arrays and picks a paint, and VectorEmitPart writes the vertices out. Each mesh overwrites the
// working arrays, so its vertices must be emitted before the next mesh is transformed. Changed
// render and sampler states are saved before the first object and put back after the last. Tiled
// drawing works out a grid and runs the same path once per tile.
VectorDrawCounts g_VectorDrawCounts;

namespace {

constexpr uint32_t kStencilAlways = 8;
constexpr uint32_t kStencilEqual = 3;
constexpr uint32_t kStencilIncrement = 7;
// Shares its number with kStencilAlways without a clash: this one goes to RS_STENCILPASS, the
// other to RS_STENCILFUNC.
constexpr uint32_t kStencilDecrement = 8;
constexpr uint32_t kStencilKeep = 1;

// Borrowed from the caller, who must keep the vector alive until the log is set to null or to
// another one.
std::vector<VectorStencilStep>* s_stencilLog = nullptr;

// The working arrays: transformed fill, line, fill fringe and line fringe vertices.
float s_fill[VECTOR_MAX_VERTS * 2];
float s_line[VECTOR_MAX_VERTS * 2];
float s_fillFringe[VECTOR_MAX_VERTS * 2];
float s_lineFringe[VECTOR_MAX_VERTS * 2];
// The clip objects open while a frame is drawn; grows once, never shrinks.
std::vector<const VectorFrameObject*> s_clips;

// The clip sequence goes through here rather than straight to the manager, so that the log sees
// it. A step is logged even when the value is the one already set; sampler states bypass the log.
void VectorSetState(int32_t id, uint32_t value)
{
    g_RenderStateManager.SetRenderState(id, value);
    if (s_stencilLog != nullptr) s_stencilLog->push_back({id, value});
}

// Laid out for row vectors, with the translation in elements 12 and 13: x becomes x * sx + tx, so
// x = 3 with sx = 2 and tx = 5 gives 11. In a product the left matrix therefore acts first.
void VectorMatrixScaleTranslate(float out[16], float sx, float sy, float tx, float ty)
{
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = sx;
    out[5] = sy;
    out[10] = out[15] = 1.0f;
    out[12] = tx;
    out[13] = ty;
}

// Takes the wide value so that clamping comes before narrowing; a cast first would wrap 256 round
// to 0.
uint8_t VectorClamp(int64_t value) { return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255)); }

// The colour transform of one packed colour: lanes red, green, blue, alpha.
// The file's multipliers and additions are whole 32-bit words: worked in 64
// bits, a channel times any of them stays exact before it is clamped.
uint32_t VectorTransform(const int32_t channels[4], const int32_t multiply[4], const int32_t add[4])
{
    uint32_t out = 0;
    // A multiplier of 256 leaves a channel as it is. Channel 200 with multiplier 128 and addition
    // 10 gives (200 * 128 >> 8) + 10 = 110. Sums below 0 or above 255 are clamped, so no lane
    // spills into its neighbour when packed.
    for (int lane = 0; lane < 4; ++lane)
        out |= static_cast<uint32_t>(
                   VectorClamp(((int64_t{channels[lane]} * multiply[lane]) >> 8) + int64_t{add[lane]}))
               << (8 * lane);
    return out;
}

void VectorChannels(uint32_t colour, int32_t out[4])
{
    // Lane 0 is the low byte: 0x80FF0010 splits into 16, 0, 255, 128.
    for (int lane = 0; lane < 4; ++lane) out[lane] = static_cast<int32_t>((colour >> (8 * lane)) & 255u);
}

// A solid fill's colour: fill channel x draw channel >> 8, then the transform.
uint32_t VectorSolidColour(uint32_t fill, uint32_t draw, const int32_t multiply[4], const int32_t add[4])
{
    int32_t f[4], d[4], c[4];
    VectorChannels(fill, f);
    VectorChannels(draw, d);
    // The shift divides by 256, not 255, so full times full gives 255 * 255 >> 8 = 254. Textured
    // paints skip this step and keep 255.
    for (int lane = 0; lane < 4; ++lane) c[lane] = (f[lane] * d[lane]) >> 8;
    return VectorTransform(c, multiply, add);
}

// There is no fill colour to mix in here, as the texture supplies it; the draw colour goes
// straight into the transform.
uint32_t VectorTexturedColour(uint32_t draw, const int32_t multiply[4], const int32_t add[4])
{
    int32_t d[4];
    VectorChannels(draw, d);
    return VectorTransform(d, multiply, add);
}

// What one part of a mesh is drawn with.
struct VectorPaint {
    Texture* texture = nullptr;
    // Picks the vertex format for the whole part, so it must agree with the vertex type that
    // VectorPutVertex writes.
    bool textured = false;
    float uv[16] = {};        // texture matrix from the art's coordinates
    bool constantUv = false;  // a shader's page: one (u, v) for every vertex
    float u = 0.0f, v = 0.0f;
    uint32_t colour = 0, fringeColour = 0;
};

// A view over the mesh's vectors and the working arrays, owning nothing and good for one emission.
// The point arrays hold x, y pairs and share one vertex index, so index i means floats 2 * i and 2
// * i + 1 in each of them.
struct VectorMeshPart {
    const float* art;  // untransformed pairs
    const float* points;
    const float* fringePoints;  // null without fringes
    const float* offsets;       // untransformed fringe offsets
    float fringeScale;
    const std::vector<uint16_t>* triangles;
    const std::vector<uint16_t>* fringeEdges;
};

void VectorPutColourVertex(VertexColour* out, const float* p, uint32_t colour)
{
    *out = {p[0], p[1], g_GR_Depth, colour};
}

void VectorPutTexturedVertex(VertexTextured* out, const VectorPaint& paint, const float* p, float ax, float ay,
                             uint32_t colour)
{
    float u = paint.u, v = paint.v;
    // The art's coordinates go through the two-dimensional part of the matrix: with uv[0] = 1/64,
    // uv[4] = 0 and uv[12] = 0.5, ax = 32 gives u = 1.
    if (!paint.constantUv) {
        u = ax * paint.uv[0] + ay * paint.uv[4] + paint.uv[12];
        v = ax * paint.uv[1] + ay * paint.uv[5] + paint.uv[13];
    }
    *out = {u, v, colour, p[0], p[1], g_GR_Depth};
}

// One vertex of a part: index i of the points (fringe: the fringe point).
void VectorPutVertex(void* out, int32_t n, const VectorPaint& paint, const VectorMeshPart& part, uint32_t i,
                     bool fringe)
{
    const float* p = (fringe ? part.fringePoints : part.points) + 2 * i;
    const uint32_t colour = fringe ? paint.fringeColour : paint.colour;
    if (!paint.textured) {
        VectorPutColourVertex(static_cast<VertexColour*>(out) + n, p, colour);
        return;
    }
    // Texture coordinates come from the untransformed point, so the picture stays fixed to the
    // shape however the sprite is moved, scaled or turned.
    float ax = part.art[2 * i], ay = part.art[2 * i + 1];
    // The fringe point is moved in the art's coordinates by the same scaled offset that moved it
    // on screen, so the texture runs on across the fringe without a jump.
    if (fringe) {
        ax += part.offsets[2 * i] * part.fringeScale;
        ay += part.offsets[2 * i + 1] * part.fringeScale;
    }
    VectorPutTexturedVertex(static_cast<VertexTextured*>(out) + n, paint, p, ax, ay, colour);
}

void VectorEmitPart(const VectorPaint& paint, const VectorMeshPart& part, uint32_t* triangleCount)
{
    const int32_t format = paint.textured ? VERTEX_FORMAT_TEXTURED : VERTEX_FORMAT_COLOUR;
    // The floor of 6 keeps both batch sizes below at 1 or more; with a batch of 0 edges the loop
    // would never advance.
    const int32_t maxVerts = std::max(6, Graphics::GetMaxVerts());
    if (part.fringePoints != nullptr && part.fringeEdges != nullptr) {
        const std::vector<uint16_t>& edges = *part.fringeEdges;
        // Batches are cut on whole edges of six vertices. With 1000 vertices at most, a batch
        // holds 166 edges, and 400 edges go out as 166, 166 and 68.
        const size_t edgeCount = edges.size() / 2, perBatch = static_cast<size_t>(maxVerts / 6);
        for (size_t first = 0; first < edgeCount; first += perBatch) {
            const size_t count = std::min(perBatch, edgeCount - first);
            void* out =
                Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, paint.texture, format, static_cast<int32_t>(count * 6));
            int32_t n = 0;
            for (size_t e = first; e < first + count; ++e) {
                const uint32_t i0 = edges[2 * e], i1 = edges[2 * e + 1];
                // An edge becomes a quad of two triangles: i0, i1, outer i0, then outer i0, i1,
                // outer i1. The inner corners carry the paint's colour and the outer ones the
                // fringe colour, so the edge is blended between them.
                VectorPutVertex(out, n++, paint, part, i0, false);
                VectorPutVertex(out, n++, paint, part, i1, false);
                VectorPutVertex(out, n++, paint, part, i0, true);
                VectorPutVertex(out, n++, paint, part, i0, true);
                VectorPutVertex(out, n++, paint, part, i1, false);
                VectorPutVertex(out, n++, paint, part, i1, true);
            }
            g_VectorDrawCounts.fringeTriangles += static_cast<uint32_t>(count * 2);
        }
    }
    const std::vector<uint16_t>& triangles = *part.triangles;
    // Whole triangles again: 1000 vertices hold 333 of them, and the odd vertex is left unused.
    const size_t triangleTotal = triangles.size() / 3, perBatch = static_cast<size_t>(maxVerts / 3);
    for (size_t first = 0; first < triangleTotal; first += perBatch) {
        const size_t count = std::min(perBatch, triangleTotal - first);
        void* out =
            Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, paint.texture, format, static_cast<int32_t>(count * 3));
        int32_t n = 0;
        for (size_t k = 3 * first; k < 3 * (first + count); ++k)
            VectorPutVertex(out, n++, paint, part, triangles[k], false);
        *triangleCount += static_cast<uint32_t>(count);
        // Counted on top of the caller's fill or line count, so the counters must not be added up
        // as a total. Fringe triangles are not included, but solid paints are when a shader makes
        // them textured.
        if (paint.textured) g_VectorDrawCounts.texturedTriangles += static_cast<uint32_t>(count);
    }
}

// Applies only the two-dimensional part of the matrix; depth is taken from g_GR_Depth when the
// vertex is written.
void VectorTransformPoints(const float* in, uint32_t count, const float m[16], float* out)
{
    for (uint32_t i = 0; i < count; ++i) {
        const float x = in[2 * i], y = in[2 * i + 1];
        out[2 * i] = m[0] * x + m[4] * y + m[12];
        out[2 * i + 1] = m[1] * x + m[5] * y + m[13];
    }
}

// Expects points that are already transformed. The offset is a direction, so it gets the matrix
// without its translation, which the point already contains; adding that twice would throw the
// fringe far off the outline.
void VectorFringePoints(const float* points, const float* offsets, uint32_t count, float scale, const float m[16],
                        float* out)
{
    for (uint32_t i = 0; i < count; ++i) {
        const float gx = offsets[2 * i] * scale, gy = offsets[2 * i + 1] * scale;
        out[2 * i] = points[2 * i] + m[0] * gx + m[4] * gy;
        out[2 * i + 1] = points[2 * i + 1] + m[1] * gx + m[5] * gy;
    }
}

void VectorSetAddress(uint32_t mode)
{
    g_RenderStateManager.SetSamplerState(0, SS_ADDRESSU, mode);
    g_RenderStateManager.SetSamplerState(0, SS_ADDRESSV, mode);
}

// Holds what stays the same for all meshes of one object. It points at locals of VectorDrawObject,
// such as the combined matrix, so it must not outlive that call.
struct VectorDrawContext {
    const CSprite* sprite;
    const VectorArt* art;
    const float* matrix;  // combined
    float fringeScale;
    bool fringe;
    const float* gradientMatrix;
    uint32_t colour, fringeColour;
    const VectorFrameObject* object;
    Texture* shaderTexture;  // the sprite page a shader samples; null without
    float shaderU, shaderV;
};

// The art's texture-page entry by index; null outside the list.
const TexturePageEntry* VectorEntry(const VectorDrawContext& c, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= c.art->entries.size()) return nullptr;
    return c.art->entries[static_cast<size_t>(index)];
}

// SKIP_FILL drops just the fill and the mesh's lines are still drawn. END_SUBSHAPE also drops
// those lines and the remaining meshes of the subshape.
enum VectorPaintResult { VECTOR_PAINT_OK, VECTOR_PAINT_SKIP_FILL, VECTOR_PAINT_END_SUBSHAPE };

// The texture and matrix of a gradient or bitmap fill.
VectorPaintResult VectorTexturePaint(const VectorDrawContext& c, const VectorFillStyle& style, VectorPaint* paint)
{
    // Built up step by step into one matrix from the art's coordinates to texture coordinates.
    float m[16], step[16];
    paint->textured = true;
    if (style.type == VECTOR_FILL_GRADIENT) {
        // The style's matrix leads into the gradient square, and the gradient matrix brings that
        // to 0..1.
        Matrix_Multiply(m, style.matrix, c.gradientMatrix);
        if (style.rampEntry >= 0) {
            const TexturePageEntry* entry = VectorEntry(c, style.rampEntry);
            const TexturePage* page = entry != nullptr ? GR_Texture_GetPage(entry->texture) : nullptr;
            paint->texture = page != nullptr ? GR_Texture_GetDeviceTexture(entry->texture) : nullptr;
            if (paint->texture == nullptr) return VECTOR_PAINT_END_SUBSHAPE;
            const float tw = page->width, th = page->height;
            // Maps 0..1 from the first to the last texel of the ramp on its page, hence the width
            // less one. A ramp 256 wide at x = 10 on a page of 1024 runs from 10/1024 to 265/1024;
            // using the full width would reach into the neighbouring entry.
            VectorMatrixScaleTranslate(step, (static_cast<float>(entry->w) - 1.0f) / tw,
                                       (static_cast<float>(entry->h) - 1.0f) / th, static_cast<float>(entry->x) / tw,
                                       static_cast<float>(entry->y) / th);
            Matrix_Multiply(m, m, step);
        } else {
            // A ramp with a texture of its own needs no page step, since 0..1 already spans the
            // whole texture.
            paint->texture = style.rampTexture >= 0 ? GR_Texture_GetDeviceTexture(style.rampTexture) : nullptr;
            if (paint->texture == nullptr) return VECTOR_PAINT_SKIP_FILL;
        }
        VectorSetAddress(1);
    } else {
        if (style.bitmapItem < 0 || static_cast<size_t>(style.bitmapItem) >= c.art->items.size())
            return VECTOR_PAINT_SKIP_FILL;
        const VectorBitmap& bitmap = c.art->items[static_cast<size_t>(style.bitmapItem)].bitmap;
        if (bitmap.atlasEntry >= 0) {
            const TexturePageEntry* entry = VectorEntry(c, bitmap.atlasEntry);
            const TexturePage* page = entry != nullptr ? GR_Texture_GetPage(entry->texture) : nullptr;
            paint->texture = page != nullptr ? GR_Texture_GetDeviceTexture(entry->texture) : nullptr;
            if (paint->texture == nullptr) return VECTOR_PAINT_END_SUBSHAPE;
            const float tw = page->width, th = page->height;
            // The entry may be stored at another size than the original bitmap. Stored 64 wide
            // from 128, sx is 0.5. The floor of 1 keeps an original size of 0 from dividing by
            // zero.
            const float sx = static_cast<float>(entry->w) / std::max<float>(1.0f, entry->originalWidth);
            const float sy = static_cast<float>(entry->h) / std::max<float>(1.0f, entry->originalHeight);
            float translate[16], scale[16];
            // The entry's position is divided by the scale because the next matrix multiplies it
            // back. With x = 100, sx = 0.5 and a page of 512, bitmap pixel 128 lands at (128 +
            // 200) * 0.5 / 512, which is texel 164 of the page.
            VectorMatrixScaleTranslate(translate, 1.0f, 1.0f, static_cast<float>(entry->x) / sx,
                                       static_cast<float>(entry->y) / sy);
            VectorMatrixScaleTranslate(scale, sx / tw, sy / th, 0.0f, 0.0f);
            Matrix_Multiply(m, style.matrix, translate);
            Matrix_Multiply(m, m, scale);
        } else {
            const TexturePage* page = bitmap.texture >= 0 ? GR_Texture_GetPage(bitmap.texture) : nullptr;
            paint->texture = page != nullptr ? GR_Texture_GetDeviceTexture(bitmap.texture) : nullptr;
            if (paint->texture == nullptr) return VECTOR_PAINT_SKIP_FILL;
            // The bitmap fills its own texture, so its pixels only need dividing by the texture's
            // size.
            VectorMatrixScaleTranslate(step, 1.0f / page->width, 1.0f / page->height, 0.0f, 0.0f);
            Matrix_Multiply(m, style.matrix, step);
        }
        VectorSetAddress(style.bitmapKind == 0 || style.bitmapKind == 2 ? 0 : 1);
    }
    std::memcpy(paint->uv, m, sizeof m);
    paint->colour = VectorTexturedColour(c.colour, c.object->multiply, c.object->add);
    // The fringe has additions of its own. The incoming fringe colour has alpha 0, so its final
    // alpha comes from fringeAdd alone.
    paint->fringeColour = VectorTexturedColour(c.fringeColour, c.object->multiply, c.object->fringeAdd);
    return VECTOR_PAINT_OK;
}

void VectorSolidPaint(const VectorDrawContext& c, uint32_t fill, VectorPaint* paint)
{
    paint->colour = VectorSolidColour(fill, c.colour, c.object->multiply, c.object->add);
    paint->fringeColour = VectorSolidColour(fill, c.fringeColour, c.object->multiply, c.object->fringeAdd);
    // With a user's shader current, solid parts are sent as textured vertices too, all reading the
    // same spot of the sprite's page, so the shader gets a texture and coordinates for them as
    // well.
    if (c.shaderTexture != nullptr) {
        paint->textured = true;
        paint->texture = c.shaderTexture;
        paint->constantUv = true;
        paint->u = c.shaderU;
        paint->v = c.shaderV;
    }
}

// False when the rest of the subshape is to be skipped.
bool VectorDrawMesh(const VectorDrawContext& c, const VectorSubshape& sub, const VectorMesh& mesh)
{
    const float* m = c.matrix;
    if (mesh.fillStyle >= 0 && !mesh.fillTriangles.empty()) {
        const uint32_t a = mesh.FillVertexCount();
        if (a > VECTOR_MAX_VERTS) {
            // An oversized mesh is dropped whole, its lines included, before anything is written
            // to the working arrays. Returning true lets the rest of the subshape go on.
            g_DebugConsole->Output("SWF subshape has too many verts!!");
            return true;
        }
        VectorTransformPoints(mesh.fillVertices.data(), a, m, s_fill);
        const uint32_t g = static_cast<uint32_t>(mesh.fillFringeOffsets.size() / 2);
        const bool fringe = c.fringe && g > 0;
        if (fringe) {
            if (g > VECTOR_MAX_VERTS) {
                g_DebugConsole->Output("SWF subshape has too many aa verts!!");
                return true;
            }
            // The smaller count bounds the loop, because the offsets and the points are separate
            // lists that may differ in length. Must follow the transform above, as it starts from
            // s_fill.
            VectorFringePoints(s_fill, mesh.fillFringeOffsets.data(), std::min(a, g), c.fringeScale, m, s_fillFringe);
        }
        VectorPaint paint;
        // Stays in force for a style index past the list and for a fill type not handled below: no
        // fill, but the lines are still tried.
        VectorPaintResult result = VECTOR_PAINT_SKIP_FILL;
        if (static_cast<size_t>(mesh.fillStyle) < sub.fillStyles.size()) {
            const VectorFillStyle& style = sub.fillStyles[static_cast<size_t>(mesh.fillStyle)];
            if (style.type == VECTOR_FILL_SOLID) {
                VectorSolidPaint(c, style.colour, &paint);
                result = VECTOR_PAINT_OK;
            } else if (style.type == VECTOR_FILL_GRADIENT || style.type == VECTOR_FILL_BITMAP) {
                result = VectorTexturePaint(c, style, &paint);
            }
        }
        if (result == VECTOR_PAINT_END_SUBSHAPE) return false;
        if (result == VECTOR_PAINT_OK) {
            const VectorMeshPart part{mesh.fillVertices.data(),      s_fill,        fringe ? s_fillFringe : nullptr,
                                      mesh.fillFringeOffsets.data(), c.fringeScale, &mesh.fillTriangles,
                                      &mesh.fillFringeEdges};
            VectorEmitPart(paint, part, &g_VectorDrawCounts.fillTriangles);
        }
    }
    if (mesh.lineStyle >= 0 && static_cast<size_t>(mesh.lineStyle) < sub.lineColours.size() &&
        !mesh.lineTriangles.empty() && !mesh.lineVertices.empty()) {
        const uint32_t d = std::min(mesh.LineVertexCount(), VECTOR_MAX_VERTS);
        VectorTransformPoints(mesh.lineVertices.data(), d, m, s_line);
        const uint32_t i = std::min(static_cast<uint32_t>(mesh.lineFringeOffsets.size() / 2), VECTOR_MAX_VERTS);
        const bool fringe = c.fringe && i > 0;
        if (fringe)
            VectorFringePoints(s_line, mesh.lineFringeOffsets.data(), std::min(d, i), c.fringeScale, m, s_lineFringe);
        VectorPaint paint;
        // Lines have a plain colour and no fill style, so they take the solid path and cannot end
        // the subshape.
        VectorSolidPaint(c, sub.lineColours[static_cast<size_t>(mesh.lineStyle)], &paint);
        const VectorMeshPart part{mesh.lineVertices.data(),      s_line,        fringe ? s_lineFringe : nullptr,
                                  mesh.lineFringeOffsets.data(), c.fringeScale, &mesh.lineTriangles,
                                  &mesh.lineFringeEdges};
        VectorEmitPart(paint, part, &g_VectorDrawCounts.lineTriangles);
    }
    return true;
}

// The fringe width on screen: one unit of the shape's coordinates projected.
float VectorFringeScale(const float combined[16])
{
    // Measures how many pixels one unit of the shape covers and returns the inverse, so that a
    // fringe offset of length 1 comes out about one pixel wide at antialias level 1, whatever the
    // sprite's scale.
    float wvp[16], full[16];
    Graphics::GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, wvp);
    Matrix_Multiply(full, combined, wvp);
    int32_t viewport[4];
    Graphics::GetViewport(viewport);
    float px[3], py[3];
    // The origin and one unit along each axis; the differences between them show how far a unit
    // reaches on screen.
    const float points[3][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    for (int k = 0; k < 3; ++k) {
        const float x = points[k][0], y = points[k][1], z = g_GR_Depth;
        const float w = x * full[3] + y * full[7] + z * full[11] + full[15];
        // Perspective divide, with a w of 0 treated as 1 to avoid dividing by zero.
        const float inv = w != 0.0f ? 1.0f / w : 1.0f;
        px[k] = (x * full[0] + y * full[4] + z * full[8] + full[12]) * inv;
        py[k] = (x * full[1] + y * full[5] + z * full[9] + full[13]) * inv;
    }
    const float vw = static_cast<float>(viewport[2]), vh = static_cast<float>(viewport[3]);
    const float lx = std::hypot((px[1] - px[0]) * vw, (py[1] - py[0]) * vh);
    const float ly = std::hypot((px[2] - px[0]) * vw, (py[2] - py[0]) * vh);
    // The longer axis decides. Projected coordinates span 2 across the viewport, hence the half: a
    // step of 0.01 on an 800 wide viewport is 4 pixels, giving a scale of 0.25 units.
    const float d = std::max(lx, ly) / 2.0f;
    // A shape squashed to nothing on screen has d = 0 and falls back to a scale of 1.
    return (d > 0.0f ? 1.0f / d : 1.0f) * g_DrawSwitches.vectorAntialiasLevel;
}

void VectorDrawObject(const CSprite& sprite, const VectorFrameObject& object, const float frameMatrix[16],
                      const float gradientMatrix[16], uint32_t colour, uint32_t fringeColour, bool fringe)
{
    if (object.placed == 0) return;
    const VectorArt& art = *sprite.vectorArt;
    if (object.item < 0 || static_cast<size_t>(object.item) >= art.items.size()) return;
    const VectorItem& item = art.items[static_cast<size_t>(object.item)];
    // Items of other types, such as bitmaps, are reached through a shape's fill style and are not
    // drawn on their own.
    if (item.type != VECTOR_ITEM_SHAPE) return;
    float combined[16];
    // The object's matrix acts first, placing it within the frame; the frame matrix then places
    // the frame on screen.
    Matrix_Multiply(combined, object.matrix, frameMatrix);
    VectorDrawContext c{&sprite, &art,           combined, fringe ? VectorFringeScale(combined) : 1.0f,
                        fringe,  gradientMatrix, colour,   fringeColour,
                        &object, nullptr,        0.0f,     0.0f};
    // The first entry in the art's list stands for the sprite's page. Without it, or without its
    // texture, solid parts stay untextured even under a shader.
    if (BatcherShader_UserCurrent() && !art.entries.empty() && art.entries[0] != nullptr) {
        const TexturePageEntry* entry = art.entries[0];
        const TexturePage* page = GR_Texture_GetPage(entry->texture);
        c.shaderTexture = page != nullptr ? GR_Texture_GetDeviceTexture(entry->texture) : nullptr;
        if (c.shaderTexture != nullptr) {
            c.shaderU = static_cast<float>(entry->x) / std::max<float>(1.0f, page->width);
            c.shaderV = static_cast<float>(entry->y) / std::max<float>(1.0f, page->height);
        }
    }
    // The break leaves only the loop over meshes, so the next subshape is still drawn after one
    // that ended early.
    for (const VectorSubshape& sub : item.shape.subshapes)
        for (const VectorMesh& mesh : sub.meshes)
            if (!VectorDrawMesh(c, sub, mesh)) break;
}

struct VectorSavedStates {
    uint32_t addressU, addressV, render[6];
};
// The order is relied on elsewhere: VectorTestClips reads slots 4 and 5 as the colour-write and
// depth-write values.
constexpr int32_t kVectorSavedRender[6] = {RS_STENCILENABLE, RS_STENCILFUNC,      RS_STENCILPASS,
                                           RS_STENCILREF,    RS_COLORWRITEENABLE, RS_ZWRITEENABLE};

// The clip is drawn again into the stencil, taking its area down by one.
void VectorWriteClip(uint32_t op)
{
    // Used for opening a clip as well, with the increment. The test always passes, so a nested
    // clip counts over its full area; where two clips overlap the stencil rises by 2, and testing
    // for equality with level 2 then keeps just the overlap.
    VectorSetState(RS_STENCILFUNC, kStencilAlways);
    VectorSetState(RS_STENCILPASS, op);
    // Colour and depth writes are off, so the clip's shape marks the stencil and leaves nothing
    // visible.
    VectorSetState(RS_COLORWRITEENABLE, 0);
    VectorSetState(RS_ZWRITEENABLE, 0);
}

void VectorTestClips(int32_t level, const VectorSavedStates& saved)
{
    // Passes only where every open clip has added its one, and leaves the stencil unchanged. The
    // write masks go back to the caller's values, so objects after a clip become visible again.
    VectorSetState(RS_STENCILREF, static_cast<uint32_t>(level));
    VectorSetState(RS_STENCILFUNC, kStencilEqual);
    VectorSetState(RS_STENCILPASS, kStencilKeep);
    VectorSetState(RS_COLORWRITEENABLE, saved.render[4]);
    VectorSetState(RS_ZWRITEENABLE, saved.render[5]);
}

}  // namespace

void VectorDraw_SetStencilLog(std::vector<VectorStencilStep>* log) { s_stencilLog = log; }

void Sprite_DrawVector(const CSprite& sprite, int32_t frame, float xOrigin, float yOrigin, float x, float y,
                       float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    const VectorArt* art = sprite.vectorArt;
    // A timeline without frames has nothing to draw.
    if (art == nullptr || art->timeline.frames.empty()) return;
    // Taken after the early return and before the first change, so a sprite with nothing to draw
    // touches no state.
    VectorSavedStates saved{};
    saved.addressU = g_RenderStateManager.GetSamplerState(0, SS_ADDRESSU);
    saved.addressV = g_RenderStateManager.GetSamplerState(0, SS_ADDRESSV);
    for (int k = 0; k < 6; ++k) saved.render[k] = g_RenderStateManager.GetRenderState(kVectorSavedRender[k]);

    const auto frameCount = static_cast<int32_t>(art->timeline.frames.size());
    const VectorFrame& drawn = art->timeline.frames[static_cast<size_t>(Sprite_WrapFrame(frame, frameCount))];
    // Truncates instead of rounding: alpha 0.5 gives 127. Values outside 0..1 are held to 0 and
    // 255 before the cast.
    const float alphaByte = std::clamp(std::trunc(alpha * 255.0f), 0.0f, 255.0f);
    const uint32_t rgb = colour & 0xFFFFFFu;
    const uint32_t drawColour = rgb | (static_cast<uint32_t>(Real_TruncateToInt64(alphaByte)) << 24);
    // The same colour with alpha 0, which lets fringes fade out towards their outer side.
    const uint32_t fringeColour = rgb;

    float frameMatrix[16], step[16], rotation[16], gradientMatrix[16];
    // The origin is in pixels but applied before the scaling, so it is divided by the unit scale
    // that the next step multiplies in; what remains is the origin times xscale or yscale.
    VectorMatrixScaleTranslate(frameMatrix, 1.0f, 1.0f, -xOrigin / VECTOR_UNIT_SCALE, -yOrigin / VECTOR_UNIT_SCALE);
    VectorMatrixScaleTranslate(step, xscale * VECTOR_UNIT_SCALE, yscale * VECTOR_UNIT_SCALE, 0.0f, 0.0f);
    Matrix_Multiply(frameMatrix, frameMatrix, step);
    Matrix_BuildRotationZ(rotation, angle);
    // Rotation must come after the origin is moved to zero and before the position is added, or
    // the sprite would turn about some other point. These products write over their own left
    // input, which Matrix_Multiply has to allow.
    Matrix_Multiply(frameMatrix, frameMatrix, rotation);
    VectorMatrixScaleTranslate(step, 1.0f, 1.0f, x, y);
    Matrix_Multiply(frameMatrix, frameMatrix, step);
    // Brings -16384..16384 to 0..1: 16384 / 32768 + 0.5 = 1.
    VectorMatrixScaleTranslate(gradientMatrix, 1.0f / 32768.0f, 1.0f / 32768.0f, 0.5f, 0.5f);

    const bool antialias = g_DrawSwitches.vectorAntialias;
    s_clips.clear();
    // The number of open clips, equal to the size of s_clips, and the stencil value that visible
    // pixels must have.
    int32_t level = 0;
    for (const VectorFrameObject& object : drawn.objects) {
        // Clips that end below this depth are taken back out of the stencil.
        for (size_t k = s_clips.size(); k-- > 0;) {
            // A clip reaches up to and including its clipDepth: one with clipDepth 5 still masks
            // an object at depth 5 and is closed by one at depth 6. Walking backwards keeps the
            // indices still to be visited valid after an erase.
            if (s_clips[k]->clipDepth >= object.depth) continue;
            VectorWriteClip(kStencilDecrement);
            // Redrawn with the same matrices and without fringes, exactly as when it was opened,
            // so the decrement hits the pixels that were incremented.
            VectorDrawObject(sprite, *s_clips[k], frameMatrix, gradientMatrix, drawColour, fringeColour, false);
            s_clips.erase(s_clips.begin() + static_cast<std::ptrdiff_t>(k));
            --level;
            VectorTestClips(level, saved);
        }
        const bool clip = object.clipDepth > 0;
        if (clip) {
            // Points into the sprite's timeline, which must not change until the frame is
            // finished.
            s_clips.push_back(&object);
            ++level;
            VectorSetState(RS_STENCILENABLE, 1);
            VectorWriteClip(kStencilIncrement);
        }
        // With no clip open the stencil test is switched off, also after the last clip has just
        // been closed.
        if (level == 0) VectorSetState(RS_STENCILENABLE, 0);
        // A clip gets no fringes, because even a nearly transparent fringe pixel would count in
        // the stencil and widen the mask.
        VectorDrawObject(sprite, object, frameMatrix, gradientMatrix, drawColour, fringeColour, antialias && !clip);
        // Only now, with the clip's area in the stencil, can the state change from writing to
        // testing for the objects that follow.
        if (clip) VectorTestClips(level, saved);
    }
    // Clips still open return the stencil to where it started.
    for (size_t k = s_clips.size(); k-- > 0;) {
        VectorWriteClip(kStencilDecrement);
        VectorDrawObject(sprite, *s_clips[k], frameMatrix, gradientMatrix, drawColour, fringeColour, false);
    }
    // Leaves no pointers into the sprite behind once drawing is over.
    s_clips.clear();

    g_RenderStateManager.SetSamplerState(0, SS_ADDRESSU, saved.addressU);
    g_RenderStateManager.SetSamplerState(0, SS_ADDRESSV, saved.addressV);
    // Goes through VectorSetState, so a log ends with these six restoring steps.
    for (int k = 0; k < 6; ++k) VectorSetState(kVectorSavedRender[k], saved.render[k]);
}

bool VectorDraw_TileLayout(const CSprite& sprite, float x, float y, float xscale, float yscale, bool tileX, bool tileY,
                           float viewX, float viewY, float viewWidth, float viewHeight, VectorTileLayout* out)
{
    if (xscale == 0.0f || yscale == 0.0f) return false;
    // The size is positive even for a mirrored sprite, so the grid always steps right and down.
    const float w = std::fabs(xscale) * static_cast<float>(sprite.width);
    const float h = std::fabs(yscale) * static_cast<float>(sprite.height);
    // The distance from the tile's left or top edge to its origin. Mirrored, it is measured from
    // the other side: width 32, origin 8 and scale -1 give -8 + 32 = 24.
    float ox = static_cast<float>(sprite.xOrigin) * xscale, oy = static_cast<float>(sprite.yOrigin) * yscale;
    if (ox < 0.0f) ox += w;
    if (oy < 0.0f) oy += h;
    const float vx = tileX ? viewX : 0.0f, vy = tileY ? viewY : 0.0f;
    float fx = x - vx - ox, fy = y - vy - oy;
    // std::fmod keeps the sign of its first argument, so the size is added and the remainder taken
    // again: -70 with width 32 gives -6, then 26. The test for a size above 0 avoids a remainder
    // by zero.
    if (w > 0.0f && (fx < 0.0f || fx >= w)) fx = std::fmod(std::fmod(fx, w) + w, w);
    if (h > 0.0f && (fy < 0.0f || fy >= h)) fy = std::fmod(std::fmod(fy, h) + h, h);
    out->width = w;
    out->height = h;
    // Moves back one tile unless the edge falls exactly on the view's, so that no gap is left at
    // the start: 26 with width 32 becomes -6. The origin distance is added back because the result
    // is a drawing position, not an edge.
    out->startX = (fx > 0.0f ? fx - w : fx) + ox + vx;
    out->startY = (fy > 0.0f ? fy - h : fy) + oy + vy;
    // One tile more than fits, as the first may begin before the view: a view of 100 with tiles of
    // 32 needs ceil(3.125) + 1 = 5.
    out->columns = tileX && w > 0.0f ? Real_TruncateToInt32(std::ceil(viewWidth / w)) + 1 : 1;
    out->rows = tileY && h > 0.0f ? Real_TruncateToInt32(std::ceil(viewHeight / h)) + 1 : 1;
    return true;
}

void Sprite_DrawVectorTiled(const CSprite& sprite, int32_t frame, float x, float y, float xscale, float yscale,
                            bool tileX, bool tileY, float viewX, float viewY, float viewWidth, float viewHeight,
                            uint32_t colour, float alpha)
{
    VectorTileLayout tiles{};
    if (!VectorDraw_TileLayout(sprite, x, y, xscale, yscale, tileX, tileY, viewX, viewY, viewWidth, viewHeight, &tiles))
        return;
    // Each tile is a complete Sprite_DrawVector call with its own saving and restoring of states.
    // The sprite's own origin is passed because the layout's start already includes the distance
    // to it; any other origin would shift the whole grid.
    for (int32_t r = 0; r < tiles.rows; ++r)
        for (int32_t c = 0; c < tiles.columns; ++c)
            Sprite_DrawVector(sprite, frame, static_cast<float>(sprite.xOrigin), static_cast<float>(sprite.yOrigin),
                              tiles.startX + static_cast<float>(c) * tiles.width,
                              tiles.startY + static_cast<float>(r) * tiles.height, xscale, yscale, 0.0f, colour, alpha);
}
