// Stands in for the image decoders until they are built: PNG pages decode
// through libpng's simplified reader (no global texture scale); other kinds
// do not decode.
#include <png.h>

#include <cstdlib>

#include "runner/gfx/texture_internal.h"
#include "runner/gfx/texture_services.h"

namespace {

// Turns PNG bytes held in memory into 32-bit RGBA pixels, or reports only their size, through
// libpng's simplified API. Both entry points begin with one shared helper that parses the header;
// when it succeeds the read stays open, and the caller must finish or free it. Decoded pixels come
// from malloc and are given back through ImageData_Free.
bool PngStandIn_Begin(png_image* image, uint32_t kind, const uint8_t* data, uint32_t size)
{
    *image = png_image{};
    image->version = PNG_IMAGE_VERSION;
    if (kind != kImageKindPng || data == nullptr) return false;
    if (png_image_begin_read_from_memory(image, data, size) == 0) return false;
    // Sides of 1 to 16384 pass, so the largest RGBA image takes 16384 x 16384 x 4 bytes, 1 GiB,
    // which fits 32 bits. Callers free the image only after success, so a refusal here has to free
    // it first.
    if (image->width == 0 || image->height == 0 || image->width > 16384 || image->height > 16384) {
        png_image_free(image);
        return false;
    }
    return true;
}

}  // namespace

bool ImageData_GetSize(uint32_t kind, const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    *width = -1;
    *height = -1;
    png_image image;
    if (!PngStandIn_Begin(&image, kind, data, size)) return false;
    *width = static_cast<int32_t>(image.width);
    *height = static_cast<int32_t>(image.height);
    // The read was begun but will not be finished, so libpng's state must be released by hand.
    png_image_free(&image);
    return true;
}

uint8_t* ImageData_Decode(uint32_t kind, const uint8_t* data, uint32_t size, bool /*applyScale*/, int32_t* width,
                          int32_t* height)
{
    *width = -1;
    *height = -1;
    png_image image;
    if (!PngStandIn_Begin(&image, kind, data, size)) return nullptr;
    image.format = PNG_FORMAT_RGBA;
    auto* pixels = static_cast<uint8_t*>(std::malloc(PNG_IMAGE_SIZE(image)));
    // A row stride of 0 asks for tightly packed rows. If malloc fails the read is never finished,
    // so the branch frees the image itself.
    if (pixels == nullptr || png_image_finish_read(&image, nullptr, pixels, 0, nullptr) == 0) {
        std::free(pixels);
        png_image_free(&image);
        return nullptr;
    }
    *width = static_cast<int32_t>(image.width);
    *height = static_cast<int32_t>(image.height);
    return pixels;
}

void ImageData_Free(uint32_t /*kind*/, uint8_t* pixels) { std::free(pixels); }
