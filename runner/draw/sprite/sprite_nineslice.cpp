// Nine-slice drawing: the frame cut by its four borders into a three by three
// grid whose corners keep their size while the edges and the centre fill the
// target. All-stretch slices are written straight into one batch request;
// other tile modes go through the cached geometry.
#include <algorithm>
#include <cmath>

#include "runner/assets/sprite.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/draw/sprite/sprite_nineslice_internal.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"

// Cuts a frame by its borders and turns the pieces into triangles. Sprite_DrawNineSlice leads: it
// passes sprites with a mode other than stretch to NineSlice_DrawTiled, and otherwise takes the
// page rectangle from NineSlice_Source and the cut lines from NineSlice_Grid, builds nine quads
// and gives them to NineSlice_Emit, which places and batches them. The grid works on positive
// sizes and carries mirroring as signs, which are multiplied in when positions are made. The
// helpers are shared with the cached path, so a change to them alters both.
bool NineSlice_Source(const CSprite* sprite, int32_t frame, NineSliceSource* source)
{
    if (sprite->kind != SPRITE_KIND_BITMAP || sprite->frameCount <= 0) return false;
    const float sw = static_cast<float>(sprite->width), sh = static_cast<float>(sprite->height);
    if (const TexturePageEntry* entry = sprite->GetFrameEntry(frame)) {
        // The crop sizes are divisors in NineSlice_U and NineSlice_V, so an empty entry has to be
        // refused here.
        if (entry->w <= 0 || entry->h <= 0 || entry->cropWidth <= 0 || entry->cropHeight <= 0) return false;
        auto f = [](int16_t value) { return static_cast<float>(value); };
        *source = NineSliceSource{
            nullptr,     entry->texture,    f(entry->x),       f(entry->y),         f(entry->w),
            f(entry->h), f(entry->xOffset), f(entry->yOffset), f(entry->cropWidth), f(entry->cropHeight)};
    } else {
        *source = NineSliceSource{nullptr, sprite->GetFrameTexture(frame), 0, 0, sw, sh, 0, 0, sw, sh};
    }
    if (source->pageId < 0) return false;
    source->page = GR_Texture_Get(source->pageId);
    return source->page != nullptr;
}

NineSliceGrid NineSlice_Grid(const CSprite* sprite, float width, float height)
{
    NineSliceGrid grid{};
    grid.mx = width < 0.0f ? -1.0f : 1.0f;
    grid.my = height < 0.0f ? -1.0f : 1.0f;
    grid.width = std::fabs(width);
    grid.height = std::fabs(height);
    const CNineSliceData* data = sprite->nineSlice;
    const int32_t borders[4] = {data->left, data->top, data->right, data->bottom};
    // One axis: near border n, far border f, frame size s, target size t.
    // Borders that overlap in the frame give the centre a negative width
    // and scale, which still lands the far border at t - f. Borders that
    // meet leave the centre no width to scale: it then fills what lies
    // between the borders in the target.
    auto axis = [](float n, float f, float s, float t, float edges[4], float* scale, float* fill) {
        // For a 32 pixel frame with borders of 8 and a target of 100, the middle is 16, the scale
        // 84 / 16 = 5.25 and the edges 0, 8, 24, 32. The centre then ends at 8 + 16 * 5.25 = 92,
        // leaving 8 for the far border.
        const float middle = s - f - n;
        *scale = middle != 0.0f ? (t - n - f) / middle : 0.0f;
        *fill = middle != 0.0f ? 0.0f : t - n - f;
        float near = n, far = f;
        // A target too small for both borders gives the near one first claim and the centre
        // nothing. With borders of 8 and a middle of 16, a target of 12 gives edges 0, 8, 24, 28,
        // and a target of 5 gives 0, 5, 21, 21.
        if (n > t) {
            near = t;
            far = 0.0f;
            *scale = *fill = 0.0f;
        } else if (n + f > t) {
            far = t - n;
            *scale = *fill = 0.0f;
        }
        edges[0] = 0.0f;
        edges[1] = near;
        edges[2] = near + middle;
        edges[3] = edges[2] + far;
    };
    axis(static_cast<float>(borders[0]), static_cast<float>(borders[2]), static_cast<float>(sprite->width), grid.width,
         grid.c, &grid.sx, &grid.fillX);
    axis(static_cast<float>(borders[1]), static_cast<float>(borders[3]), static_cast<float>(sprite->height),
         grid.height, grid.r, &grid.sy, &grid.fillY);
    return grid;
}

float NineSlice_U(const NineSliceSource& source, float s)
{
    // Goes from frame pixels to trimmed pixels, then to page pixels, then to 0 to 1. With px 100,
    // xo 4, pw 20 and cw 40, s = 24 gives 100 + 20 * 20 / 40 = 110 before the texel width.
    return (source.px + (s - source.xo) * source.pw / source.cw) * source.page->texelWidth;
}

float NineSlice_V(const NineSliceSource& source, float t)
{
    return (source.py + (t - source.yo) * source.ph / source.ch) * source.page->texelHeight;
}

void NineSlice_Quad(NineSliceVertex out[6], float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, bool reversed)
{
    const NineSliceVertex tl{x0, y0, u0, v0}, tr{x1, y0, u1, v0}, bl{x0, y1, u0, v1}, br{x1, y1, u1, v1};
    const NineSliceVertex order[6] = {tl, tr, bl, bl, tr, br};
    // Within each triangle the index runs 2, 1, 0 and then 5, 4, 3. Mirroring one axis turns the
    // winding round, and this turns it back.
    for (int i = 0; i < 6; ++i) out[i] = reversed ? order[(i / 3) * 3 + 2 - i % 3] : order[i];
}

