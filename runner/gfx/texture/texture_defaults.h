// The two textures the device layer keeps (texture_defaults.cpp): the white
// texture bound in place of none, and the frame render target, the
// screen-sized colour and depth target every frame is drawn into before it
// is copied onto the back buffer.
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"

void NullTexture_Create();
void NullTexture_Release();
// Made again at the given size (at least 1 x 1); the old one is freed first.
void FrameTarget_Create(int32_t width, int32_t height);
void FrameTarget_Release();
// Its device texture, put on the device first; none without a device or a target.
TextureHandle FrameTarget_Texture();
