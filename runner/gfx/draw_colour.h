// Colours as the whole of drawing uses them. A script colour holds red in
// bits 0-7, green in 8-15 and blue in 16-23; a packed (vertex) colour adds the
// alpha byte in bits 24-31, so its bytes lie in memory as red, green, blue,
// alpha. Every routine here is a pure function.
#pragma once

#include <cstdint>

// Hue, saturation and value, each on a 0..255 scale (hue 255 is a full turn).
struct ColourHSV {
    float hue;
    float saturation;
    float value;
};

// Three bytes in memory order blue, green, red.
struct ColourBGR {
    uint8_t bytes[3];
};

// Clamped to 0..1, scaled by 255 in single precision and truncated: 0.5 gives 127.
uint32_t Colour_AlphaToByte(float alpha);
inline float Colour_ByteToAlpha(uint32_t byte) { return static_cast<float>(byte) / 255.0f; }
inline uint32_t Colour_MakeARGB(uint32_t colour, uint32_t alphaByte) { return alphaByte << 24 | (colour & 0xFFFFFFu); }

uint32_t GR_MakeColour(uint8_t red, uint8_t green, uint8_t blue);
// Components above 255 spill into the next one: nothing is masked.
uint32_t GR_MakeColourRGB(uint32_t red, uint32_t green, uint32_t blue);
inline uint32_t GR_ColourGetRed(uint32_t colour) { return colour & 0xFFu; }
inline uint32_t GR_ColourGetGreen(uint32_t colour) { return (colour >> 8) & 0xFFu; }
inline uint32_t GR_ColourGetBlue(uint32_t colour) { return (colour >> 16) & 0xFFu; }

ColourHSV* Colour_RGBToHSV(ColourHSV* out, uint32_t colour);
// Stores the three values, each clamped to 0..255.
ColourHSV* ColourHSV_Make(ColourHSV* out, float hue, float saturation, float value);
uint32_t Colour_HSVToRGB(const ColourHSV& hsv);
// c1 * (1 - amount) + c2 * amount per channel, rounded half to even; the
// amount is not clamped, so amounts outside 0..1 extrapolate and wrap.
uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount);
// Each channel c1 * c2 / 255, truncated.
uint32_t Colour_Multiply(uint32_t colour1, uint32_t colour2);

void ColourBGR_Set(ColourBGR* out, uint8_t red, uint8_t green, uint8_t blue);
uint32_t ColourBGR_Pack(const ColourBGR& colour);
