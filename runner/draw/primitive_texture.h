// What the primitive list asks of the texture pages about the texture value
// game code gives to draw_primitive_begin_texture.
#pragma once

#include <cstdint>

struct TexturePageEntry;

// True when the id names a texture page that is (or has just been made) resident.
bool PrimitiveTexture_PageLoaded(int32_t textureId);
// The texture-page entry behind a handle that sprite_get_texture or
// font_get_texture gave out; null for any value that is not such a handle.
const TexturePageEntry* PrimitiveTexture_EntryFromHandle(int64_t handle);
