/*
 * Works out how many mip levels an image has and makes each smaller level by averaging the one
 * above it. A caller can feed each output back in as the next input until the image is 1 by 1.
 * Texels are four bytes, in rows without padding, and the caller provides the output buffer.
 */
#include "runner/gfx/texture/texture_mips.h"

#include <cstddef>

int32_t TextureMips_LevelCount(int32_t width, int32_t height, uint32_t mipLimit)
{
    int32_t side = width > height ? width : height;
    int32_t levels = 1;
    // A 300 by 200 image goes 300, 150, 75, 37, 18, 9, 4, 2, 1: nine levels.
    while (side > 1) {
        side /= 2;
        ++levels;
    }
    // The limit leaves out the full-size level, so 2 allows three levels; 0 means no limit.
    if (mipLimit > 0 && static_cast<uint32_t>(levels) > mipLimit + 1) levels = static_cast<int32_t>(mipLimit + 1);
    return levels;
}

void TextureMips_Halve(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* out, int32_t* outWidth,
                       int32_t* outHeight)
{
    // Odd sizes round down, so 5 texels become 2 and the last is not read.
    const int32_t halfWidth = width > 1 ? width / 2 : 1;
    const int32_t halfHeight = height > 1 ? height / 2 : 1;
    *outWidth = halfWidth;
    *outHeight = halfHeight;
    const auto stride = static_cast<size_t>(width) * 4;
    if (width == 1 || height == 1) {
        // A line of texels: each output texel is the mean of two neighbours
        // along it.
        const size_t step = width == 1 ? stride : 4;
        const int32_t count = width == 1 ? halfHeight : halfWidth;
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* a = pixels + static_cast<size_t>(2 * i) * step;
            const uint8_t* b = a + step;
            // A single texel has no neighbour, so it is averaged with itself.
            if (width == 1 && height == 1) b = a;
            for (int32_t c = 0; c < 4; ++c)
                out[static_cast<size_t>(i) * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>((a[c] + b[c]) >> 1);
        }
        return;
    }
    for (int32_t y = 0; y < halfHeight; ++y) {
        const uint8_t* top = pixels + static_cast<size_t>(2 * y) * stride;
        const uint8_t* bottom = top + stride;
        uint8_t* row = out + static_cast<size_t>(y) * static_cast<size_t>(halfWidth) * 4;
        for (int32_t x = 0; x < halfWidth; ++x) {
            const size_t left = static_cast<size_t>(2 * x) * 4;
            for (size_t c = 0; c < 4; ++c)
                row[static_cast<size_t>(x) * 4 + c] = static_cast<uint8_t>(
                    (top[left + c] + top[left + 4 + c] + bottom[left + c] + bottom[left + 4 + c]) >> 2);
        }
    }
}
