// What every image decoder fuzzer shares: quiet consoles, and a walk over
// the decoded pixels so a block smaller than its sizes shows as a bad access.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "runner/core/console.h"
#include "runner/image/image_decode.h"

inline void ImageFuzz_Quiet()
{
    static DummyConsole quiet;
    g_DebugConsole = &quiet;
    g_OutputConsole = &quiet;
    Image_SetGlobalTextureScale(2);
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
    Image_Downscale(width / 2 > 0 ? width / 2 : 1, height / 2 > 0 ? height / 2 : 1, pixels, width, height, pixels);
}
