// Pixel blocks to and from the device: the frame grab behind screen_save,
// a block written into a texture, and part of a surface as a CPU bitmap.
#pragma once

#include <cstdint>

class IBitmap;

namespace Graphics {

// The frame target's rectangle (zero where it leaves the frame) as a new
// block (delete[]) of width x height pixels in the frame's format, which
// goes to `format`; null without a device or frame, or when nothing of the
// rectangle lies on the frame.
uint8_t* GrabScreen(int32_t x, int32_t y, const int32_t* width, const int32_t* height, uint32_t* format);

// Writes a width x height block (the texture's format, rows packed) into the
// page's device texture at (x, y); the part outside the texture is dropped.
void WritePixels(const uint8_t* pixels, int32_t textureId, int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace Graphics

// Part of an RGBA8 surface as a new 32-bit bitmap (zero where it leaves the
// surface); null, with a console line for a surface of another format.
IBitmap* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
