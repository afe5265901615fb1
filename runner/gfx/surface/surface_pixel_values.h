// One pixel of a surface, in the surface's format, as a script value: a
// colour word as a real, or an array of four reals for float formats.
#pragma once

#include <cstdint>

struct RValue;

// result := the pixel in the surface format (real 0 first); 1 when the
// format is known, -1 (result still real 0) when not, 0 for no pixel.
int32_t Surface_PixelToValue(RValue* result, const uint8_t* pixel, int32_t surfaceFormat);
// IEEE binary16 to binary32, subnormals, infinities and NaN included.
float Graphics_HalfToFloat(uint16_t half);
