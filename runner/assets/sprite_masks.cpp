// Collision masks and bounding boxes: which mask a frame collides with, the
// box in each bounding-box mode, masks rebuilt at run time with a shape and
// an alpha tolerance, and the box an unturned instance takes from its sprite.
#include "runner/assets/sprite_masks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "runner/assets/sprite.h"
#include "runner/assets/vector_sprite.h"
#include "runner/core/value/conversions.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/image/bitmap32.h"

// Works out which part of a sprite collides: a box in frame pixels and, where needed, one bit per
// pixel of a frame. ComputeBoundingBox derives the box from the sprite's mode and frames, while
// CollisionMask sets mode and box anew and may then build run-time masks, which GetMask prefers to
// those from the file. The box must be settled before the masks are built, because ellipses and
// diamonds are drawn from it. ComputeInstanceBBox scales the box around the origin; this option
// decides whether its far edges name the last pixel or the position one past it.
bool g_OptionIntegerBoundingBoxes = false;

namespace {

// Trims an entry the sprite made to the given opaque columns and rows of its
// frame; a frame without any keeps its place on the page and is cropped to a
// single pixel at the corner. The rectangle is worked out from the untrimmed
// position, so trimming twice is harmless.
void SpriteMasksTrimEntry(TexturePageEntry* entry, bool any, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (!any) {
        entry->xOffset = entry->yOffset = 0;
        entry->cropWidth = entry->cropHeight = 1;
        return;
    }
    // The offset is how far the present trim moved the entry, so taking it off gives the start of
    // the whole frame. With x 103 and offset 3 the base is 100, and trimming to columns 5 to 12
    // stores x 105, offset 5 and width 8, both end columns counted.
    const int32_t baseX = entry->x - entry->xOffset;
    const int32_t baseY = entry->y - entry->yOffset;
    entry->x = static_cast<int16_t>(baseX + x0);
    entry->y = static_cast<int16_t>(baseY + y0);
    entry->xOffset = static_cast<int16_t>(x0);
    entry->yOffset = static_cast<int16_t>(y0);
    entry->w = entry->cropWidth = static_cast<int16_t>(x1 - x0 + 1);
    entry->h = entry->cropHeight = static_cast<int16_t>(y1 - y0 + 1);
}

// Limits a box side to the pixel positions 0 to limit - 1 without rounding it: for a limit of 32,
// 40 becomes 31, -2 becomes 0 and 7.5 stays.
float SpriteMasksClampSide(float value, int32_t limit)
{
    if (value < 0.0f) return 0.0f;
    const auto last = static_cast<float>(limit - 1);
    return value > last ? last : value;
}

// One run-time mask of a frame: its alpha (precise) or a shape over the box.
void SpriteMasksBuildFrame(const CSprite& sprite, const SpriteMask* merge, SpriteMask* target, const CBitmap32* bitmap,
                           uint32_t maskKind)
{
    const int32_t stride = sprite.MaskStride();
    // The bits come from a plain new[] and are only ever ORed into below, so they must start out
    // clear.
    std::memset(target->bits, 0, static_cast<size_t>(target->size));
    if (maskKind == SPRITE_MASK_PRECISE) {
        // A frame without a bitmap counts as zero pixels, which leaves its precise mask empty.
        const int64_t pixelCount =
            bitmap != nullptr ? static_cast<int64_t>(bitmap->Width()) * static_cast<int64_t>(bitmap->Height()) : 0;
        for (int32_t y = 0; y < sprite.height; ++y)
            for (int32_t x = 0; x < sprite.width; ++x) {
                // Pixels are indexed by the sprite's width, and the test against the bitmap's own
                // pixel count keeps a smaller bitmap from being read past its end.
                const int64_t at = static_cast<int64_t>(y) * sprite.width + x;
                if (at < pixelCount && (bitmap->Pixels()[at] >> 24) != 0)
                    target->bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
            }
    } else {
        const float left = sprite.bboxLeft, top = sprite.bboxTop;
        const float cx = (left + sprite.bboxRight) / 2.0f;
        const float cy = (top + sprite.bboxBottom) / 2.0f;
        // The half pixel carries the radius to the outer edge of the border pixels. A box from 0
        // to 9 has centre 4.5 and radius 5, so column 0 lies at -0.9 and can still be solid; a
        // radius of 4.5 would put it at exactly -1 and lose it.
        const float rx = (cx - left) + 0.5f;
        const float ry = (cy - top) + 0.5f;
        // An inverted box would give a zero or negative radius; a box one pixel wide still has 0.5
        // and keeps its pixel.
        if (rx > 0.0f && ry > 0.0f)
            for (auto y = Real_TruncateToInt32(top); y <= Real_TruncateToInt32(sprite.bboxBottom); ++y)
                for (auto x = Real_TruncateToInt32(left); x <= Real_TruncateToInt32(sprite.bboxRight); ++x) {
                    // The box may reach beyond the frame, and a position there would land in
                    // another row or outside the buffer.
                    if (x < 0 || y < 0 || x >= sprite.width || y >= sprite.height) continue;
                    const float dx = (static_cast<float>(x) - cx) / rx;
                    const float dy = (static_cast<float>(y) - cy) / ry;
                    // In a box from 0 to 9 both ways, pixel (2, 2) lies at -0.5 on each axis: the
                    // ellipse sums 0.5 and takes it, the diamond sums 1.0 and leaves it out. Other
                    // kinds set no bits here.
                    const bool solid = maskKind == SPRITE_MASK_ELLIPSE   ? dx * dx + dy * dy < 1.0f
                                       : maskKind == SPRITE_MASK_DIAMOND ? std::fabs(dx) + std::fabs(dy) < 1.0f
                                                                         : false;
                    const int32_t at = y * stride + x / 8;
                    if (solid && at < target->size) target->bits[at] |= static_cast<uint8_t>(0x80u >> (x % 8));
                }
    }
    if (merge != nullptr)
        for (int32_t i = 0; i < target->size && i < merge->size; ++i) target->bits[i] |= merge->bits[i];
}

}  // namespace