void NineSlice_Emit(const NineSliceSource& source, const NineSliceVertex* vertices, int32_t count, float x, float y,
                    float ox, float oy, float angle, uint32_t colour, float alpha)
{
    const float a = alpha * 255.0f;
    // Alpha outside 0 to 1 is held to the ends of the byte, so 1.5 gives 255 instead of wrapping
    // when shifted.
    const uint32_t alphaByte = a > 255.0f ? 0xFFu : a < 0.0f ? 0u : static_cast<uint32_t>(Real_TruncateToInt64(a));
    const uint32_t tint = (colour & 0xFFFFFFu) | alphaByte << 24;
    const float radians = angle * 0.017453292f;
    const float cs = angle == 0.0f ? 1.0f : std::cos(radians), sn = angle == 0.0f ? 0.0f : std::sin(radians);
    const float z = g_GR_Depth;
    // Rounded down to whole triangles so that none is split between two requests: a limit of 100
    // gives 99. The floor of one triangle keeps the loop moving.
    const int32_t batch = std::max(Graphics::GetMaxVerts() / 3, 1) * 3;
    for (int32_t done = 0; done < count;) {
        const int32_t n = std::min(batch, count - done);
        auto* out = static_cast<VertexTextured*>(
            Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, source.page->texture, VERTEX_FORMAT_TEXTURED, n));
        for (int32_t i = 0; i < n; ++i) {
            const NineSliceVertex& v = vertices[done + i];
            const float lx = v.x - ox, ly = v.y - oy;
            // The offset is taken off before the turn, so the origin point lands exactly on (x,
            // y). At 90 degrees a vertex 10 to the right of it goes to about (0, -10) from it.
            out[i] = VertexTextured{v.u, v.v, tint, lx * cs + ly * sn + x, -lx * sn + ly * cs + y, z};
        }
        done += n;
    }
}

void Sprite_DrawNineSlice(const CSprite* sprite, float x, float y, float width, float height, float angle,
                          uint32_t colour, float alpha, int32_t frame, bool originUsed)
{
    if (sprite == nullptr || sprite->nineSlice == nullptr || sprite->kind != SPRITE_KIND_BITMAP ||
        sprite->frameCount <= 0)
        return;
    // A frame of no size has no grid to cut.
    if (sprite->width <= 0 || sprite->height <= 0) return;
    // Wrapped before either path is chosen, so the cached path's key also holds the wrapped frame.
    frame = Sprite_WrapFrame(frame, sprite->frameCount);
    for (const int32_t mode : sprite->nineSlice->tilemode)
        if (mode != NINESLICE_STRETCH) {
            NineSlice_DrawTiled(sprite, x, y, width, height, angle, colour, alpha, frame, originUsed);
            return;
        }
    NineSliceSource source{};
    if (!NineSlice_Source(sprite, frame, &source)) return;
    NineSliceGrid grid = NineSlice_Grid(sprite, width, height);
    // Edges that fall off the trimmed image are pulled onto it.
    const float sw = static_cast<float>(sprite->width), sh = static_cast<float>(sprite->height);
    // With xo 4 and cw 20 in a 32 pixel frame, edges 0, 8, 24, 32 become 4, 8, 24, 24. Target
    // positions are worked out from the moved edges below, so the trimmed margin stays empty
    // instead of sampling neighbouring texels; a slice wholly in the margin becomes a quad of no
    // width.
    for (float& c : grid.c) {
        if (source.xo > 0.0f) c = std::max(c, source.xo);
        if (source.xo + source.cw < sw) c = std::min(c, source.xo + source.cw);
    }
    for (float& r : grid.r) {
        if (source.yo > 0.0f) r = std::max(r, source.yo);
        if (source.yo + source.ch < sh) r = std::min(r, source.yo + source.ch);
    }
    // Only the centre is scaled. The near border starts from its own frame edge, and the far
    // border is added after the centre at its frame size.
    const float centreX = grid.c[1] + (grid.c[2] - grid.c[1]) * grid.sx + grid.fillX;
    const float centreY = grid.r[1] + (grid.r[2] - grid.r[1]) * grid.sy + grid.fillY;
    const float X[4] = {grid.c[0] * grid.mx, grid.c[1] * grid.mx, centreX * grid.mx,
                        (centreX + grid.c[3] - grid.c[2]) * grid.mx};
    const float Y[4] = {grid.r[0] * grid.my, grid.r[1] * grid.my, centreY * grid.my,
                        (centreY + grid.r[3] - grid.r[2]) * grid.my};
    float U[4], V[4];
    for (int i = 0; i < 4; ++i) {
        U[i] = NineSlice_U(source, grid.c[i]);
        V[i] = NineSlice_V(source, grid.r[i]);
    }
    // Mirroring both axes leaves the winding as it was, so only a single negative sign asks for
    // reversal.
    const bool reversed = grid.mx * grid.my < 0.0f;
    NineSliceVertex vertices[54];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            NineSlice_Quad(&vertices[(j * 3 + i) * 6], X[i], Y[j], X[i + 1], Y[j + 1], U[i], V[j], U[i + 1], V[j + 1],
                           reversed);
    // The origin scales with the whole target, not with the slice it lies in: xOrigin 16 in a 32
    // pixel frame drawn 100 wide gives 50, or -50 when mirrored.
    const float ox = originUsed ? grid.width / sw * static_cast<float>(sprite->xOrigin) * grid.mx : 0.0f;
    const float oy = originUsed ? grid.height / sh * static_cast<float>(sprite->yOrigin) * grid.my : 0.0f;
    NineSlice_Emit(source, vertices, 54, x, y, ox, oy, angle, colour, alpha);
}
