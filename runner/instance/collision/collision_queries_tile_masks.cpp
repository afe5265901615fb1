// The per-pixel tests of the tilemap queries: sample points of room space
// are mapped into one tile's image in the tileset sprite's frame-0 mask (the
// corners of the tile quad carry its mirror, flip and rotation) and one bit
// is read. A missing tile mask counts as solid wherever a sample falls.
#include <algorithm>
#include <cmath>

#include "runner/assets/sprite.h"
#include "runner/core/profile_marks.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/collision/collision_queries_tilemap_cells.h"
#include "runner/instance/instance.h"

namespace collision_queries_tile_masks {

// Floor and ceiling of the sample areas, by truncating a shifted value.
float SampleFloor(float v) { return std::trunc(v + 32768.0f) - 32768.0f; }
// Mirrors SampleFloor: 3.2 gives 32768 - trunc(32764.8) = 4. It rounds up only for values up to
// 32768, where the truncated difference is not negative.
float SampleCeil(float v) { return 32768.0f - std::trunc(32768.0f - v); }

// One bit per pixel, the leftmost pixel in the highest bit, each row starting on a new byte. With
// stride 4, pixel (10, 2) is byte 2 * 4 + 1 = 9, bit 0x80 >> 2 = 0x20. Nothing is checked here:
// the caller must keep u and v inside the image.
bool MaskBit(const uint8_t* mask, int32_t stride, int32_t u, int32_t v)
{
    return (mask[v * stride + u / 8] & (0x80u >> (u % 8))) != 0;
}

// Room points to coordinates of the tile's image: linear along the cell's
// top edge and down its left edge.
class TileMapping {
public:
    // Corners run top left, top right, bottom right, bottom left, in the cell and in the tile quad
    // alike, so equal indexes belong together. The stride rounds the width up to whole bytes: 20
    // pixels take (20 + 7) / 8 = 3.
    TileMapping(const TileQuad& cell, const TileQuad& tile, const uint8_t* mask, int32_t spriteWidth)
        : m_cell(cell), m_tile(tile), m_mask(mask), m_stride((spriteWidth + 7) / 8)
    {
        // Both lengths are divisors below, so the cell must have a width and a height other than
        // zero.
        const float across = cell.x[1] - cell.x[0];
        const float down = cell.y[3] - cell.y[0];
        // How far u and v move per room pixel. A mirrored tile in a 32 pixel cell with tile.x[0] =
        // 64 and tile.x[1] = 32 gets m_uPerX = -1, so a sample 0.5 into the cell reads u = 63.5.
        // For a tile turned by a quarter, u follows y instead and m_uPerX is 0.
        m_uPerX = (tile.x[1] - tile.x[0]) / across;
        m_vPerX = (tile.y[1] - tile.y[0]) / across;
        m_uPerY = (tile.x[3] - tile.x[0]) / down;
        m_vPerY = (tile.y[3] - tile.y[0]) / down;
        // Mirroring or turning can make corner 0 the larger one, so the range is sorted out here.
        // Corners 0 and 2 are opposite, which makes three corners enough for the whole extent.
        m_uLow = std::min({tile.x[0], tile.x[1], tile.x[2]});
        m_uHigh = std::max({tile.x[0], tile.x[1], tile.x[2]});
        m_vLow = std::min({tile.y[0], tile.y[1], tile.y[2]});
        m_vHigh = std::max({tile.y[0], tile.y[1], tile.y[2]});
    }

    bool HasMask() const { return m_mask != nullptr; }

