// Shared by the device-texture files of this folder only.
#pragma once

#include <cstdint>

#include "runner/gfx/texture/texture.h"

// Little-endian first words of the kinds of encoded data.
constexpr uint32_t kImageKindRaw = 0x20574152u;  // "RAW "
constexpr uint32_t kImageKindPng = 0x474E5089u;
constexpr uint32_t kImageKindFioq = 0x716F6966u;  // "fioq"
constexpr uint32_t kImageKind2zoq = 0x716F7A32u;  // "2zoq"
constexpr uint32_t kImageKindGif = 0x38464947u;   // "GIF8"
constexpr uint32_t kImageKindJpeg = 0x00FFD8FFu;  // low 24 bits only
constexpr uint32_t kImageKindAstc = 0x5CA1AB13u;  // compressed blocks, not decoded here
constexpr uint32_t kRawHeaderSize = 16;
constexpr uint32_t kAstcHeaderSize = 16;
constexpr uint32_t kSurfaceFormatAstcFirst = 100;  // the 4 x 4 blocks'

// An ASTC file's header: its image size, and the surface format of its block
// size; false for a header cut short, a size of 0 or a block size (3-D
// ones included) that has no format.
bool AstcData_Read(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, uint32_t* format);

// The kind of encoded data by its first bytes; 0 for none known.
uint32_t ImageData_Kind(const void* data, uint32_t size);


// Links a new texture at the head of the list of all textures.
void Textures_Link(Texture* texture);
void Textures_Unlink(Texture* texture);

// The render-target stack, seen by freeing and flushing.
bool RenderTargets_HoldsColour(const Texture* texture);
void RenderTargets_Forget(const Texture* texture);
// Forced unbinding (the white texture in its place) from every stage the
// texture is applied to; the render-state manager's record is cleared too
// when asked.
void TextureStages_Unbind(const Texture* texture, bool forgetInStateManager);
// Every stage forgets what is applied to it (the device went away).
void TextureStages_Clear();
