// Animated GIFs recorded frame by frame from surfaces: a table of open GIFs
// (an id is a slot), each encoding into memory until it is saved to a file
// or handed over as a buffer. Frames use a fixed 3-3-2 palette or colours
// the quantiser learns from the frame. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct GifColorType;

// The fixed palette: 8 reds, 8 greens and 4 blues.
void Gif_FixedPalette(GifColorType out[256]);
uint8_t Gif_FixedPaletteIndex(uint32_t red, uint32_t green, uint32_t blue);

// A new GIF of the size, its background the fixed-palette entry of the colour
// 0xBBGGRR (entry 0 without one); its id, or -1 for an unusable size.
int32_t GifWriter_Open(int32_t width, int32_t height, const uint32_t* backgroundColour);
bool GifWriter_Exists(int32_t id);
// Adds the surface as a frame shown for `delay` hundredths of a second,
// the surface's pixel (x + xOffset, y + yOffset) at frame pixel (x, y).
// 0 when added (or dropped because the surface could not be read), -1 for
// a GIF or surface that does not exist or of another format.
int32_t GifWriter_AddSurface(int32_t id, int32_t surface, int32_t delay, int32_t xOffset, int32_t yOffset,
                             bool quantise);
// Encodes the GIF and closes its slot; false for an id that is not open.
bool GifWriter_Finish(int32_t id, std::vector<uint8_t>* bytes);
// Closes every open GIF without writing it.
void GifWriter_FreeAll();

// The built-ins gif_open, gif_add_surface, gif_save and gif_save_buffer.
void GifWriter_RegisterBuiltins();

// Hands finished GIF bytes to game code as a buffer; its index, or -1.
int32_t GifWriter_AdoptAsBuffer(std::vector<uint8_t>&& bytes);
