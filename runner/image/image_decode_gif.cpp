// GIF through giflib: the first image only, placed in its rectangle on the
// logical screen; the rest of the screen stays transparent.
#include <cstring>
#include <gif_lib.h>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/image/image_decode.h"

namespace {

// No LZW code is shorter than a bit nor stands for more than 4096 pixels:
// the most pixels a byte of data can give.
constexpr uint64_t kGifPixelsPerByte = 8 * 4096;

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

// The first image's indices, coloured and clipped to the screen. False on
// damaged image data.
bool GifDecode_Raster(GifFileType* gif, const ColorMapObject* map, int transparent, uint8_t* pixels)
{
    const GifImageDesc& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0) return false;
    auto* line = static_cast<GifPixelType*>(
        MemoryManager::TryAlloc(static_cast<uint64_t>(frame.Width), __FILE__, __LINE__, false));
    if (line == nullptr) return false;
    bool ok = true;
    for (int i = 0; i < frame.Height && ok; ++i) {
        ok = DGifGetLine(gif, line, frame.Width) != GIF_ERROR;
        const int y = frame.Top + GifDecode_RowOfLine(i, frame.Height, frame.Interlace);
        if (!ok || y < 0 || y >= gif->SHeight || map == nullptr) continue;
        uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(gif->SWidth) * 4;
        for (int x = 0; x < frame.Width; ++x) {
            const int screenX = frame.Left + x;
            if (screenX >= gif->SWidth) break;
            const int index = line[x];
            uint8_t* out = row + static_cast<size_t>(screenX) * 4;
            if (index < map->ColorCount) {
                out[0] = map->Colors[index].Red;
                out[1] = map->Colors[index].Green;
                out[2] = map->Colors[index].Blue;
            }
            out[3] = index == transparent ? 0 : 255;
        }
    }
    MM_Free(line);
    return ok;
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
    uint8_t* pixels = nullptr;
    // The first image is taken to cover the screen, so the data must be able
    // to hold the screen's pixels: a few bytes cannot claim a vast one.
    bool ok = gif != nullptr && Image_SizeAllowed(gif->SWidth, gif->SHeight) &&
              static_cast<uint64_t>(gif->SWidth) * static_cast<uint64_t>(gif->SHeight) <= size * kGifPixelsPerByte &&
              GifDecode_FindFirstImage(gif, &transparent);
    if (ok) pixels = Image_AllocPixels(gif->SWidth, gif->SHeight, true);
    if (pixels != nullptr) {
        // An image's own colour table is the one its indices refer to.
        const ColorMapObject* map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
        ok = GifDecode_Raster(gif, map, transparent, pixels);
        if (ok && bleed && map != nullptr) GifDecode_Bleed(pixels, gif->SWidth, gif->SHeight, gif->Image);
        ok = ok && GifDecode_ReadToEnd(gif);
    }
    if (!ok || pixels == nullptr) {
        g_ErrorConsole->Output("ReadGIF :: a GIF error occured\n");
        MM_Free(pixels);
        pixels = nullptr;
    } else {
        *width = gif->SWidth;
        *height = gif->SHeight;
    }
    if (gif != nullptr) GifDecode_Close(gif);
    return pixels;
}

void Image_FreeGIF(uint8_t* pixels) { MM_Free(pixels); }
