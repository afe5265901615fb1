// Nine-slice slices that repeat, mirror, appear once or hide: their triangles
// are built once for a sprite, frame and target size and redrawn from the
// cache until any of those, the borders or the modes change.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/draw/sprite/sprite_nineslice_internal.h"

namespace {

// Keeps the triangles of the last tiled nine-slice and rebuilds them when something they depend on
// changes. NineSlice_DrawTiled fills a key and compares it with the cached one; on a difference
// NineSlice_Build refills the vertices through NineSliceBuilder, and either way NineSlice_Emit
// draws them. Position, angle, colour and alpha are left out of the key because they are applied
// at emit time, so a moving or fading panel reuses its triangles. There is one cache entry, so two
// sizes drawn in turn rebuild at each switch. Any new input to the build must join the key.
struct NineSliceKey {
    const CSprite* sprite = nullptr;
    int32_t index = -1, frame = -1, pageId = -1;
    int32_t spriteWidth = 0, spriteHeight = 0, xOrigin = 0, yOrigin = 0;
    float width = 0.0f, height = 0.0f;
    float px = 0, py = 0, pw = 0, ph = 0, xo = 0, yo = 0, cw = 0, ch = 0;
    int32_t borders[4] = {}, modes[5] = {};
    // Compares member by member, so a field added to the key takes part by itself. Floats compare
    // by value, so a NaN size never matches and is built each time.
    bool operator==(const NineSliceKey&) const = default;
};

struct NineSliceCache {
    NineSliceKey key;
    float ox = 0.0f, oy = 0.0f;             // the origin scaled to the target and mirrored
    std::vector<NineSliceVertex> vertices;  // grows, never shrinks
};

NineSliceCache g_NineSliceCache;

// Builds the slices of one cell: (s0, s1) by (t0, t1) of the frame into the
// destination (d0, d1) by (e0, e1).
struct NineSliceBuilder {
    // The builder holds references only, so the source, grid and vector must outlive it; in
    // NineSlice_Build they do.
    const NineSliceSource& source;
    const NineSliceGrid& grid;
    std::vector<NineSliceVertex>& out;

    // Takes unmirrored target positions and applies the signs here, which lets Stretch and Tile
    // assume that positions grow from 0.
    void Quad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1)
    {
        NineSliceVertex quad[6];
        NineSlice_Quad(quad, x0 * grid.mx, y0 * grid.my, x1 * grid.mx, y1 * grid.my, NineSlice_U(source, s0),
                       NineSlice_V(source, t0), NineSlice_U(source, s1), NineSlice_V(source, t1),
                       grid.mx * grid.my < 0.0f);
        out.insert(out.end(), quad, quad + 6);
    }

    // Clips the cell to the trimmed image and shortens the target by the same share. A cell of 8
    // to 24 stretched over 8 to 92 has a factor of 5.25; if the image starts at 12, the quad
    // starts at 8 + 4 * 5.25 = 29.
    void Stretch(float s0, float s1, float t0, float t1, float d0, float d1, float e0, float e1)
    {
        const float cs0 = std::max(s0, source.xo), cs1 = std::min(s1, source.xo + source.cw);
        const float ct0 = std::max(t0, source.yo), ct1 = std::min(t1, source.yo + source.ch);
        // Getting past this also means s1 > s0 and t1 > t0, so the divisions below have positive
        // divisors.
        if (cs0 >= cs1 || ct0 >= ct1) return;
        const float fx = (d1 - d0) / (s1 - s0), fy = (e1 - e0) / (t1 - t0);
        Quad(d0 + (cs0 - s0) * fx, e0 + (ct0 - t0) * fy, d0 + (cs1 - s0) * fx, e0 + (ct1 - t0) * fy, cs0, ct0, cs1,
             ct1);
    }

    // One axis of a copy at `at`: the trimmed part of the source (a0, a1)
    // inside a copy of size `size` from source edge `s0`, flipped or not,
    // cut at `end`. False when nothing is left.
    static bool Span(float at, float s0, float size, float a0, float a1, bool flip, float end, float* q0, float* q1,
                     float* u0, float* u1)
    {
        *q0 = at + (flip ? s0 + size - a1 : a0 - s0);
        *q1 = at + (flip ? s0 + size - a0 : a1 - s0);
        *u0 = flip ? a1 : a0;
        *u1 = flip ? a0 : a1;
        if (*q0 >= end) return false;
        // The texture edge is cut in the same proportion as the quad. A copy of source 8 to 24
        // placed at 80 to 96 with its end at 90 keeps 10 of 16 pixels: u1 becomes 18, or 14 when
        // flipped, since it then runs down from 24.
        if (*q1 > end) {
            *u1 = *u0 + (*u1 - *u0) * (end - *q0) / (*q1 - *q0);
            *q1 = end;
        }
        return true;
    }

