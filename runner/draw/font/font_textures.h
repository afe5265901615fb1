// Font images are texture pages: the glyph atlas of the built-in font and
// the glyph cache of a run-time font. A page made blank keeps a CPU copy of
// its pixels (RGBA8, rows from the top) that the glyph cache renders into.
#pragma once

#include <cstdint>

struct Texture;

// White, alpha 0; -1 when no page can be made.
int32_t FontTexture_CreateBlank(int32_t width, int32_t height);
// A page from encoded image bytes (a PNG), decoded when it first reaches the
// device; -1 when the bytes are of no known kind.
int32_t FontTexture_CreateFromImage(const uint8_t* data, int32_t size);
// The page's device texture; null for a page that does not exist.
Texture* FontTexture_Get(int32_t page);
// Sends a rectangle of the CPU copy to the device.
void FontTexture_Upload(int32_t page, int32_t x, int32_t y, int32_t width, int32_t height);
void FontTexture_Release(int32_t page);
// The page's size; false for a page that does not exist.
bool FontTexture_GetSize(int32_t page, int32_t* width, int32_t* height);
