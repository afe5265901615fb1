// Animated GIFs recorded frame by frame from RGBA8 images (gif_add_surface
// reads them from surfaces): a table of open GIFs (an id is a slot), each
// encoding into memory until it is saved to a file or handed over as a buffer. Frames use a fixed 3-3-2 palette or colours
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
// Frames smaller than 503 pixels give the quantiser too few samples.
bool GifWriter_TooSmallToQuantise(int32_t id);
// Adds an RGBA8 image of imageWidth x imageHeight as a frame shown for
// `delay` hundredths of a second, the image's pixel (x + xOffset,
// y + yOffset) at frame pixel (x, y); pixels outside it take the
// background. 0 when added (or dropped when memory runs out), -1 for a GIF
// that is not open.
int32_t GifWriter_AddFrame(int32_t id, const uint32_t* image, int32_t imageWidth, int32_t imageHeight, int32_t delay,
                           int32_t xOffset, int32_t yOffset, bool quantise);
// Encodes the GIF and closes its slot; false for an id that is not open.
bool GifWriter_Finish(int32_t id, std::vector<uint8_t>* bytes);
// Closes every open GIF without writing it.
void GifWriter_FreeAll();

// Hands finished GIF bytes to game code as a grow buffer, its position after
// the last byte; its index, or -1 when no buffer could be had.
int32_t GifWriter_AdoptAsBuffer(std::vector<uint8_t>&& bytes);