    void Tile(int32_t mode, float s0, float s1, float t0, float t1, float d0, float d1, float e0, float e1)
    {
        const float sws = s1 - s0, shs = t1 - t0;
        const float a0 = std::max(s0, source.xo), a1 = std::min(s1, source.xo + source.cw);
        const float b0 = std::max(t0, source.yo), b1 = std::min(t1, source.yo + source.ch);
        if (a0 >= a1 || b0 >= b1 || d1 <= d0 || e1 <= e0) return;
        // Any mode but repeat and mirror places one copy at frame size, cut at the cell's end.
        // Stretched and hidden cells do not get here, as NineSlice_Build deals with them first.
        const bool once = mode != NINESLICE_REPEAT && mode != NINESLICE_MIRROR;
        // Rounded up so that the last copy covers the remainder: 84 pixels filled by a 16 pixel
        // cell need 6 copies, and Span cuts the sixth to 4.
        const int32_t nx = once ? 1 : Real_TruncateToInt32(std::ceil((d1 - d0) / sws));
        const int32_t ny = once ? 1 : Real_TruncateToInt32(std::ceil((e1 - e0) / shs));
        for (int32_t b = 0; b < ny; ++b) {
            float y0, y1, v0, v1;
            const bool flipY = mode == NINESLICE_MIRROR && (b & 1) != 0;
            if (!Span(e0 + b * shs, t0, shs, b0, b1, flipY, e1, &y0, &y1, &v0, &v1)) continue;
            for (int32_t a = 0; a < nx; ++a) {
                float x0, x1, u0, u1;
                // Odd copies are flipped, so copies that meet share the same source edge. A margin
                // trimmed from the left of the frame then lies on the right of the copy.
                const bool flipX = mode == NINESLICE_MIRROR && (a & 1) != 0;
                if (!Span(d0 + a * sws, s0, sws, a0, a1, flipX, d1, &x0, &x1, &u0, &u1)) continue;
                Quad(x0, y0, x1, y1, u0, v0, u1, v1);
            }
        }
    }
};

void NineSlice_Build(const CSprite* sprite, const NineSliceSource& source, float width, float height)
{
    NineSliceCache& cache = g_NineSliceCache;
    cache.vertices.clear();
    const NineSliceGrid grid = NineSlice_Grid(sprite, width, height);
    const float* c = grid.c;
    const float* r = grid.r;
    // Unlike in Sprite_DrawNineSlice, the grid's edges are not pulled onto the trimmed image:
    // Stretch and Tile clip to it themselves and need the full cell for their scale and step.
    const float dx = c[1] + (c[2] - c[1]) * grid.sx + grid.fillX;
    const float ey = r[1] + (r[2] - r[1]) * grid.sy + grid.fillY;
    const float d[4] = {0.0f, c[1], dx, dx + (c[3] - c[2])};
    const float e[4] = {0.0f, r[1], ey, ey + (r[3] - r[2])};
    // Stored whether or not this draw uses the origin, so originUsed need not be in the key;
    // NineSlice_DrawTiled chooses when it emits.
    cache.ox = grid.width / static_cast<float>(sprite->width) * static_cast<float>(sprite->xOrigin) * grid.mx;
    cache.oy = grid.height / static_cast<float>(sprite->height) * static_cast<float>(sprite->yOrigin) * grid.my;
    const int32_t* m = sprite->nineSlice->tilemode;
    // The sprite's modes run left, top, right, bottom, centre. Corners take a fixed 0 whatever
    // those say.
    const int32_t modes[3][3] = {{0, m[1], 0}, {m[0], m[4], m[2]}, {0, m[3], 0}};
    NineSliceBuilder builder{source, grid, cache.vertices};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int32_t mode = modes[j][i];
            // The edge tests drop cells of no width and also a centre made negative by borders
            // that overlap in the frame.
            if (mode == NINESLICE_HIDDEN || c[i] >= c[i + 1] || r[j] >= r[j + 1]) continue;
            if (source.xo >= c[i + 1] || source.yo >= r[j + 1] || c[i] >= source.xo + source.cw ||
                r[j] >= source.yo + source.ch)
                continue;
            if (mode == NINESLICE_STRETCH)
                builder.Stretch(c[i], c[i + 1], r[j], r[j + 1], d[i], d[i + 1], e[j], e[j + 1]);
            else
                builder.Tile(mode, c[i], c[i + 1], r[j], r[j + 1], d[i], d[i + 1], e[j], e[j + 1]);
        }
}

}  // namespace

void NineSlice_DrawTiled(const CSprite* sprite, float x, float y, float width, float height, float angle,
                         uint32_t colour, float alpha, int32_t frame, bool originUsed)
{
    NineSliceSource source{};
    // Looked up even when the cache will match, because the emit needs the page and the key needs
    // the rectangle on it.
    if (!NineSlice_Source(sprite, frame, &source)) return;
    NineSliceKey key;
    key.sprite = sprite;
    key.index = sprite->index;
    key.frame = frame;
    key.pageId = source.pageId;
    key.spriteWidth = sprite->width;
    key.spriteHeight = sprite->height;
    key.xOrigin = sprite->xOrigin;
    key.yOrigin = sprite->yOrigin;
    key.width = width;
    key.height = height;
    key.px = source.px, key.py = source.py, key.pw = source.pw, key.ph = source.ph;
    key.xo = source.xo, key.yo = source.yo, key.cw = source.cw, key.ch = source.ch;
    const CNineSliceData* data = sprite->nineSlice;
    key.borders[0] = data->left;
    key.borders[1] = data->top;
    key.borders[2] = data->right;
    key.borders[3] = data->bottom;
    std::copy(data->tilemode, data->tilemode + 5, key.modes);
    if (!(key == g_NineSliceCache.key)) {
        g_NineSliceCache.key = key;
        NineSlice_Build(sprite, source, width, height);
    }
    const NineSliceCache& cache = g_NineSliceCache;
    // A build can leave nothing, as when each cell is hidden or trimmed away. That result is
    // cached like any other.
    if (cache.vertices.empty()) return;
    NineSlice_Emit(source, cache.vertices.data(), static_cast<int32_t>(cache.vertices.size()), x, y,
                   originUsed ? cache.ox : 0.0f, originUsed ? cache.oy : 0.0f, angle, colour, alpha);
}

int32_t NineSlice_CachedVertexCount() { return static_cast<int32_t>(g_NineSliceCache.vertices.size()); }

// The default key has a null sprite, which no draw can match, so the next draw rebuilds. The old
// vertices stay until then and are still counted by NineSlice_CachedVertexCount.
void NineSlice_ResetCache() { g_NineSliceCache.key = NineSliceKey{}; }
