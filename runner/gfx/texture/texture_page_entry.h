// Where an image lies on a texture page: eleven signed 16-bit fields, read in
// place from the game-data file (22 bytes, 2-byte aligned) or made by the
// sprite and font code.
#pragma once

#include <cstdint>

struct TexturePageEntry {
    int16_t x;  // the rectangle on the page
    int16_t y;
    int16_t w;
    int16_t h;
    int16_t xOffset;  // where the rectangle lies inside the untrimmed image
    int16_t yOffset;
    int16_t cropWidth;  // the trimmed image's size when drawn
    int16_t cropHeight;
    int16_t originalWidth;  // the untrimmed image
    int16_t originalHeight;
    int16_t texture;  // the page; -1 for none
};
static_assert(sizeof(TexturePageEntry) == 22, "the file's record is 22 bytes");
