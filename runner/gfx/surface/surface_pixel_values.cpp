/*
 * Turns the raw bytes of one pixel into a script value, with the decoding picked by the surface
 * format number. Surface_PixelToValue stores real 0 first and overwrites it in the matching case.
 * Integer formats end up as a single real built low byte first, and float formats go through the
 * half or float reader into an array of four reals. No length is passed in, so the pointer must
 * cover a whole pixel of the given format.
 */
#include "runner/gfx/surface/surface_pixel_values.h"

#include <cstring>

#include "runner/core/value/value.h"
#include "runner/gfx/graphics_results.h"

namespace {

float SurfacePixel_Float(const uint8_t* bytes)
{
    float value = 0.0f;
    // Copying the bytes avoids reading a float through a pointer that may not be aligned for one.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

float SurfacePixel_Half(const uint8_t* bytes)
{
    return Graphics_HalfToFloat(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

}  // namespace

float Graphics_HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits = 0;
    if (exponent == 0x1F) {
        // The mantissa is carried over, so a NaN stays a NaN, while a zero mantissa gives
        // infinity.
        bits = sign | 0x7F800000u | mantissa << 13;
    } else if (exponent != 0) {
        // The exponent bias goes from 15 to 127, hence the 112. Half 0x3C00 has exponent 15, which
        // becomes 127, giving 0x3F800000 or 1.0.
        bits = sign | (exponent + 112) << 23 | mantissa << 13;
    } else if (mantissa != 0) {
        // A subnormal half is a normal float: shift the mantissa up to its leading one.
        exponent = 113;
        // For half 0x0001 the mantissa shifts ten times and the exponent falls from 113 to 103,
        // which is 2 to the power -24.
        while ((mantissa & 0x400u) == 0) {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | exponent << 23 | (mantissa & 0x3FFu) << 13;
    } else {
        // Keeping the sign lets negative zero survive.
        bits = sign;
    }
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int32_t Surface_PixelToValue(RValue* result, const uint8_t* pixel, int32_t surfaceFormat)
{
    RValue_AssignReal(result, 0.0);
    if (pixel == nullptr) return 0;
    switch (surfaceFormat) {
    case 6: {
        // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more can't
        // make the value negative.
        const uint32_t word = static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8 |
                              static_cast<uint32_t>(pixel[2]) << 16 | static_cast<uint32_t>(pixel[3]) << 24;
        RValue_AssignReal(result, static_cast<double>(word));
        return 1;
    }
    case 9: {
        const double values[4] = {SurfacePixel_Half(pixel), 0.0, 0.0, 0.0};
        Graphics_ReturnReals(result, values, 4);
        return 1;
    }
    case 10: {
        const double values[4] = {SurfacePixel_Float(pixel), 0.0, 0.0, 0.0};
        Graphics_ReturnReals(result, values, 4);
        return 1;
    }
    case 11: {
        const uint32_t word = static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8;
        uint32_t packed = 0;
        // Blue, green, red, alpha lie in nibbles 0..3; the value puts red lowest.
        const int32_t shifts[4] = {16, 8, 0, 24};
        for (int32_t nibble = 0; nibble < 4; ++nibble) {
            const auto n = static_cast<float>((word >> (4 * nibble)) & 0xFu);
            // Word 0xF00F has 15 in nibbles 0 and 3, each scaling to 255, so the packed result is
            // 0xFFFF0000. The cast drops any fraction.
            const auto channel = static_cast<uint32_t>(n / 15.0f * 255.0f);
            packed |= (channel > 255u ? 255u : channel) << shifts[nibble];
        }
        RValue_AssignReal(result, static_cast<double>(packed));
        return 1;
    }
    case 12: RValue_AssignReal(result, pixel[0]); return 1;
    case 13: RValue_AssignReal(result, static_cast<double>(pixel[0] | pixel[1] << 8)); return 1;
    case 14: {
        double values[4];
        for (int32_t i = 0; i < 4; ++i) values[i] = SurfacePixel_Half(pixel + 2 * i);
        Graphics_ReturnReals(result, values, 4);
        return 1;
    }
    case 15: {
        double values[4];
        for (int32_t i = 0; i < 4; ++i) values[i] = SurfacePixel_Float(pixel + 4 * i);
        Graphics_ReturnReals(result, values, 4);
        return 1;
    }
    default: return -1;
    }
}
