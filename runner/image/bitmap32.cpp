/*
 * Holds an image as one tightly packed block of 32-bit pixels, top row first, with alpha in the
 * high byte, then red, green and blue. Images come in from an IBitmap, a raw array, a fill colour
 * or part of another image, and ToIBitmap copies them out again. Allocate is the one place that
 * makes the block and marks the object valid; a constructor that refuses its input leaves it
 * invalid. The editing methods change pixels in place, while Resize builds a new block.
 */
#include "runner/image/bitmap32.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "runner/image/tbitmap.h"

namespace {

constexpr uint32_t kBitmap32AlphaMask = 0xFF000000u;

uint32_t Bitmap32_Alpha(uint32_t pixel) { return pixel >> 24; }

}  // namespace

// Does not free an earlier block, so callers must have deleted or taken over m_pixels first.
// Negative sizes become 0. The block is zeroed, meaning transparent black, and has at least one
// element, so an empty image is still valid with a non-null pointer.
void CBitmap32::Allocate(int32_t width, int32_t height)
{
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    m_pixels = new uint32_t[count > 0 ? count : 1]();
    m_byteSize = static_cast<uint64_t>(count) * 4;
    m_valid = true;
}

CBitmap32::CBitmap32(int32_t width, int32_t height) { Allocate(width, height); }

// The array must hold width * height packed pixels; with null the image stays transparent.
CBitmap32::CBitmap32(int32_t width, int32_t height, const uint32_t* pixels) : CBitmap32(width, height)
{
    if (pixels != nullptr) std::memcpy(m_pixels, pixels, m_byteSize);
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour)
{
    Allocate(std::max(width, 1), std::max(height, 1));
    // The colour comes with red in its low byte, so red and blue trade places: 0x112233 becomes
    // 0xFF332211. The result is opaque whatever the top byte of the colour held.
    const uint32_t pixel = kBitmap32AlphaMask | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
    std::fill(m_pixels, m_pixels + m_byteSize / 4, pixel);
}

CBitmap32::CBitmap32(const IBitmap* bitmap, bool removeBackground, bool smooth, bool decoded)
{
    if (bitmap == nullptr) return;
    // Lock may make the block, so the rows are read from a private copy.
    TBitmap copy;
    copy.Assign(bitmap);
    // Formats below 24 bits carry no colours of their own here: they stay invalid.
    if (decoded) {
        // Decoded images keep their own alpha and must be 32-bit; the other path forces each pixel
        // opaque.
        if (!FromDecodedRows(&copy)) return;
    } else if (copy.GetFormat() == BITMAP_FORMAT_RGB24 || copy.GetFormat() == BITMAP_FORMAT_RGBA32) {
        FromOpaqueRows(&copy);
    }
    if (!m_valid) return;
    // The background goes first: smoothing works outward from transparent pixels, and an image
    // read as opaque has none until then.
    if (removeBackground) RemoveBackground();
    if (smooth) Smooth();
}

CBitmap32::CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The rectangle must lie wholly inside the source; it is not clipped. From a source 12 wide, x
    // = 5 with width 10 reaches 15 and leaves the new image invalid. A zero width or height gives
    // a valid empty image.
    if (!source.m_valid || x < 0 || y < 0 || width < 0 || height < 0) return;
    if (static_cast<int64_t>(x) + width > source.m_width || static_cast<int64_t>(y) + height > source.m_height) return;
    Allocate(width, height);
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(m_pixels + static_cast<size_t>(row) * static_cast<size_t>(width),
                    source.m_pixels + static_cast<size_t>(y + row) * static_cast<size_t>(source.m_width) + x,
                    static_cast<size_t>(width) * 4);
}

// Assign deletes the current block, so m_pixels must already be null when this body runs.
CBitmap32::CBitmap32(const CBitmap32& other) { Assign(other); }

CBitmap32::~CBitmap32() { delete[] m_pixels; }

void CBitmap32::Assign(const CBitmap32& other)
{
    // Without this test, self-assignment would delete the very pixels it is about to copy.
    if (&other == this) return;
    delete[] m_pixels;
    m_pixels = nullptr;
    m_valid = false;
    m_width = m_height = 0;
    m_byteSize = 0;
    // An invalid source leaves this image invalid and empty, its old pixels already gone.
    if (!other.m_valid) return;
    Allocate(other.m_width, other.m_height);
    std::memcpy(m_pixels, other.m_pixels, m_byteSize);
}

