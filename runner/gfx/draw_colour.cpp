/*
 * Converts colours between packed words, hue-saturation-value floats and byte triples, and blends
 * or multiplies two packed colours. The HSV routines work on fractions from 0 to 1 inside and use
 * the 0 to 255 scale at their edges, with ColourChannelByte rounding the result back to bytes.
 * Merging and multiplying step through the shifts 0, 8 and 16, so the inputs' top byte is ignored
 * and comes back as zero; a caller that needs alpha adds it with Colour_MakeARGB. There is no
 * shared state and no required order of calls.
 */
#include "runner/gfx/draw_colour.h"

#include <cmath>

#include "runner/core/value/conversions.h"

namespace {

// A NaN fails both comparisons and passes through unchanged.
float ColourClamp255(float value) { return value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value); }

// Rounds to nearest, unlike Colour_AlphaToByte, which truncates: 0.5 gives 128 here and 127 there.
// The negated test sends NaN and negatives to 0 before the unsigned cast, which has no defined
// result for them.
uint32_t ColourChannelByte(float channel)
{
    const float scaled = std::trunc(channel * 255.0f + 0.5f);
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

}  // namespace

uint32_t Colour_AlphaToByte(float alpha)
{
    if (!(alpha > 0.0f)) return 0;  // NaN counts as transparent
    if (alpha > 1.0f) alpha = 1.0f;
    return static_cast<uint32_t>(alpha * 255.0f);
}

uint32_t GR_MakeColour(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

// A red of 256 gives 0x000100, the same word as a green of 1.
uint32_t GR_MakeColourRGB(uint32_t red, uint32_t green, uint32_t blue) { return (((blue << 8) + green) << 8) + red; }

ColourHSV* Colour_RGBToHSV(ColourHSV* out, uint32_t colour)
{
    const float r = static_cast<float>(GR_ColourGetRed(colour)) / 255.0f;
    const float g = static_cast<float>(GR_ColourGetGreen(colour)) / 255.0f;
    const float b = static_cast<float>(GR_ColourGetBlue(colour)) / 255.0f;
    const float max = std::fmax(r, std::fmax(g, b));
    const float min = std::fmin(r, std::fmin(g, b));
    const float delta = max - min;
    float hue = 0.0f;
    float saturation = 0.0f;
    // Black would divide by zero here, and a grey would do so in the hue step below, where delta
    // is 0. Both keep hue 0, and their saturation is 0 too.
    if (max != 0.0f) {
        saturation = delta / max;
        if (saturation != 0.0f) {
            if (r == max)
                hue = (g - b) * 60.0f / delta;
            else if (g == max)
                hue = (b - r) * 60.0f / delta + 120.0f;
            else
                hue = (r - g) * 60.0f / delta + 240.0f;
            // Reds that lean towards blue come out negative: magenta gives -60, which becomes 300
            // degrees and is stored as 212.5.
            if (hue < 0.0f) hue += 360.0f;
        }
    }
    out->hue = ColourClamp255(hue * 255.0f / 360.0f);
    out->saturation = ColourClamp255(saturation * 255.0f);
    out->value = ColourClamp255(max * 255.0f);
    return out;
}

ColourHSV* ColourHSV_Make(ColourHSV* out, float hue, float saturation, float value)
{
    out->hue = ColourClamp255(hue);
    out->saturation = ColourClamp255(saturation);
    out->value = ColourClamp255(value);
    return out;
}

uint32_t Colour_HSVToRGB(const ColourHSV& hsv)
{
    float degrees = hsv.hue * 360.0f / 255.0f;
    // A full turn is the same red as 0. Left at 360 it would reach the default case with f at 0,
    // and full saturation would give magenta.
    if (degrees == 360.0f) degrees = 0.0f;
    const float value = hsv.value / 255.0f;
    const float saturation = hsv.saturation / 255.0f;
    float red = value;
    float green = value;
    float blue = value;
    if (saturation != 0.0f) {
        degrees /= 60.0f;
        // The whole part picks one of six 60-degree sectors and f is the position inside it. Hue
        // 85 is 120 degrees, so sector 2 with f 0; at full saturation and value, p and t are 0 and
        // the result is pure green.
        const auto sector = Real_TruncateToInt32(degrees);
        const float f = degrees - static_cast<float>(sector);
        const float p = (1.0f - saturation) * value;
        const float q = (1.0f - f * saturation) * value;
        const float t = (1.0f - (1.0f - f) * saturation) * value;
        switch (sector) {
        case 0: red = value, green = t, blue = p; break;
        case 1: red = q, green = value, blue = p; break;
        case 2: red = p, green = value, blue = t; break;
        case 3: red = p, green = q, blue = value; break;
        case 4: red = t, green = p, blue = value; break;
        default: red = value, green = p, blue = q; break;
        }
    }
    return ColourChannelByte(red) | ColourChannelByte(green) << 8 | ColourChannelByte(blue) << 16;
}

uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount)
{
    uint32_t result = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const auto c1 = static_cast<float>((colour1 >> shift) & 0xFFu);
        const auto c2 = static_cast<float>((colour2 >> shift) & 0xFFu);
        const float mixed = c1 * (1.0f - amount) + c2 * amount;
        // Far outside the channel range the conversion has no defined
        // integer; such amounts give a wrapped but harmless channel.
        const double rounded = std::nearbyint(static_cast<double>(mixed));
        // An infinite or NaN mix gives channel 0.
        const int64_t whole = std::isfinite(rounded) && std::fabs(rounded) < 9.0e18 ? static_cast<int64_t>(rounded) : 0;
        // The mask keeps a channel from spilling into its neighbour. Mixing 0 and 255 by 0.5 gives
        // 127.5, rounded to 128; by 2 it gives 510, which wraps to 254.
        result |= (static_cast<uint32_t>(whole) & 0xFFu) << shift;
    }
    return result;
}

// A channel of 255 leaves the other colour's channel as it is, and 128 by 128 gives 16384 / 255,
// so 64.
uint32_t Colour_Multiply(uint32_t colour1, uint32_t colour2)
{
    uint32_t result = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8)
        result |= (((colour1 >> shift) & 0xFFu) * ((colour2 >> shift) & 0xFFu) / 255u) << shift;
    return result;
}

void ColourBGR_Set(ColourBGR* out, uint8_t red, uint8_t green, uint8_t blue)
{
    out->bytes[0] = blue;
    out->bytes[1] = green;
    out->bytes[2] = red;
}

// Puts red back in the low byte, the layout of GR_MakeColour: red 1, green 2, blue 3 are stored as
// 3, 2, 1 and packed as 0x030201.
uint32_t ColourBGR_Pack(const ColourBGR& colour)
{
    return static_cast<uint32_t>(colour.bytes[0]) << 16 | static_cast<uint32_t>(colour.bytes[1]) << 8 | colour.bytes[2];
}
