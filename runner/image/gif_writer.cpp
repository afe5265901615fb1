/*
 * Records animated GIFs in memory through giflib, each open one held in a table slot whose number
 * is its id. Open creates the giflib file and fills a slot, AddFrame turns an image into palette
 * indices and appends it as a saved frame, and Finish has giflib encode the frames, which calls
 * GifWriter_Output to collect the bytes. Finish and FreeAll both end a GIF with GifWriter_Close,
 * which empties the slot and deletes the writer.
 */
#include "runner/image/gif_writer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gif_lib.h>
#include <memory>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/image/gif_quantiser.h"

namespace {

// Frames smaller than this give the quantiser too few samples to learn from.
constexpr int32_t kGifQuantiserMinimumPixels = 503;

struct GifWriter {
    GifFileType* file = nullptr;
    std::vector<uint8_t> bytes;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t background = 0;
};

// An empty slot is null and is taken again by a later Open, so an id is good only until its GIF is
// closed.
std::vector<GifWriter*> s_gifs;

// UserData is the writer given to EGifOpen. Returning the full length tells giflib that everything
// was written.
int GifWriter_Output(GifFileType* file, const GifByteType* data, int length)
{
    auto* writer = static_cast<GifWriter*>(file->UserData);
    writer->bytes.insert(writer->bytes.end(), data, data + length);
    return length;
}

GifWriter* GifWriter_Get(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= s_gifs.size()) return nullptr;
    return s_gifs[static_cast<size_t>(id)];
}

// Closing a GIF file frees the file but not the frames added to it; they
// are taken first and freed after.
struct GifFrames {
    SavedImage* images = nullptr;
    int count = 0;
};

GifFrames GifWriter_TakeFrames(GifFileType* file) { return {file->SavedImages, file->ImageCount}; }

void GifWriter_FreeFrames(GifFrames frames)
{
    if (frames.images == nullptr) return;
    // GifFreeSavedImages takes a whole GIF file but needs only its frame array and count, so an
    // otherwise zero one carries them.
    GifFileType shell{};
    shell.SavedImages = frames.images;
    shell.ImageCount = frames.count;
    GifFreeSavedImages(&shell);
}

// The id must name an open GIF: the slot is used without a check.
void GifWriter_Close(int32_t id)
{
    GifWriter* writer = s_gifs[static_cast<size_t>(id)];
    s_gifs[static_cast<size_t>(id)] = nullptr;
    if (writer->file != nullptr) {
        const GifFrames frames = GifWriter_TakeFrames(writer->file);
        int error = 0;
        // Closing still writes the end of the GIF through GifWriter_Output, so the writer is
        // deleted only after this.
        EGifCloseFile(writer->file, &error);
        GifWriter_FreeFrames(frames);
    }
    delete writer;
}

// Loop for ever, then the frame's delay.
bool GifWriter_AddExtensions(GifFileType* file, SavedImage* frame, int32_t frameIndex, int32_t delay)
{
    static const char kLoopApplication[] = "NETSCAPE2.0";
    // Sub-block number 1, then a 16-bit repeat count, low byte first, where 0 means for ever.
    const uint8_t loop[3] = {1, 0, 0};
    // The length of 11 leaves out the string's terminating zero. giflib keeps its own copy of the
    // bytes.
    if (GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE, 11,
                             reinterpret_cast<unsigned char*>(const_cast<char*>(kLoopApplication))) != GIF_OK)
        return false;
    if (GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE, 3,
                             const_cast<unsigned char*>(loop)) != GIF_OK)
        return false;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    // No index is marked transparent, so a surface's alpha is not kept in the GIF.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    return EGifGCBToSavedExtension(&control, file, frameIndex) == GIF_OK;
}

// The frame's pixel words; outside the surface they are clear black.
std::vector<uint32_t> GifWriter_FramePixels(const GifWriter& writer, const uint32_t* surface, int32_t surfaceWidth,
                                            int32_t surfaceHeight, int32_t xOffset, int32_t yOffset,
                                            std::vector<uint8_t>* covered)
{
    const size_t count = static_cast<size_t>(writer.width) * static_cast<size_t>(writer.height);
    std::vector<uint32_t> pixels(count, 0);
    // Marks the pixels that came from the surface, since a clear black one has the same value as a
    // pixel outside it.
    covered->assign(count, 0);
    for (int32_t y = 0; y < writer.height; ++y) {
        // The sum is 64-bit because a row plus a large offset could overflow. An offset of -2 puts
        // the surface's row 0 on frame row 2 and leaves rows 0 and 1 uncovered.
        const int64_t sy = static_cast<int64_t>(y) + yOffset;
        if (sy < 0 || sy >= surfaceHeight) continue;
        for (int32_t x = 0; x < writer.width; ++x) {
            const int64_t sx = static_cast<int64_t>(x) + xOffset;
            if (sx < 0 || sx >= surfaceWidth) continue;
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(writer.width) + static_cast<size_t>(x);
            pixels[at] = surface[static_cast<size_t>(sy) * static_cast<size_t>(surfaceWidth) + static_cast<size_t>(sx)];
            (*covered)[at] = 1;
        }
    }
    return pixels;
}

