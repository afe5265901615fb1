// GIF through giflib: the first image only, placed in its rectangle on the
// logical screen; the rest of the screen stays transparent.
#include <algorithm>
#include <cstring>
#include <gif_lib.h>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/image/image_decode.h"

namespace {

struct GifMemoryReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

// A read that would pass the end of the data reads nothing, which giflib
// takes as an error.
int GifDecode_ReadBytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* reader = static_cast<GifMemoryReader*>(gif->UserData);
    if (length < 0 || static_cast<size_t>(length) > reader->size - reader->offset) return 0;
    std::memcpy(out, reader->data + reader->offset, static_cast<size_t>(length));
    reader->offset += static_cast<size_t>(length);
    return length;
}

GifFileType* GifDecode_Open(GifMemoryReader* reader)
{
    int error = 0;
    return DGifOpen(reader, GifDecode_ReadBytes, &error);
}

void GifDecode_Close(GifFileType* gif)
{
    int error = 0;
    DGifCloseFile(gif, &error);
}

// Reads the records up to the first image's descriptor, noting the
// transparent index of the graphics-control blocks on the way (the last
// one wins). False when the data ends first or is damaged.
bool GifDecode_FindFirstImage(GifFileType* gif, int* transparent)
{
    *transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return false;
        if (record == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
        if (record != EXTENSION_RECORD_TYPE) return false;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4 && (block[1] & 1) != 0)
            *transparent = block[4];
        while (block != nullptr)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
}

// The records after the first image, each image's data decoded, up to the
// trailer: a GIF damaged anywhere is refused as a whole, not only when the
// damage lies in its first image. False when the data ends first or is
// damaged.
bool GifDecode_ReadToEnd(GifFileType* gif)
{
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return false;
        if (record == TERMINATE_RECORD_TYPE) return true;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR) return false;
        const GifImageDesc& frame = gif->Image;
        if (frame.Width <= 0 || frame.Height <= 0) return false;
        auto* line = static_cast<GifPixelType*>(
            MemoryManager::TryAlloc(static_cast<uint64_t>(frame.Width), __FILE__, __LINE__, false));
        if (line == nullptr) return false;
        bool ok = true;
        for (int i = 0; i < frame.Height && ok; ++i) ok = DGifGetLine(gif, line, frame.Width) != GIF_ERROR;
        MM_Free(line);
        if (!ok) return false;
    }
}

// Rows of an interlaced image arrive in four passes.
int GifDecode_RowOfLine(int line, int height, bool interlaced)
{
    if (!interlaced) return line;
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = kStart[pass] < height ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (line < rows) return kStart[pass] + line * kStep[pass];
        line -= rows;
    }
    return -1;
}

// The first image as it was read, kept apart from the file's records, which
// the descriptors of later images overwrite.
struct GifFirstImage {
    GifImageDesc place{};
    bool hasMap = false;
    int colourCount = 0;
    GifColorType colours[256]{};
    // The colour indices, a line each in the order the lines arrive; they
    // grow with the lines the data gives.
    ImageRows* lines = nullptr;

    GifFirstImage() = default;
    GifFirstImage(const GifFirstImage&) = delete;
    GifFirstImage& operator=(const GifFirstImage&) = delete;
    ~GifFirstImage() { delete lines; }
};

// The first image's place, colours and indices. False on damaged image data
// or without memory.
bool GifDecode_ReadFirstImage(GifFileType* gif, GifFirstImage* first)
{
    const GifImageDesc& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0) return false;
    first->place = frame;
    first->place.ColorMap = nullptr;
    // An image's own colour table is the one its indices refer to.
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map != nullptr && map->Colors != nullptr) {
        first->hasMap = true;
        first->colourCount = std::clamp(map->ColorCount, 0, 256);
        std::memcpy(first->colours, map->Colors, static_cast<size_t>(first->colourCount) * sizeof(GifColorType));
    }
    first->lines = new ImageRows(frame.Width, frame.Height, 1);
    for (int i = 0; i < frame.Height; ++i) {
        uint8_t* line = first->lines->Row(i);
        if (line == nullptr || DGifGetLine(gif, line, frame.Width) == GIF_ERROR) return false;
    }
    return true;
}