// The pointer is borrowed from the sprite's own mask storage. Null means that there is no mask at
// all, which the per-pixel tests read as solid, not as empty.
const uint8_t* CSprite::GetMask(int32_t frame) const
{
    if (generatedMaskCount > 0 && generatedMasks != nullptr) {
        if (!separateMasks) return generatedMasks[0].bits;
        return generatedMasks[Sprite_WrapFrame(frame, generatedMaskCount)].bits;
    }
    if (fileMaskCount <= 0 || fileMaskData == nullptr) return nullptr;
    const int32_t mask = separateMasks ? Sprite_WrapFrame(frame, fileMaskCount) : 0;
    // File masks lie back to back, each stride times height bytes: with stride 4 and height 32,
    // mask 2 starts at byte 256. The factors are widened first so that the product is not formed
    // in 32-bit integers.
    return fileMaskData + static_cast<size_t>(mask) * static_cast<size_t>(MaskStride()) * static_cast<size_t>(height);
}

void CSprite::ComputeBoundingBox()
{
    ComputeCullRadius();
    // A manual box is left as it was set, but the cull radius above is still brought up to date.
    if (bboxMode == SPRITE_BBOX_MANUAL) return;
    // This does not return: in automatic mode an opaque sprite gets the full frame first, and
    // measured pixels may still replace it below.
    if (!transparent || bboxMode == SPRITE_BBOX_FULL_IMAGE) {
        bboxLeft = bboxTop = 0.0f;
        bboxRight = static_cast<float>(width - 1);
        bboxBottom = static_cast<float>(height - 1);
    }
    if (frameCount == 0) bboxLeft = bboxTop = bboxRight = bboxBottom = 0.0f;
    if (kind == SPRITE_KIND_VECTOR) {
        // Shapes have no pixels to measure: their stored bounds are the box.
        if (vectorArt != nullptr) {
            const float* bounds = vectorArt->timeline.bounds;  // min x, max x, min y, max y
            bboxLeft = bounds[0];
            bboxRight = bounds[1];
            bboxTop = bounds[2];
            bboxBottom = bounds[3];
        }
        return;
    }
    // Full-image mode is finished here, as its box was set above.
    if (bboxMode != SPRITE_BBOX_AUTOMATIC) return;

    // Frames without CPU copies are read back for the moment.
    CBitmap32** frames = bitmaps;
    int32_t frameBitmaps = bitmapCount;
    CBitmap32** readBack = nullptr;
    if (kind == SPRITE_KIND_BITMAP && bitmapCount == 0 && frameCount > 0) {
        // The trailing parentheses null the slots, and frameBitmaps restarts at zero to count just
        // the bitmaps really read.
        readBack = new CBitmap32*[static_cast<size_t>(frameCount)]();
        frameBitmaps = 0;
        while (frameBitmaps < frameCount) {
            CBitmap32* bitmap = Sprite_GenerateBitmapDataForFrame(this, frameBitmaps);
            // The frames read so far are still measured; if even the first one fails, the box
            // keeps its earlier value.
            if (bitmap == nullptr) break;
            readBack[frameBitmaps++] = bitmap;
        }
        frames = readBack;
    }
    if (frameBitmaps > 0) {
        // The sides start at the opposite ends of the frame so that opaque bounds can only widen
        // them. Frames opaque in columns 4 to 20 and 2 to 10 together give 2 to 20.
        auto left = static_cast<float>(width - 1), top = static_cast<float>(height - 1);
        float right = 0.0f, bottom = 0.0f;
        for (int32_t i = 0; i < frameBitmaps; ++i) {
            int32_t x0, y0, x1, y1;
            // The four bounds are uninitialised and may be used only after the call has reported
            // success; missing and fully clear frames add nothing.
            if (frames[i] == nullptr || !frames[i]->ComputeOpaqueBounds(&x0, &y0, &x1, &y1)) continue;
            left = std::fmin(left, static_cast<float>(x0));
            top = std::fmin(top, static_cast<float>(y0));
            right = std::fmax(right, static_cast<float>(x1));
            bottom = std::fmax(bottom, static_cast<float>(y1));
        }
        bboxLeft = left;
        bboxTop = top;
        bboxRight = right;
        bboxBottom = bottom;
    }
    if (readBack != nullptr) {
        // Only the temporary copies are deleted; bitmaps taken from the sprite stay its property.
        for (int32_t i = 0; i < frameBitmaps; ++i) delete readBack[i];
        delete[] readBack;
    }
}

