// The runner's resource pack: images carried inside the program itself, the
// particle shapes (entries 0 to 14 and 16) and the debug font's image
// (entry 15, 256 x 128: white glyphs whose alpha is their coverage, laid out
// as the glyph table in runner/gfx/debug2d/debug_font.cpp places them).
//
// Layout, little-endian: the entry count (u32), then per entry its size and
// its offset from the pack's start (two u32s), then the entries' data, each
// starting at a multiple of 128 (the first at 256). An entry is a "RAW "
// image (magic, width, height, a zero word, then 4-byte pixels in rows) or
// PNG data.
#pragma once

#include <cstdint>

struct Texture;

// Takes the pack the build made; once, at the runner's first start.
void RunnerResources_Init();
// Takes another pack, for tests.
void RunnerResources_InitWith(const uint8_t* pack);
int32_t RunnerResources_Count();
// Entry i's bytes and size; null and 0 for an index outside the pack.
const uint8_t* RunnerResources_Entry(int32_t i, uint32_t* size);
// A texture of entry i; for an index outside the pack the texture layer is
// handed no data.
Texture* RunnerResources_LoadImage(int32_t i);
// Whether the data lies within the pack, from its start to the end of its
// furthest entry: such data is never freed.
bool RunnerResources_Contains(const void* data);
