// Texture pages of the game-data file decoded on a job worker while the
// start-up goes on, so the first frame that draws with one uploads the
// pixels instead of decoding them then. The first pages of the file are
// decoded ahead, at most eight and, past the first two, no more than 16 MiB
// of decoded pixels held at once; a result nothing took by the end of the
// first frame is dropped then (one still being decoded, at a later frame's
// end).
#pragma once

#include <cstdint>

// Queues the decoding of a PNG page's encoded data (unscaled), which must
// stay unchanged until taken or dropped. Does nothing without job workers,
// for data of another kind or whose header gives no size, or once every slot
// or the budget is used.
void TextureDecodeAhead_Start(const uint8_t* data, uint32_t size);
// The decoded pixels of the data, waiting for a decode under way; the caller
// owns them (freed as a decoded PNG is). False when the data was not decoded
// ahead, or its decode failed or had not begun (the caller decodes it now).
bool TextureDecodeAhead_Take(const uint8_t* data, uint32_t size, uint8_t** pixels, int32_t* width, int32_t* height);
// Waits for decodes under way and frees every result nobody took.
void TextureDecodeAhead_DropAll();
// The same without waiting: a decode under way is left for a later call.
void TextureDecodeAhead_DropUntaken();