void CSprite::CollisionMask(bool separate, uint32_t mode, const float box[4], uint32_t maskKind, uint32_t tolerance)
{
    if (kind != SPRITE_KIND_BITMAP) return;
    // The old run-time masks go before the ownership check, so a game-data sprite falls back to
    // the file's masks.
    FreeGeneratedMasks();
    if (frameEntries != nullptr && !ownsFrameEntries) return;  // game-data frames keep the file's masks
    bboxMode = static_cast<int32_t>(mode);
    switch (mode) {
    case SPRITE_BBOX_AUTOMATIC: {
        // Impossible extremes let the first counted pixel set all four sides, and left still above
        // right afterwards tells that none was counted.
        float left = std::numeric_limits<float>::max(), top = left;
        float right = -left, bottom = -left;
        for (int32_t i = 0; i < bitmapCount; ++i) {
            const CBitmap32* bitmap = bitmaps[i];
            if (bitmap == nullptr) continue;
            bool opaque = false;
            int32_t x0 = bitmap->Width(), y0 = bitmap->Height(), x1 = -1, y1 = -1;
            for (int32_t y = 0; y < bitmap->Height(); ++y)
                for (int32_t x = 0; x < bitmap->Width(); ++x) {
                    const uint32_t pixel = bitmap->Pixels()[static_cast<size_t>(y) * bitmap->Width() + x];
                    if ((pixel & 0xFF000000u) > tolerance) {
                        left = std::fmin(left, static_cast<float>(x));
                        right = std::fmax(right, static_cast<float>(x));
                        top = std::fmin(top, static_cast<float>(y));
                        bottom = std::fmax(bottom, static_cast<float>(y));
                    }
                    // Trimming has its own bounds, taken from every pixel with some alpha, so that
                    // pixels left out of the collision box are not cut from the drawn frame.
                    if ((pixel >> 24) == 0) continue;
                    opaque = true;
                    x0 = x < x0 ? x : x0;
                    x1 = x > x1 ? x : x1;
                    y0 = y < y0 ? y : y0;
                    // Rows are visited downwards, so the latest one is the largest.
                    y1 = y;
                }
            // Trimming rewrites the entry, so it is done only to entries that belong to this
            // sprite.
            if (ownsFrameEntries && i < ownedEntryCount && frameEntries[i] != nullptr)
                SpriteMasksTrimEntry(frameEntries[i], opaque, x0, y0, x1, y1);
        }
        if (left > right) left = top = right = bottom = 0.0f;
        bboxLeft = left;
        bboxTop = top;
        bboxRight = right;
        bboxBottom = bottom;
        break;
    }
    case SPRITE_BBOX_FULL_IMAGE:
        bboxLeft = bboxTop = 0.0f;
        bboxRight = static_cast<float>(width - 1);
        bboxBottom = static_cast<float>(height - 1);
        break;
    case SPRITE_BBOX_MANUAL:
        // The box argument is read in this mode alone, in the order left, top, right, bottom; the
        // sides are clamped but not sorted.
        bboxLeft = SpriteMasksClampSide(box[0], width);
        bboxTop = SpriteMasksClampSide(box[1], height);
        bboxRight = SpriteMasksClampSide(box[2], width);
        bboxBottom = SpriteMasksClampSide(box[3], height);
        break;
    // Any other mode number is stored but leaves the box unchanged.
    default: break;
    }
    // A rectangle is fully described by the box, so no bits are built for it.
    if (maskKind == SPRITE_MASK_RECTANGLE || frameCount <= 0) return;

    const int32_t size = MaskStride() * height;
    generatedMasks = new SpriteMask[static_cast<size_t>(frameCount)];
    generatedMaskCount = frameCount;
    for (int32_t i = 0; i < frameCount; ++i) {
        generatedMasks[i].size = size;
        // At least one byte is allocated, so bits is a real array even for a frame of no size.
        generatedMasks[i].bits = new uint8_t[static_cast<size_t>(size > 0 ? size : 1)];
        // Frames beyond the CPU copies get null, which empties a precise mask but does not matter
        // to a shape.
        const CBitmap32* bitmap = i < bitmapCount ? bitmaps[i] : nullptr;
        const SpriteMask* merge = (separate || i == 0) ? nullptr : &generatedMasks[0];
        SpriteMasksBuildFrame(*this, merge, &generatedMasks[i], bitmap, maskKind);
    }
    ownsGeneratedMasks = true;
}

