// The one page lookup the drawing code needs before the texture pages are
// built (stood in for by texture_pages_pending.cpp).
#pragma once

#include <cstdint>

struct Texture;

// The page's own device texture; null for an id that holds none.
Texture* GR_Texture_GetDeviceTexture(int32_t textureId);
