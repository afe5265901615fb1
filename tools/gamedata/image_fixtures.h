// Small encoded images made in memory for the decoder tests and the fuzz
// seeds, through the same libraries the runner decodes with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <vector>

// Pixels written as 0xRRGGBBAA for readable expectations.
inline uint32_t PixelAt(const uint8_t* pixels, int32_t width, int32_t x, int32_t y)
{
    // Expects four bytes per pixel and rows with no padding. The cast comes before the
    // multiplication so that the offset is computed in size_t. Nothing checks x and y, so they
    // must lie inside the image.
    const uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A PNG of the given libpng simplified format (PNG_FORMAT_*) from pixels of
// that format.
inline std::vector<uint8_t> EncodePng(uint32_t format, uint32_t width, uint32_t height, const void* pixels,
                                      const void* colourMap = nullptr, uint32_t colourMapEntries = 0)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    image.colormap_entries = colourMapEntries;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed, and the second call does the
    // writing. A row stride of 0 tells it to work out tightly packed rows from the format and
    // width. A failure in either call gives an empty vector.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colourMap) == 0) return {};
    std::vector<uint8_t> out(size);
    if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colourMap) == 0) return {};
    // The second call sets size to the bytes actually written, so this drops any surplus.
    out.resize(size);
    return out;
}

struct GifFrame {
    // The indices are row by row, one byte per pixel; EncodeGif copies width * height of them
    // without checking the vector's length.
    int left, top, width, height;
    std::vector<uint8_t> indices;
    int transparent = -1;  // -1: no graphics-control block
};

// The output callback for giflib: it appends to the vector handed to EGifOpen as user data.
// Returning the full length reports success, since giflib takes a different count as a write
// error.
inline int GifTest_Write(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A GIF with a 4-colour map (global, or the frame's own) and one frame.
inline std::vector<uint8_t> EncodeGif(int screenWidth, int screenHeight, const GifFrame& frame,
                                      const GifColorType (&colours)[4], bool localMap = false)
{
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifTest_Write, &error);
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Selects GIF89a, which the graphics-control extension requires. It has to come before the
    // screen descriptor, because that call writes the version stamp.
    EGifSetGifVersion(gif, true);
    // The map goes either here or into the image descriptor, depending on localMap. The 2 is the
    // colour resolution in bits, enough for 4 colours.
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 2, 0, localMap ? nullptr : map);
    if (frame.transparent >= 0) {
        // The 1 is the transparency flag, the two zeros are the delay, and the last byte is the
        // transparent index. The block applies to the image that follows, so it must precede the
        // image descriptor.
        const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(frame.transparent)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, localMap ? map : nullptr);
    // giflib takes a non-const line and may mask the pixels in place, so each row is copied here
    // and the frame stays unchanged.
    std::vector<GifPixelType> line(static_cast<size_t>(frame.width));
    for (int y = 0; y < frame.height; ++y) {
        std::memcpy(line.data(), frame.indices.data() + static_cast<size_t>(y) * frame.width, line.size());
        EGifPutLine(gif, line.data(), frame.width);
    }
    EGifCloseFile(gif, &error);
    // giflib keeps its own copies of the map, so this one still belongs to the function and is
    // freed here.
    GifFreeMapObject(map);
    return out;
}

// A baseline JPEG of 1 (grey) or 3 (RGB) components at the best quality.
inline std::vector<uint8_t> EncodeJpeg(int width, int height, int components, const uint8_t* samples)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager must be in place before the compressor is created, because creation
    // already reports errors through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate one and replace it as the output grows.
    // The pointer and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. They also reset the
    // quality, so the quality call must come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    // libjpeg advances next_scanline itself as it accepts rows, which is what ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples + static_cast<size_t>(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // jpeg_destroy_compress does not release the memory destination's buffer; the caller does,
    // after copying it out.
    std::free(buffer);
    return out;
}
