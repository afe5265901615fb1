// Stands in for the texture pages' answers until texture-page entry handles
// exist: a page is loaded when it holds a device texture, and no value is an
// entry handle yet.
#include "runner/draw/primitive_texture.h"
#include "runner/gfx/texture_pages_pending.h"

bool PrimitiveTexture_PageLoaded(int32_t textureId) { return GR_Texture_GetDeviceTexture(textureId) != nullptr; }

const TexturePageEntry* PrimitiveTexture_EntryFromHandle(int64_t /*handle*/) { return nullptr; }
