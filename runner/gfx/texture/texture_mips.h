// The mip chain of an RGBA8 image, made on the CPU.
#pragma once

#include <cstdint>

// 1 + floor(log2(larger side)), at most limit + 1 when the limit is above 0.
int32_t TextureMips_LevelCount(int32_t width, int32_t height, uint32_t mipLimit);

// The next level of a width x height RGBA8 image: half each side (at least
// 1), each channel the integer mean of a 2 x 2 box, or of two texels when
// the image is one texel wide or high. `out` holds the half-size image.
void TextureMips_Halve(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* out, int32_t* outWidth,
                       int32_t* outHeight);