    // The point falls inside the tile's image on a set bit (any bit, without a mask).
    bool Solid(float px, float py) const
    {
        const float dx = px - m_cell.x[0];
        const float dy = py - m_cell.y[0];
        const float u = m_tile.x[0] + dx * m_uPerX + dy * m_uPerY;
        const float v = m_tile.y[0] + dx * m_vPerX + dy * m_vPerY;
        // Keeps the read within this tile's part of the sprite, so that a neighbouring tile's
        // pixels cannot answer. Written as a negated "inside" test so that a NaN coordinate is
        // also rejected before the casts to int.
        if (!(u >= m_uLow && u < m_uHigh && v >= m_vLow && v < m_vHigh)) return false;
        return m_mask == nullptr || MaskBit(m_mask, m_stride, static_cast<int32_t>(u), static_cast<int32_t>(v));
    }

private:
    // Held by reference, as is the tile quad: both must outlive the mapping.
    const TileQuad& m_cell;
    const TileQuad& m_tile;
    const uint8_t* m_mask;
    int32_t m_stride;
    float m_uPerX = 0.0f, m_vPerX = 0.0f, m_uPerY = 0.0f, m_vPerY = 0.0f;
    float m_uLow = 0.0f, m_uHigh = 0.0f, m_vLow = 0.0f, m_vHigh = 0.0f;
};

// The instance's side of the instance test: its mask sprite placed as the
// instance stands, sampled in its frame's sample range.
class InstanceSide {
public:
    // The bounding box names its last column and row inclusively. Adding 1 makes the range half
    // open: a bboxRight of 15 accepts u up to, but not including, 16.
    InstanceSide(const CInstance* instance, const CSprite* sprite)
        : m_sprite(*sprite),
          m_mask(sprite->GetMask(Real_TruncateToInt32(instance->i_imageindex))),
          m_x(instance->i_x),
          m_y(instance->i_y),
          m_xscale(instance->i_imagescalex),
          m_yscale(instance->i_imagescaley),
          m_left(sprite->bboxLeft),
          m_top(sprite->bboxTop),
          m_right(sprite->bboxRight + 1.0f),
          m_bottom(sprite->bboxBottom + 1.0f)
    {
        // Angles within epsilon of zero count as unturned, which skips the rotation in Solid and
        // selects its whole-column rule for a sprite without a mask.
        const auto epsilon = static_cast<float>(g_MathEpsilon);
        m_turned = instance->i_imageangle < -epsilon || instance->i_imageangle > epsilon;
        // The angle is negated because room y grows downwards. At 90 degrees m_s is -1 and m_c
        // about 0, so a point 5 above the instance (dy = -5) maps to 5 right of the sprite's
        // origin.
        const float a = -instance->i_imageangle * 3.1415927f / 180.0f;
        m_s = std::sin(a);
        m_c = std::cos(a);
        // A box reaching past the image is cut back to it, so that the mask is not read beyond its
        // columns and rows.
        if (sprite->collisionKind == SPRITE_COLLISION_PRECISE) {
            const auto w = static_cast<float>(sprite->width), h = static_cast<float>(sprite->height);
            m_left = std::clamp(m_left, 0.0f, w);
            m_right = std::clamp(m_right, 0.0f, w);
            m_top = std::clamp(m_top, 0.0f, h);
            m_bottom = std::clamp(m_bottom, 0.0f, h);
        }
    }

    // Solid divides by both scales, so this has to be checked before the first sample.
    bool Scaled() const { return m_xscale != 0.0f && m_yscale != 0.0f; }