// The quantiser's colours, in the sorted order the raster indexes them.
ColorMapObject* GifWriter_Quantise(const std::vector<uint32_t>& pixels, GifByteType* raster)
{
    auto quantiser = std::make_unique<ColourQuantiser>();
    Quantiser_Init(quantiser.get(), pixels.data(), static_cast<int32_t>(pixels.size()));
    Quantiser_Learn(quantiser.get());
    Quantiser_BuildIndex(quantiser.get());
    // The net holds blue first and red last, so the two change places here; the search below
    // passes its components in the net's order.
    GifColorType colours[256];
    for (int32_t k = 0; k < 256; ++k) {
        colours[k].Red = static_cast<GifByteType>(quantiser->palette[k][2]);
        colours[k].Green = static_cast<GifByteType>(quantiser->palette[k][1]);
        colours[k].Blue = static_cast<GifByteType>(quantiser->palette[k][0]);
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        raster[i] = static_cast<GifByteType>(Quantiser_Search(quantiser.get(), static_cast<int32_t>(p >> 16 & 0xFFu),
                                                              static_cast<int32_t>(p >> 8 & 0xFFu),
                                                              static_cast<int32_t>(p & 0xFFu)));
    }
    return GifMakeMapObject(256, colours);
}

}  // namespace

// Each entry is the middle of its cell, rounded down: reds and greens run from 15 to 239 and blues
// from 31 to 223, so pure black and white are not in the palette. The entry order must match
// Gif_FixedPaletteIndex.
void Gif_FixedPalette(GifColorType out[256])
{
    for (uint32_t r = 0; r < 8; ++r)
        for (uint32_t g = 0; g < 8; ++g)
            for (uint32_t b = 0; b < 4; ++b) {
                GifColorType& colour = out[r * 32 + g * 4 + b];
                colour.Red = static_cast<GifByteType>(std::floor((r + 0.5) * 255.0 * 0.125));
                colour.Green = static_cast<GifByteType>(std::floor((g + 0.5) * 255.0 * 0.125));
                colour.Blue = static_cast<GifByteType>(std::floor((b + 0.5) * 255.0 * 0.25));
            }
}

// Each division has to come before the multiplication by 32 or 4, to drop the low bits: 200, 100,
// 50 gives 6 * 32 + 3 * 4 + 0 = 204. The masks keep the result within 255.
uint8_t Gif_FixedPaletteIndex(uint32_t red, uint32_t green, uint32_t blue)
{
    return static_cast<uint8_t>((red & 0xFFu) * 8 / 256 * 32 + (green & 0xFFu) * 8 / 256 * 4 +
                                (blue & 0xFFu) * 4 / 256);
}

int32_t GifWriter_Open(int32_t width, int32_t height, const uint32_t* backgroundColour)
{
    // GIF stores its sides in 16 bits.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return -1;
    auto* writer = new GifWriter();
    int error = 0;
    writer->file = EGifOpen(writer, GifWriter_Output, &error);
    if (writer->file == nullptr) {
        delete writer;
        return -1;
    }
    writer->width = width;
    writer->height = height;
    if (backgroundColour != nullptr)
        writer->background = Gif_FixedPaletteIndex(*backgroundColour & 0xFFu, *backgroundColour >> 8 & 0xFFu,
                                                   *backgroundColour >> 16 & 0xFFu);
    GifFileType* file = writer->file;
    file->SWidth = width;
    file->SHeight = height;
    file->SColorResolution = 8;
    file->SBackGroundColor = writer->background;
    GifColorType palette[256];
    Gif_FixedPalette(palette);
    file->SColorMap = GifMakeMapObject(256, palette);
    size_t slot = 0;
    while (slot < s_gifs.size() && s_gifs[slot] != nullptr) ++slot;
    if (slot == s_gifs.size()) s_gifs.push_back(nullptr);
    s_gifs[slot] = writer;
    return static_cast<int32_t>(slot);
}

