/*
 * Turns YUY2 frames into RGBA8 pixels: the row loop takes one four-byte group at a time and runs
 * the pixel formula twice, with each pixel's own luma and the chroma pair both share.
 */
#include "runner/video/video_yuy2.h"

#include <algorithm>

namespace {

uint8_t Clamp(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

VideoRgb Video_Yuy2Pixel(int32_t y, int32_t u, int32_t v)
{
    // With u and v at 128, y 16 gives 128 >> 8 = 0 and y 235 gives 65390 >> 8 = 255.
    const int32_t c = y - 16;
    const int32_t d = u - 128;
    const int32_t e = v - 128;
    return {Clamp((298 * c + 409 * e + 128) >> 8), Clamp((298 * c - 100 * d - 208 * e + 128) >> 8),
            Clamp((298 * c + 516 * d + 128) >> 8)};
}

void Video_Yuy2ToRgba(const uint8_t* source, int64_t size, int32_t stride, int32_t width, int32_t height,
                      uint8_t* pixels)
{
    if (source == nullptr || pixels == nullptr || width < 2 || height < 1) return;
    // An odd width leaves the last column unwritten: width 5 gives 2 pairs, so 16 of each row's 20
    // bytes.
    const int32_t pairs = width / 2;
    for (int32_t row = 0; row < height; ++row) {
        const int64_t rowStart = static_cast<int64_t>(row) * stride;
        uint8_t* out = pixels + static_cast<int64_t>(row) * width * 4;
        for (int32_t pair = 0; pair < pairs; ++pair) {
            const int64_t at = rowStart + static_cast<int64_t>(pair) * 4;
            if (size - at < 4) return;
            const uint8_t* group = source + at;
            for (int32_t half = 0; half < 2; ++half) {
                const VideoRgb rgb = Video_Yuy2Pixel(group[half * 2], group[1], group[3]);
                out[0] = rgb.r;
                out[1] = rgb.g;
                out[2] = rgb.b;
                out[3] = 255;
                out += 4;
            }
        }
    }
}
