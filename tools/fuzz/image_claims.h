// What an image's header claims, for the targets that decode images. A GIF
// screen or a JPEG whose data stops at a marker may claim a canvas of
// billions of pixels in a few bytes, and such a canvas is as good as any: it
// is allocated whole (and a JPEG's made-up rows decoded), which a fuzzer's
// memory and time limits would report. Those inputs are left to the unit
// tests; a canvas of up to kMostDecodedPixels is decoded as ever.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runner/gfx/texture/image_decode_kinds.h"
#include "runner/gfx/texture/texture_internal.h"

constexpr int64_t kMostDecodedPixels = int64_t{1} << 27;

// A size a header reader gave (read: it could), beyond the limit.
inline bool ImageFuzz_IsVast(bool read, int32_t width, int32_t height)
{
    return read && int64_t{width} * height > kMostDecodedPixels;
}

// For data that goes where the runner tells images apart by their first
// bytes (a sprite's file): a GIF or JPEG of a vast canvas.
inline bool ImageFuzz_ClaimsVastCanvas(const uint8_t* bytes, size_t size)
{
    const auto length = static_cast<uint32_t>(size);
    const uint32_t kind = ImageData_Kind(bytes, length);
    if (kind != kImageKindGif && kind != kImageKindJpeg) return false;
    int32_t width = 0;
    int32_t height = 0;
    return ImageFuzz_IsVast(ImageData_GetSize(kind, bytes, length, &width, &height), width, height);
}