// Each pixel's first three bytes, as blue, green and red, made opaque.
void CBitmap32::FromOpaqueRows(IBitmap* bitmap)
{
    const int32_t width = bitmap->GetWidth();
    const int32_t height = bitmap->GetHeight();
    if (width <= 0 || height <= 0) return;
    int32_t pitch = 0;
    const uint8_t* base = bitmap->Lock(0, nullptr, &pitch);
    if (base == nullptr) return;
    const int32_t step = bitmap->GetFormat() == BITMAP_FORMAT_RGB24 ? 3 : 4;
    Allocate(width, height);
    for (int32_t y = 0; y < height; ++y) {
        // Rows are found by the bitmap's pitch, which may include padding, while the output is
        // packed.
        const uint8_t* row = base + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        uint32_t* out = m_pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * static_cast<size_t>(step);
            // Bytes 0x10, 0x20, 0x30 become 0xFF302010. The fourth byte of a 32-bit pixel is
            // ignored.
            out[x] = kBitmap32AlphaMask | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        }
    }
    bitmap->Unlock(nullptr);
}

// Copies 32-bit rows unchanged, alpha included. False means a wrong format, an empty size or a
// failed lock, and no block has been made.
bool CBitmap32::FromDecodedRows(IBitmap* bitmap)
{
    const int32_t width = bitmap->GetWidth();
    const int32_t height = bitmap->GetHeight();
    if (bitmap->GetFormat() != BITMAP_FORMAT_RGBA32 || width <= 0 || height <= 0) return false;
    int32_t pitch = 0;
    const uint8_t* base = bitmap->Lock(0, nullptr, &pitch);
    if (base == nullptr) return false;
    Allocate(width, height);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(m_pixels + static_cast<size_t>(y) * static_cast<size_t>(width),
                    base + static_cast<size_t>(y) * static_cast<size_t>(pitch), static_cast<size_t>(width) * 4);
    bitmap->Unlock(nullptr);
    return true;
}

// The bottom-left pixel's colour becomes transparent everywhere. Cleared
// pixels then take a visible neighbour's colour (alpha staying 0), so that
// filtering at the edges does not bleed the background colour in.
void CBitmap32::RemoveBackground()
{
    // Rows run from the top, so the bottom-left pixel is the first of the last row. Only its 24
    // colour bits are compared, so alpha plays no part in the match.
    const uint32_t background = m_pixels[static_cast<size_t>(m_height - 1) * static_cast<size_t>(m_width)] & 0xFFFFFFu;
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    for (size_t i = 0; i < count; ++i)
        if ((m_pixels[i] & 0xFFFFFFu) == background) m_pixels[i] &= 0xFFFFFFu;
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            uint32_t& pixel = m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + x];
            if (Bitmap32_Alpha(pixel) != 0) continue;
            // Tried in the order left, right, above, below; the first visible one inside the image
            // gives its colour.
            const int32_t neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : neighbours) {
                if (n[0] < 0 || n[0] >= m_width || n[1] < 0 || n[1] >= m_height) continue;
                const uint32_t other = m_pixels[static_cast<size_t>(n[1]) * static_cast<size_t>(m_width) + n[0]];
                if (Bitmap32_Alpha(other) == 0) continue;
                // Alpha stays 0, so a recoloured pixel never counts as visible for the next one.
                // The colour therefore spreads just one pixel out from the visible edge.
                pixel = other & 0xFFFFFFu;
                break;
            }
        }
    }
}

// Every transparent pixel takes 32 of alpha from each neighbour that has
// that much, in scan order: a neighbour cleared on the way counts as
// transparent when its own turn comes.
void CBitmap32::Smooth()
{
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (Bitmap32_Alpha(m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + x]) != 0) continue;
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, m_height - 1); ++ny) {
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, m_width - 1); ++nx) {
                    uint32_t& pixel = m_pixels[static_cast<size_t>(ny) * static_cast<size_t>(m_width) + nx];
                    const uint32_t alpha = Bitmap32_Alpha(pixel);
                    // An opaque pixel touching three transparent ones drops from 255 to 159. Seven
                    // bring it to 31, and an eighth takes nothing more, as 31 is below the
                    // threshold. The transparent pixel itself lies in the range but has no alpha
                    // to give.
                    if (alpha >= 32) pixel = (alpha - 32) << 24 | (pixel & 0xFFFFFFu);
                }
            }
        }
    }
}