    // An unturned sprite without a mask is solid down its whole columns.
    bool Solid(float px, float py) const
    {
        // Undoes the instance's placement in reverse: position, then rotation, then scale, and
        // finally the origin is added. Unturned at scale 2 with origin 8, a point 6 to the right
        // gives 6 / 2 + 8 = 11.
        const float dx = px - m_x, dy = py - m_y;
        const float u = (m_turned ? dy * m_s + dx * m_c : dx) / m_xscale + static_cast<float>(m_sprite.xOrigin);
        const float v = (m_turned ? dy * m_c - dx * m_s : dy) / m_yscale + static_cast<float>(m_sprite.yOrigin);
        if (!(u >= m_left && u < m_right)) return false;
        // The rows need no test of their own here, since the samples were already limited to the
        // instance's box.
        if (m_mask == nullptr && !m_turned) return true;
        if (!(v >= m_top && v < m_bottom)) return false;
        return m_mask == nullptr ||
               MaskBit(m_mask, m_sprite.MaskStride(), static_cast<int32_t>(u), static_cast<int32_t>(v));
    }

private:
    const CSprite& m_sprite;
    const uint8_t* m_mask;
    float m_x, m_y, m_xscale, m_yscale;
    float m_left, m_top, m_right, m_bottom;
    bool m_turned = false;
    float m_s = 0.0f, m_c = 1.0f;
};

// Samples at pixel centres over the part of [left, right) x [top, bottom)
// that the cell covers; true at the first sample the test accepts.
template <typename Test>
bool CentreSamples(const TileQuad& cell, float left, float top, float right, float bottom, Test&& test)
{
    // A pixel that is only partly covered is still sampled: an area from 3.2 to 6.2 gives centres
    // 3.5, 4.5, 5.5 and 6.5. Where area and cell do not overlap, the first centre lies past the
    // end and the loops do not run. An area of no width takes no sample at a whole x such as 5,
    // but one column at 5.2.
    const float firstX = SampleFloor(std::max(left, cell.x[0])) + 0.5f;
    const float lastX = SampleCeil(std::min(right, cell.x[2]));
    const float firstY = SampleFloor(std::max(top, cell.y[0])) + 0.5f;
    const float lastY = SampleCeil(std::min(bottom, cell.y[2]));
    for (float x = firstX; x < lastX; x += 1.0f)
        for (float y = firstY; y < lastY; y += 1.0f)
            if (test(x, y)) return true;
    return false;
}

}  // namespace collision_queries_tile_masks

namespace tile_masks = collision_queries_tile_masks;

const uint8_t* SpriteMask_Get(const CSprite* sprite) { return sprite->GetMask(0); }

// Does no range check, so px and py must lie inside the sprite whenever there is a mask.
bool Mask_TestPixel(const CSprite* sprite, const uint8_t* mask, int32_t px, int32_t py)
{
    return mask == nullptr || tile_masks::MaskBit(mask, sprite->MaskStride(), px, py);
}

// Despite its name, stride is the sprite's width in pixels: TileMapping works out the bytes per
// row itself. Handing it the 8 bytes of a 64 pixel row would give a stride of 1.
bool PreciseCollision_RectTile(const CSprite* /*sprite*/, const uint8_t* mask, const TileQuad& cell,
                               const TileQuad& tile, float x1, float y1, float x2, float y2, int32_t stride)
{
    ProfileBlockScope profile(PROFILE_BLOCK_PRECISE_COLLISION);
    const tile_masks::TileMapping mapping(cell, tile, mask, stride);
    // Without a mask the first sample is a hit, wherever it maps to in the tile's image. The
    // ellipse and line tests go through Solid instead, which still checks the range.
    return tile_masks::CentreSamples(
        cell, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
        [&mapping](float x, float y) { return !mapping.HasMask() || mapping.Solid(x, y); });
}

// Walks the part of the ellipse's box that the cell covers, drops the points outside the ellipse
// and reads the tile at the rest. As in the rectangle test, stride is a width in pixels.
bool PreciseCollision_EllipseTile(const CSprite* /*sprite*/, const uint8_t* mask, const TileQuad& cell,
                                  const TileQuad& tile, float x1, float y1, float x2, float y2, int32_t stride)
{
    ProfileBlockScope profile(PROFILE_BLOCK_PRECISE_COLLISION);
    const tile_masks::TileMapping mapping(cell, tile, mask, stride);
    const float left = std::min(x1, x2), right = std::max(x1, x2);
    const float top = std::min(y1, y2), bottom = std::max(y1, y2);
    const float cx = (left + right) / 2.0f, rx = (right - left) / 2.0f;
    const float cy = (top + bottom) / 2.0f, ry = (bottom - top) / 2.0f;
    const float rowsFrom = tile_masks::SampleFloor(std::max(top, cell.y[0]));
    const auto firstColumn = Real_TruncateToInt32(tile_masks::SampleFloor(std::max(left, cell.x[0])) + 0.5f);
    const auto firstRow = Real_TruncateToInt32(rowsFrom + 0.5f);
    const float lastColumn = tile_masks::SampleCeil(std::min(right, cell.x[2]));
    const float lastRow = tile_masks::SampleCeil(std::min(bottom, cell.y[2]));
    // Whole columns and rows decide the ellipse; the tile is read at the
    // column and half a row down.
    for (int32_t x = firstColumn; static_cast<float>(x) <= lastColumn; ++x)
        for (int32_t y = firstRow; static_cast<float>(y) <= lastRow; ++y) {
            // Offsets are scaled by the radii so that the ellipse becomes a unit circle. For a box
            // from (0, 0) to (10, 6), point (9, 5) gives 0.64 + 0.44, which is outside, and (8, 5)
            // gives 0.36 + 0.44, which is inside.
            const float ex = (static_cast<float>(x) - cx) / rx;
            const float ey = (static_cast<float>(y) - cy) / ry;
            // Phrased as a skip, which lets NaN through: with a zero radius, a column or row
            // exactly on the centre is still read from the tile.
            if (ex * ex + ey * ey > 1.0f) continue;
            if (mapping.Solid(static_cast<float>(x), rowsFrom + 0.5f + static_cast<float>(y - firstRow))) return true;
        }
    return false;
}