namespace {

// A box edge v of a frame `size` pixels long, moved into the frame stretched
// by `scale` whose first and last `first` and `last` pixels keep their size.
float SpriteMasksSliceEdge(float v, float size, float scale, int32_t first, int32_t last)
{
    // With size 100, scale 2 and borders of 10 and 20, the result is 200 long with a middle of
    // 170. Edge 45 is halfway through the source middle and lands at 95; edge 80 starts the
    // trailing border and lands at 180.
    const float stretched = size * scale;
    const auto lead = static_cast<float>(first), trail = static_cast<float>(last);
    const float destLead = lead > stretched ? stretched : lead;
    const float destMiddle = lead + trail > stretched ? 0.0f : stretched - (lead + trail);
    // The interpolating branch is reached only when v lies strictly between the borders, so its
    // divisor is positive.
    float moved;
    if (v <= lead)
        moved = v;
    else if (v >= size - trail)
        moved = (v - (size - trail)) + destLead + destMiddle;
    else
        moved = (v - lead) / (size - trail - lead) * destMiddle + destLead;
    // When the borders do not fit, the middle is zero and the trailing part could overshoot, so
    // the end is capped: at scale 0.2 in the same example, edge 100 gives 30 and is cut to 20.
    return std::min(moved, stretched);
}

}  // namespace

// Fills out with left, top, right and bottom relative to the sprite's origin and returns it; the
// instance's position is not added.
float* CSprite::ComputeInstanceBBox(float out[4], float xscale, float yscale) const
{
    const float e = g_OptionIntegerBoundingBoxes ? 1.0f : 0.0f;
    // Lengths are stretched by the size of the scale alone, since the slice mapping works on
    // positive lengths; the signs are applied at the end.
    const float ax = std::fabs(xscale), ay = std::fabs(yscale);
    const auto ox = static_cast<float>(xOrigin), oy = static_cast<float>(yOrigin);
    float left = (bboxLeft - ox) * ax, top = (bboxTop - oy) * ay;
    // Adding one turns the inclusive side into the far edge of its pixel, so a box from 0 to 31 at
    // scale 2 is 64 long and not 62.
    float right = (bboxRight + 1.0f - ox) * ax, bottom = (bboxBottom + 1.0f - oy) * ay;
    if (NineSliceOn()) {
        const auto w = static_cast<float>(width), h = static_cast<float>(height);
        if (bboxLeft == 0.0f && bboxTop == 0.0f && std::trunc(bboxRight + 1.0f) == std::trunc(w - 1.0f + e) &&
            std::trunc(bboxBottom + 1.0f) == std::trunc(h - 1.0f + e)) {
            left = 0.0f;
            top = 0.0f;
            right = (bboxRight + 1.0f) * ax;
            bottom = (bboxBottom + 1.0f) * ay;
        } else {
            left = SpriteMasksSliceEdge(bboxLeft, w, ax, nineSlice->left, nineSlice->right);
            right = SpriteMasksSliceEdge(bboxRight + 1.0f, w, ax, nineSlice->left, nineSlice->right);
            top = SpriteMasksSliceEdge(bboxTop, h, ay, nineSlice->top, nineSlice->bottom);
            bottom = SpriteMasksSliceEdge(bboxBottom + 1.0f, h, ay, nineSlice->top, nineSlice->bottom);
        }
        // Both forms are measured from the frame's corner; the box is wanted
        // relative to the origin, which the stretch moves with the scale.
        left -= ox * ax;
        right -= ox * ax;
        top -= oy * ay;
        bottom -= oy * ay;
    }
    if (xscale < 0.0f) {
        left = -left;
        right = -right;
    }
    if (yscale < 0.0f) {
        top = -top;
        bottom = -bottom;
    }
    // Mirroring reverses the order of the sides: -10 and 22 become 10 and -22, and are swapped
    // back to -22 and 10.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    out[0] = left;
    out[1] = top;
    // This has to follow the swap, so that the pixel comes off the far side of a mirrored box too.
    out[2] = right - e;
    out[3] = bottom - e;
    return out;
}