// Finds the smallest rectangle around the pixels with non-zero alpha. The edges are inclusive, so
// the width is right - left + 1. On false, for an invalid or fully transparent image, the outputs
// are not written.
bool CBitmap32::ComputeOpaqueBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const
{
    if (!m_valid) return false;
    // The bounds start inside out, so the first visible pixel sets all four; x1 still at -1 means
    // none was found.
    int32_t x0 = m_width, y0 = m_height, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < m_height; ++y) {
        const uint32_t* row = m_pixels + static_cast<size_t>(y) * static_cast<size_t>(m_width);
        for (int32_t x = 0; x < m_width; ++x) {
            if (Bitmap32_Alpha(row[x]) == 0) continue;
            if (x < x0) x0 = x;
            if (x > x1) x1 = x;
            if (y < y0) y0 = y;
            y1 = y;
        }
    }
    if (x1 < 0) return false;
    *left = x0;
    *top = y0;
    *right = x1;
    *bottom = y1;
    return true;
}

void CBitmap32::ApplyAlphaFromBitmap(const CBitmap32& mask)
{
    if (!m_valid || !mask.m_valid) return;
    // Only the area both images share is changed; pixels beyond the mask keep their alpha.
    const int32_t width = std::min(m_width, mask.m_width);
    const int32_t height = std::min(m_height, mask.m_height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t& pixel = m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + x];
            const uint32_t m = mask.m_pixels[static_cast<size_t>(y) * static_cast<size_t>(mask.m_width) + x];
            // The mean of the three colour bytes, ignoring the mask's alpha. Pure red gives 255 /
            // 3 = 85, so a pixel of alpha 255 drops to 85 while one of 40 stays at 40: the mask
            // can lower alpha but not raise it.
            const uint32_t brightness = ((m & 0xFFu) + (m >> 8 & 0xFFu) + (m >> 16 & 0xFFu)) / 3;
            const uint32_t alpha = std::min(Bitmap32_Alpha(pixel), brightness);
            pixel = alpha << 24 | (pixel & 0xFFFFFFu);
        }
    }
}

void CBitmap32::Resize(int32_t width, int32_t height)
{
    if (!m_valid || width <= 0 || height <= 0 || (width == m_width && height == m_height)) return;
    // Takes over the old block before Allocate overwrites the pointer, and frees it when the
    // method returns.
    std::unique_ptr<uint32_t[]> old(m_pixels);
    const int32_t oldWidth = m_width;
    const int32_t oldHeight = m_height;
    Allocate(width, height);
    for (int32_t y = 0; y < height; ++y) {
        // Nearest source pixel, rounding down: going from 4 to 2 reads positions 0 and 2, and from
        // 2 to 4 reads 0, 0, 1, 1. The product is made in 64 bits so large sizes do not overflow.
        const auto sy = static_cast<int32_t>(static_cast<int64_t>(y) * oldHeight / height);
        for (int32_t x = 0; x < width; ++x) {
            const auto sx = static_cast<int32_t>(static_cast<int64_t>(x) * oldWidth / width);
            // The range test matters when the old image was empty: there is no pixel to read, so
            // the new one is filled with transparent black.
            m_pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x] =
                sx < oldWidth && sy < oldHeight ? old[static_cast<size_t>(sy) * static_cast<size_t>(oldWidth) + sx] : 0;
        }
    }
}

// Returns a new 32-bit bitmap with a copy of the pixels, alpha included, or null for an invalid
// image. No pointer to it is kept here.
IBitmap* CBitmap32::ToIBitmap() const
{
    if (!m_valid) return nullptr;
    TBitmap* bitmap = TBitmap_Create();
    bitmap->SetFormat(BITMAP_FORMAT_RGBA32);
    bitmap->SetWidth(m_width);
    bitmap->SetHeight(m_height);
    int32_t pitch = 0;
    uint8_t* base = bitmap->Lock(0, nullptr, &pitch);
    if (base != nullptr)
        for (int32_t y = 0; y < m_height; ++y)
            std::memcpy(base + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                        m_pixels + static_cast<size_t>(y) * static_cast<size_t>(m_width),
                        static_cast<size_t>(m_width) * 4);
    bitmap->Unlock(nullptr);
    return bitmap;
}
