// The player's own YUY2 to RGB conversion: integer arithmetic on each
// Y0 U Y1 V group of four bytes, two pixels a group.
#pragma once

#include <cstdint>

struct VideoRgb {
    uint8_t r, g, b;
};

// With C = y - 16, D = u - 128, E = v - 128:
//   R = (298 C + 409 E + 128) >> 8
//   G = (298 C - 100 D - 208 E + 128) >> 8
//   B = (298 C + 516 D + 128) >> 8
// each clamped to 0..255.
VideoRgb Video_Yuy2Pixel(int32_t y, int32_t u, int32_t v);

// Converts height rows of width / 2 pixel pairs (the source advancing by
// stride bytes a row) into width x height pixels of 4 bytes: R, G, B and
// 255, the byte order of this system's RGBA8 surfaces. Stops early when
// fewer than 4 of the size source bytes remain; the pixels not reached keep
// what they held.
void Video_Yuy2ToRgba(const uint8_t* source, int64_t size, int32_t stride, int32_t width, int32_t height,
                      uint8_t* pixels);
