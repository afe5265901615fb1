// Image decoding by kind (the data's first four bytes as a little-endian
// word). GetSize reads the header only; Decode gives RGBA8 pixels, rows from
// the top, freed with ImageData_Free of the same kind.
#pragma once

#include <cstdint>

bool ImageData_GetSize(uint32_t kind, const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);
uint8_t* ImageData_Decode(uint32_t kind, const uint8_t* data, uint32_t size, bool applyScale, int32_t* width,
                          int32_t* height);
void ImageData_Free(uint32_t kind, uint8_t* pixels);