// The first image's indices, coloured and clipped to the screen.
void GifDecode_Raster(GifFirstImage* first, int transparent, int width, int height, uint8_t* pixels)
{
    if (!first->hasMap) return;
    const GifImageDesc& frame = first->place;
    for (int i = 0; i < frame.Height; ++i) {
        const int y = frame.Top + GifDecode_RowOfLine(i, frame.Height, frame.Interlace);
        if (y < 0 || y >= height) continue;
        const uint8_t* line = first->lines->Row(i);
        uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < frame.Width; ++x) {
            const int screenX = frame.Left + x;
            if (screenX >= width) break;
            const int index = line[x];
            uint8_t* out = row + static_cast<size_t>(screenX) * 4;
            if (index < first->colourCount) {
                out[0] = first->colours[index].Red;
                out[1] = first->colours[index].Green;
                out[2] = first->colours[index].Blue;
            }
            out[3] = index == transparent ? 0 : 255;
        }
    }
}

// Each transparent pixel takes the mean colour of the opaque pixels around
// it; opaque pixels never change, so the order of the walk does not matter.
// Only the frame and the pixels next to it can have opaque neighbours: the
// walk stays there, however large the screen.
void GifDecode_Bleed(uint8_t* pixels, int width, int height, const GifImageDesc& frame)
{
    const int top = frame.Top > 0 ? frame.Top - 1 : 0;
    const int left = frame.Left > 0 ? frame.Left - 1 : 0;
    const int bottom = frame.Top + frame.Height + 1 < height ? frame.Top + frame.Height + 1 : height;
    const int right = frame.Left + frame.Width + 1 < width ? frame.Left + frame.Width + 1 : width;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            uint8_t* out = pixels + (static_cast<size_t>(y) * width + x) * 4;
            if (out[3] != 0) continue;
            uint32_t sum[3] = {0, 0, 0};
            uint32_t count = 0;
            for (int ny = y - 1; ny <= y + 1; ++ny) {
                for (int nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const uint8_t* near = pixels + (static_cast<size_t>(ny) * width + nx) * 4;
                    if (near[3] == 0) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += near[c];
                    ++count;
                }
            }
            if (count == 0) continue;
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / count);
        }
    }
}

}  // namespace

bool Image_GetGIFSize(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    *width = -1;
    *height = -1;
    if (data == nullptr) return false;
    GifMemoryReader reader{data, size, 0};
    GifFileType* gif = GifDecode_Open(&reader);
    if (gif == nullptr) return false;
    *width = gif->SWidth;
    *height = gif->SHeight;
    GifDecode_Close(gif);
    return true;
}

uint8_t* ReadGIF(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool /*flag*/, bool bleed)
{
    *width = -1;
    *height = -1;
    if (data == nullptr) return nullptr;
    GifMemoryReader reader{data, size, 0};
    GifFileType* gif = GifDecode_Open(&reader);
    int transparent = -1;
    GifFirstImage first;
    const bool whole = gif != nullptr && Image_SizeAllowed(gif->SWidth, gif->SHeight) &&
                       GifDecode_FindFirstImage(gif, &transparent) && GifDecode_ReadFirstImage(gif, &first) &&
                       GifDecode_ReadToEnd(gif);
    // The screen may be far larger than the image on it, so its pixels are
    // had only for a file read whole: damaged data never claims them.
    uint8_t* pixels = whole ? Image_AllocPixels(gif->SWidth, gif->SHeight, true) : nullptr;
    if (pixels == nullptr) {
        g_ErrorConsole->Output("ReadGIF :: a GIF error occured\n");
    } else {
        GifDecode_Raster(&first, transparent, gif->SWidth, gif->SHeight, pixels);
        if (bleed && first.hasMap) GifDecode_Bleed(pixels, gif->SWidth, gif->SHeight, first.place);
        *width = gif->SWidth;
        *height = gif->SHeight;
    }
    if (gif != nullptr) GifDecode_Close(gif);
    return pixels;
}

void Image_FreeGIF(uint8_t* pixels) { MM_Free(pixels); }
