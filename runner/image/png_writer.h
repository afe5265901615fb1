// Writing an 8-bit RGBA image as a PNG file. The file appears whole or not
// at all: it is written under a temporary name beside the target and
// renamed over it only once complete, so a failed write never leaves a
// truncated image (nor clobbers an older one).
#pragma once

#include <cstdint>

// `rgbaRows` holds `height` rows of `width` RGBA pixels, top row first,
// `pitch` bytes apart. False when the file cannot be written: libpng's stage
// that failed prints its own line on the error console ("[write_png_file]
// Error during writing header" for a size it refuses, ...); a file that
// cannot be opened, closed or put in place fails without a word.
bool Image_WritePng(const char* path, int32_t width, int32_t height, const uint8_t* rgbaRows, int32_t pitch);
