// What every decoder shares: the size check, pixel blocks, the global
// texture scale and downscaling.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/image/image_decode.h"

namespace {

// Read by decode jobs on worker threads while the game may change it.
std::atomic<int32_t> s_globalTextureScale{1};

}  // namespace

bool Image_SizeAllowed(int64_t width, int64_t height)
{
    // Each side is checked alone, in 64 bits, so a caller can narrow both to int32_t afterwards.
    return width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX;
}

uint8_t* Image_AllocPixels(int32_t width, int32_t height, bool clear)
{
    if (!Image_SizeAllowed(width, height)) return nullptr;
    // Cannot wrap: two sides of 2^31 - 1 at 4 bytes a pixel still come to just under 2^64.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    return static_cast<uint8_t*>(MemoryManager::TryAlloc(bytes, __FILE__, __LINE__, clear));
}

void Image_FreePixels(uint8_t* pixels) { MM_Free(pixels); }

ImageRows::~ImageRows() { MM_Free(m_pixels); }

bool ImageRows::Reach(int64_t rows)
{
    if (rows <= m_rows) return true;
    const uint64_t stride = static_cast<uint64_t>(m_width) * static_cast<uint64_t>(m_bytesPerPixel);
    auto* grown = static_cast<uint8_t*>(MemoryManager::TryAlloc(stride * static_cast<uint64_t>(rows), __FILE__,
                                                                 __LINE__, true));
    // The old block and its row count are still intact here, so a failed growth loses no rows.
    if (grown == nullptr) return false;
    if (m_pixels != nullptr) std::memcpy(grown, m_pixels, stride * static_cast<uint64_t>(m_rows));
    MM_Free(m_pixels);
    m_pixels = grown;
    m_rows = rows;
    return true;
}

uint8_t* ImageRows::Row(int32_t y)
{
    if (y < 0 || y >= m_height) return nullptr;
    // Doubling keeps the copying low when rows are asked for in order: with a height of 100 the
    // block holds 1, 2, 4 and so on to 64 rows, then 100. A growth moves the block, so pointers
    // from earlier calls go stale.
    if (y >= m_rows && !Reach(std::min<int64_t>(std::max<int64_t>(y + 1, m_rows * 2), m_height))) return nullptr;
    return m_pixels + static_cast<size_t>(y) * static_cast<size_t>(m_width) * static_cast<size_t>(m_bytesPerPixel);
}

bool ImageRows::Finish() { return Image_SizeAllowed(m_width, m_height) && Reach(m_height); }

// The caller owns the block from here on; the destructor no longer frees it.
uint8_t* ImageRows::Take()
{
    uint8_t* pixels = m_pixels;
    m_pixels = nullptr;
    m_rows = 0;
    return pixels;
}

// Zero and negative scales become 1, which leaves images at full size.
void Image_SetGlobalTextureScale(int32_t scale) { s_globalTextureScale.store(std::max(scale, 1)); }

int32_t Image_GetGlobalTextureScale() { return s_globalTextureScale.load(); }

// Averages a 2x2 block of source pixels for each output pixel. Going from width 5 to 2 the step is
// 2.5, so the blocks start at columns 0 and 2.
void Image_Downscale(int32_t newWidth, int32_t newHeight, uint8_t* destination, int32_t width, int32_t height,
                     const uint8_t* source)
{
    if (newWidth <= 0 || newHeight <= 0 || width <= 0 || height <= 0) return;
    // 16.16 steps, in 64 bits: a side may be wider than 16 bits.
    const uint64_t xStep = (static_cast<uint64_t>(width) << 16) / static_cast<uint64_t>(newWidth);
    const uint64_t yStep = (static_cast<uint64_t>(height) << 16) / static_cast<uint64_t>(newHeight);
    const auto stride = static_cast<size_t>(width) * 4;
    for (int32_t j = 0; j < newHeight; ++j) {
        const auto row = static_cast<int32_t>((static_cast<uint64_t>(j) * yStep) >> 16);
        // On the last row the block has nothing below it, so that row counts twice.
        const int32_t nextRow = std::min(row + 1, height - 1);
        const uint8_t* top = source + static_cast<size_t>(row) * stride;
        const uint8_t* bottom = source + static_cast<size_t>(nextRow) * stride;
        uint8_t* out = destination + static_cast<size_t>(j) * newWidth * 4;
        for (int32_t i = 0; i < newWidth; ++i) {
            const auto column = static_cast<int32_t>((static_cast<uint64_t>(i) * xStep) >> 16);
            const size_t left = static_cast<size_t>(column) * 4;
            const size_t right = static_cast<size_t>(std::min(column + 1, width - 1)) * 4;
            for (size_t c = 0; c < 4; ++c) {
                const uint32_t sum = top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                // The sum is at most 4 x 255 = 1020, so the quotient fits a byte; it rounds down.
                out[static_cast<size_t>(i) * 4 + c] = static_cast<uint8_t>(sum >> 2);
            }
        }
    }
}

void Image_ApplyGlobalScale(uint8_t* pixels, int32_t* width, int32_t* height)
{
    // Read once, so a change made meanwhile cannot affect this image.
    int32_t scale = Image_GetGlobalTextureScale();
    // A scale of 4 takes 100x60 to 50x30, then 25x15; a scale of 3 halves only once. A side of 1
    // ends the halving early.
    while (scale >= 2 && *width >= 2 && *height >= 2) {
        const int32_t newWidth = *width / 2;
        const int32_t newHeight = *height / 2;
        // Shrinking in place works because no output pixel lies beyond the source pixels it is
        // made from, so later reads find their data unwritten.
        Image_Downscale(newWidth, newHeight, pixels, *width, *height, pixels);
        *width = newWidth;
        *height = newHeight;
        scale /= 2;
    }
}