bool PreciseCollision_LineTile(const CSprite* /*sprite*/, const uint8_t* mask, const TileQuad& cell,
                               const TileQuad& tile, float x1, float y1, float x2, float y2, int32_t stride)
{
    const tile_masks::TileMapping mapping(cell, tile, mask, stride);
    // A line of no length has no slope to follow, so the one point is read directly.
    if (x1 == x2 && y1 == y2) return mapping.Solid(x1, y1);
    // Stepping along the longer axis moves the other coordinate by at most about a pixel per step,
    // so the walk leaves no gaps.
    if (std::fabs(x2 - x1) < std::fabs(y2 - y1)) {
        // Steep: whole rows from the end with the smaller y.
        float xs = x1, ys = y1, xe = x2, ye = y2;
        // Swaps the ends so that the rows count upwards. The new start is cut to whole pixels
        // while the end keeps its fraction: (4, 30.5) to (10.6, 20.4) is walked from (10, 20) to
        // (4, 30.5).
        if (y1 > y2) {
            xs = std::trunc(x2);
            ys = std::trunc(y2);
            xe = x1;
            ye = y1;
        }
        const auto from = Real_TruncateToInt32(std::max(cell.y[0], ys));
        const auto to = Real_TruncateToInt32(std::min(cell.y[2], ye));
        const float slope = (xe - xs) / (ye - ys);
        for (int32_t row = from; row <= to; ++row) {
            const auto y = static_cast<float>(row);
            if (mapping.Solid(xs + (y - ys) * slope, y)) return true;
        }
        return false;
    }
    // The ends are not swapped here, so a shallow line has to arrive with its left end first;
    // otherwise the range is normally empty.
    const auto from = Real_TruncateToInt32(std::max(cell.x[0], x1));
    const auto to = Real_TruncateToInt32(std::min(cell.x[1], x2));
    // The difference cannot be zero: equal x values would have made the line steep or a single
    // point. For (0, 0) to (20, 10) the slope is 0.5, so in a cell starting at x = 16 the first
    // column is read at y = 8.
    const float slope = (y2 - y1) / (x2 - x1);
    for (int32_t column = from; column <= to; ++column) {
        const auto x = static_cast<float>(column);
        if (mapping.Solid(x, y1 + (x - x1) * slope)) return true;
    }
    return false;
}

// The same walk as the precise ellipse test, but the whole cell counts as solid, so the first
// point inside the ellipse decides and no mask is needed.
bool Collision_RectEllipse(const TileQuad& cell, float x1, float y1, float x2, float y2)
{
    ProfileBlockScope profile(PROFILE_BLOCK_PRECISE_COLLISION);
    const float left = std::min(x1, x2), right = std::max(x1, x2);
    const float top = std::min(y1, y2), bottom = std::max(y1, y2);
    const float cx = (left + right) / 2.0f, rx = (right - left) / 2.0f;
    const float cy = (top + bottom) / 2.0f, ry = (bottom - top) / 2.0f;
    const auto firstColumn = Real_TruncateToInt32(tile_masks::SampleFloor(std::max(left, cell.x[0])) + 0.5f);
    const auto firstRow = Real_TruncateToInt32(tile_masks::SampleFloor(std::max(top, cell.y[0])) + 0.5f);
    const float lastColumn = tile_masks::SampleCeil(std::min(right, cell.x[2]));
    const float lastRow = tile_masks::SampleCeil(std::min(bottom, cell.y[2]));
    // Whole room pixels, the cell's far edges included: an ellipse that only
    // touches the cell's right or bottom edge still hits it.
    for (int32_t x = firstColumn; static_cast<float>(x) <= lastColumn; ++x)
        for (int32_t y = firstRow; static_cast<float>(y) <= lastRow; ++y) {
            const float ex = (static_cast<float>(x) - cx) / rx;
            const float ey = (static_cast<float>(y) - cy) / ry;
            // Here NaN fails the comparison, so a point whose division by a zero radius gives 0 /
            // 0 is no hit.
            if (ex * ex + ey * ey <= 1.0f) return true;
        }
    return false;
}

