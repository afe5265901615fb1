// What every image decoder fuzzer shares: quiet consoles, a walk over the
// decoded pixels so a block smaller than its sizes shows as a bad access,
// and the road the runner's textures take with the same bytes: a texture
// made from the encoded image (its size read from the header), put on the
// null device as a page is at its first use, with the mip levels made from
// the decoded pixels, which reads every pixel the sizes promise. A few bytes
// may declare a canvas of hundreds of millions of pixels, which decodes as
// it must; the downscale and the mip levels, whose time grows with the size,
// are made for images of up to kMostPixels.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runner/core/console.h"
#include "runner/gfx/texture/texture.h"
#include "runner/image/image_decode.h"
#include "tools/fuzz/fuzz_graphics.h"

constexpr int64_t kMostPixels = int64_t{1} << 22;

inline void ImageFuzz_Quiet()
{
    fuzz_support::Graphics_StartOnce();
    static DummyConsole quiet;
    g_DebugConsole = &quiet;
    g_OutputConsole = &quiet;
    Image_SetGlobalTextureScale(2);
}

inline void ImageFuzz_Texture(const uint8_t* bytes, size_t size)
{
    if (size == 0) return;
    // The texture owns data made with new[] and frees it with itself.
    auto* data = new uint8_t[size];
    std::memcpy(data, bytes, size);
    TextureInfo info;
    Texture* texture = Graphics::CreateTextureFromData(data, static_cast<uint32_t>(size), &info, 6, true);
    if (texture == nullptr) {
        delete[] data;
        return;
    }
    const bool small = uint64_t{texture->width} * texture->height <= uint64_t{kMostPixels};
    Graphics::EnsureTextureOnDevice(texture, false, small ? 1 : 0, nullptr, 0, 0);
    Graphics::FreeTexture(texture);
}

inline void ImageFuzz_Check(uint8_t* pixels, int32_t width, int32_t height)
{
    if (pixels == nullptr) {
        if (width != -1 || height != -1) std::abort();
        return;
    }
    if (!Image_SizeAllowed(width, height)) std::abort();
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < bytes; i += 61) sum = static_cast<uint8_t>(sum + pixels[i]);
    sum = static_cast<uint8_t>(sum + pixels[bytes - 1]);
    if (int64_t{width} * height <= kMostPixels)
        Image_Downscale(width / 2 > 0 ? width / 2 : 1, height / 2 > 0 ? height / 2 : 1, pixels, width, height, pixels);
}
