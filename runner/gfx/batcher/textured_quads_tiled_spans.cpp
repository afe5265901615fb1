// Which tiles of a tiled entry can show: the pixel centres of the target
// along each axis of the view, and the tiles under them.
#include "runner/gfx/batcher/textured_quads_tiled_spans.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runner/gfx/batcher/textured_quads_internal.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/texture/texture.h"

namespace {

// The centres of the target's pixels along one axis of the drawing space:
// `count` of them, `spacing` apart from `first`.
struct TiledPixelCentres {
    double first = 0.0;
    double spacing = 1.0;
    int64_t count = 0;
};

// The pixel centres of the viewport along x (axis 0) or y (axis 1) of the
// drawing space, from the current transform, within low..high. Where the
// pixel columns (rows) do not line up with the axis (a turned view), the
// smaller step a pixel right or down makes along the axis stands in for the
// spacing.
TiledPixelCentres TiledEntry_PixelCentres(int32_t axis, float low, float high)
{
    float m[16];
    Graphics::GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, m);
    int32_t viewport[4];
    Graphics::GetViewport(viewport);
    const double width = std::max(viewport[2], 1), height = std::max(viewport[3], 1);
    const double pixels = axis == 0 ? width : height;
    // A projected view has no one pixel size: a unit of the drawing space stands in for it.
    const double most = 4.0 * std::max(width, height);
    const double span = high >= low ? static_cast<double>(high) - low : 0.0;
    const TiledPixelCentres units{low + 0.5, 1.0, static_cast<int64_t>(std::min(std::ceil(span), most))};
    TiledPixelCentres centres = units;
    // Normalised device x = (m0 x + m4 y + m8 z + m12) / w and y likewise
    // with m1, m5, m9, m13; w is the same everywhere unless m3 or m7 is set.
    const double w = m[11] * TexturedQuad_Depth() + m[15];
    if (m[3] != 0.0f || m[7] != 0.0f || w == 0.0) return units;
    const double a = m[0] / w, b = m[4] / w, c = m[1] / w, d = m[5] / w;
    const double determinant = a * d - b * c;
    if (determinant == 0.0 || !std::isfinite(determinant)) return units;
    const double scale = axis == 0 ? a : d;
    const double across = axis == 0 ? b : c;
    if (across == 0.0) {
        // Each pixel column (row) is one position along the axis: 2 / pixels
        // apart in device units, the first half a pixel in from the edge.
        const double shift = (axis == 0 ? m[8] : m[9]) * TexturedQuad_Depth() / w + (axis == 0 ? m[12] : m[13]) / w;
        const double step = 2.0 / (pixels * scale);
        const double centre0 = (1.0 / pixels - 1.0 - shift) / scale;
        centres.first = std::min(centre0, centre0 + (pixels - 1.0) * step);
        centres.spacing = std::fabs(step);
        centres.count = static_cast<int64_t>(pixels);
    } else {
        // A pixel right moves (d, -c) x 2 / (width x determinant) in the
        // drawing space, a pixel down (-b, a) x 2 / (height x determinant).
        const double right = std::fabs((axis == 0 ? d : c) * 2.0 / (width * determinant));
        const double down = std::fabs((axis == 0 ? b : a) * 2.0 / (height * determinant));
        const double unit = right == 0.0 ? down : (down == 0.0 ? right : std::min(right, down));
        if (!(unit > 0.0) || !std::isfinite(unit)) return units;
        centres.first = low + unit / 2.0;
        centres.spacing = unit;
        centres.count = static_cast<int64_t>(std::min(std::ceil(span / unit), most));
    }
    if (!std::isfinite(centres.first) || !(centres.spacing > 0.0) || !std::isfinite(centres.spacing)) return units;
    // Only the centres inside the view's box matter.
    const double skip = std::max(0.0, std::ceil((low - centres.first) / centres.spacing));
    const double last = std::floor((high - centres.first) / centres.spacing);
    const double end = std::min(static_cast<double>(centres.count) - 1.0, last);
    centres.first += skip * centres.spacing;
    centres.count = end >= skip ? static_cast<int64_t>(end - skip) + 1 : 0;
    return centres;
}

}  // namespace

void TiledEntry_Spans(int32_t axis, const TiledAxis& tiles, float low, float high, std::vector<TiledSpan>* spans)
{
    spans->clear();
    const TiledPixelCentres centres = TiledEntry_PixelCentres(axis, low, high);
    if (tiles.count <= static_cast<double>(centres.count) + 3.0) {
        for (double k = 0.0; k < tiles.count; k += 1.0) spans->push_back(tiles.Tile(k));
        return;
    }
    const double nearEdge = tiles.near + std::min(tiles.size, 0.0f);
    const double rounding = centres.spacing / 64.0;
    // A multisampled target covers a pixel by its samples, not its centre:
    // the tile under the centre alone would leave the other samples bare, so
    // each pixel gets a span of its own as tiles far below a pixel do.
    const Texture* target = Graphics::GetRenderTarget(0);
    const bool multisampled = target != nullptr && target->resources != nullptr && target->resources->samples > 1;
    const bool collapsed = multisampled || tiles.pitch < centres.spacing / 16.0;
    double last = -1.0;
    for (int64_t j = 0; j < centres.count; ++j) {
        const double centre = centres.first + static_cast<double>(j) * centres.spacing;
        double k = std::floor((centre - tiles.start - nearEdge) / tiles.pitch);
        TiledSpan span = tiles.Tile(k);
        // The division may land a tile off the one the vertices' own arithmetic puts there.
        if (centre < std::min(span.from, span.to)) span = tiles.Tile(k -= 1.0);
        if (centre >= std::max(span.from, span.to)) span = tiles.Tile(k += 1.0);
        if (!(k >= 0.0 && k < tiles.count)) continue;
        const double lowEnd = std::min(span.from, span.to), highEnd = std::max(span.from, span.to);
        if (collapsed) {
            // Between trimmed tiles nothing shows; a centre on a shared edge,
            // which rounding may leave just outside both, belongs to the tile.
            const double slack = 16.0 * std::numeric_limits<float>::epsilon() *
                                 std::max(std::fabs(centre), std::fabs(static_cast<double>(tiles.start)));
            if (centre < lowEnd - slack || centre >= highEnd + slack) continue;
            const double along = (centre - span.from) / (static_cast<double>(span.to) - span.from);
            const auto tex =
                static_cast<float>(span.texFrom + std::clamp(along, 0.0, 1.0) * (span.texTo - span.texFrom));
            const auto half = static_cast<float>(centres.spacing / 2.0);
            spans->push_back({static_cast<float>(centre) - half, static_cast<float>(centre) + half, tex, tex});
            continue;
        }
        for (const double candidate : {k - 1.0, k, k + 1.0}) {
            if (candidate <= last || candidate < 0.0 || candidate >= tiles.count) continue;
            const bool near =
                candidate == k || (candidate < k ? centre - lowEnd < rounding : highEnd - centre < rounding);
            if (!near) continue;
            spans->push_back(tiles.Tile(candidate));
            last = candidate;
        }
    }
}