// Follows the stepping of the precise line test with the whole cell as solid. A line of no length
// hits on the left and top edges but not on the right and bottom ones.
bool Collision_RectLine(const TileQuad& cell, float x1, float y1, float x2, float y2)
{
    const float l = cell.x[0], t = cell.y[0], r = cell.x[1], b = cell.y[2];
    if (x1 == x2 && y1 == y2) return l <= x1 && x1 < r && t <= y1 && y1 < b;
    if (std::fabs(x2 - x1) < std::fabs(y2 - y1)) {
        float xs = x1, ys = y1, xe = x2, ye = y2;
        if (y1 > y2) {
            xs = std::trunc(x2);
            ys = std::trunc(y2);
            xe = x1;
            ye = y1;
        }
        const auto y0 = Real_TruncateToInt32(std::max(t, ys));
        const auto to = Real_TruncateToInt32(std::min(b, ye));
        const float slope = (xe - xs) / (ye - ys);
        const float fy0 = static_cast<float>(y0);
        // Only the first row's y is compared with the cell; x moves per row.
        if (!(t <= fy0 && fy0 < b)) return false;
        for (int32_t k = y0; k <= to; ++k) {
            const float x = xs + (fy0 - ys) * slope + static_cast<float>(k - y0) * slope;
            if (l <= x && x < r) return true;
        }
        return false;
    }
    // Needs the left end first, as the precise test does. The range may end on the cell's right
    // edge itself: for a cell from 32 to 48 and a line from x = 10 to 50 it is 32 to 48.
    const auto x0 = Real_TruncateToInt32(std::max(l, x1));
    const auto to = Real_TruncateToInt32(std::min(r, x2));
    const float slope = (y2 - y1) / (x2 - x1);
    const float fx0 = static_cast<float>(x0);
    // Only the first column is compared with the cell's sides; the loop below then tests y alone.
    if (!(l <= fx0 && fx0 < r)) return false;
    for (int32_t k = x0; k <= to; ++k) {
        const float y = y1 + (fx0 - x1) * slope + static_cast<float>(k - x0) * slope;
        if (t <= y && y < b) return true;
    }
    return false;
}

bool PreciseCollision_InstanceTile(const CInstance* instance, const CSprite* maskSprite, const TileQuad& cell,
                                   const TileQuad& tile, const uint8_t* tilesetMask, int32_t spriteWidth)
{
    ProfileBlockScope profile(PROFILE_BLOCK_PRECISE_COLLISION);
    // Comes before InstanceSide is built, because its constructor already asks the sprite for a
    // frame's mask.
    if (maskSprite->frameCount <= 0) return false;
    const tile_masks::InstanceSide side(instance, maskSprite);
    if (!side.Scaled()) return false;
    const tile_masks::TileMapping mapping(cell, tile, tilesetMask, spriteWidth);
    // The box is used as it stands, so it must already match the instance's current position.
    const float* box = instance->i_bbox;
    // A hit needs one pixel centre that is solid on both sides. The instance is asked first; a
    // tileset without a mask then accepts every sample.
    return tile_masks::CentreSamples(cell, box[0], box[1], box[2], box[3], [&](float x, float y) {
        return side.Solid(x, y) && (!mapping.HasMask() || mapping.Solid(x, y));
    });
}