bool GifWriter_Exists(int32_t id) { return GifWriter_Get(id) != nullptr; }

// AddFrame does not test this itself, so a caller wanting the quantiser asks first. An id that is
// not open also gives false.
bool GifWriter_TooSmallToQuantise(int32_t id)
{
    const GifWriter* writer = GifWriter_Get(id);
    if (writer == nullptr) return false;
    const size_t count = static_cast<size_t>(writer->width) * static_cast<size_t>(writer->height);
    return count < static_cast<size_t>(kGifQuantiserMinimumPixels);
}

int32_t GifWriter_AddFrame(int32_t id, const uint32_t* image, int32_t imageWidth, int32_t imageHeight, int32_t delay,
                           int32_t xOffset, int32_t yOffset, bool quantise)
{
    GifWriter* writer = GifWriter_Get(id);
    if (writer == nullptr) return -1;
    const size_t count = static_cast<size_t>(writer->width) * static_cast<size_t>(writer->height);
    std::vector<uint8_t> covered;
    const std::vector<uint32_t> pixels =
        GifWriter_FramePixels(*writer, image, imageWidth, imageHeight, xOffset, yOffset, &covered);

    // giflib frees the raster with free() along with the GIF.
    auto* raster = static_cast<GifByteType*>(std::malloc(count));
    if (raster == nullptr) return 0;
    // This value lasts only where the fixed-palette branch finds a pixel outside the image; the
    // quantiser writes every index.
    std::memset(raster, writer->background, count);
    ColorMapObject* colours = nullptr;
    if (quantise) {
        colours = GifWriter_Quantise(pixels, raster);
    } else {
        for (size_t i = 0; i < count; ++i)
            if (covered[i] != 0)
                raster[i] = Gif_FixedPaletteIndex(pixels[i] & 0xFFu, pixels[i] >> 8 & 0xFFu, pixels[i] >> 16 & 0xFFu);
        // Every frame carries its colours: the library's writer drops, without
        // freeing it, its copy of a frame's map when the next frame has none.
        GifColorType palette[256];
        Gif_FixedPalette(palette);
        colours = GifMakeMapObject(256, palette);
    }
    // Appends an empty frame and counts it. The frame array may move, so pointers to earlier
    // frames must not be kept. On failure nothing owns the raster and map yet, so both are freed
    // here.
    SavedImage* frame = GifMakeSavedImage(writer->file, nullptr);
    if (frame == nullptr) {
        std::free(raster);
        GifFreeMapObject(colours);
        return 0;
    }
    // The offsets were already applied to the pixels, so each frame covers the whole screen.
    frame->ImageDesc.Left = 0;
    frame->ImageDesc.Top = 0;
    frame->ImageDesc.Width = writer->width;
    frame->ImageDesc.Height = writer->height;
    frame->ImageDesc.Interlace = false;
    // From here the frame owns the map and raster, and GifWriter_FreeFrames releases them.
    frame->ImageDesc.ColorMap = colours;
    frame->RasterBits = raster;
    GifWriter_AddExtensions(writer->file, frame, writer->file->ImageCount - 1, delay);
    return 0;
}

bool GifWriter_Finish(int32_t id, std::vector<uint8_t>* bytes)
{
    GifWriter* writer = GifWriter_Get(id);
    if (writer == nullptr) return false;
    // EGifSpew closes the file, writing through the output routine as it goes.
    // Writing the screen description copies the global colour map into the
    // file, which frees only that copy.
    const GifFrames frames = GifWriter_TakeFrames(writer->file);
    ColorMapObject* palette = writer->file->SColorMap;
    EGifSpew(writer->file);
    // Null keeps GifWriter_Close below from closing the file a second time.
    writer->file = nullptr;
    GifWriter_FreeFrames(frames);
    GifFreeMapObject(palette);
    *bytes = std::move(writer->bytes);
    // Deletes the writer, so the bytes are moved out first.
    GifWriter_Close(id);
    return true;
}

// Close empties slots without shrinking the table, so the loop's ids hold; clearing it afterwards
// makes ids start from 0 again.
void GifWriter_FreeAll()
{
    for (size_t id = 0; id < s_gifs.size(); ++id)
        if (s_gifs[id] != nullptr) GifWriter_Close(static_cast<int32_t>(id));
    s_gifs.clear();
}
