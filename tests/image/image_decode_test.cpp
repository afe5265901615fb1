// Decoders: small images of every kind decode to known pixels; broken data
// (cut short, sizes that lie, sizes too large to hold) fails cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <jpeglib.h>
#include <zlib.h>

#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/job_manager.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/texture/image_decode_kinds.h"
#include "runner/image/image_decode.h"
#include "tests/support/capturing_console.h"
#include "tools/gamedata/fioq_encoder.h"
#include "tools/gamedata/image_fixtures.h"

namespace {

std::vector<uint8_t> FioqBytes(uint16_t width, uint16_t height, std::vector<uint8_t> ops)
{
    std::vector<uint8_t> out = {'f',
                                'i',
                                'o',
                                'q',
                                static_cast<uint8_t>(width),
                                static_cast<uint8_t>(width >> 8),
                                static_cast<uint8_t>(height),
                                static_cast<uint8_t>(height >> 8),
                                0,
                                0,
                                0,
                                0};
    out.insert(out.end(), ops.begin(), ops.end());
    return out;
}

// Decodes with the kind's decoder, as the device textures do.
struct Decoded {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t kind = 0;
    ~Decoded() { ImageData_Free(kind, pixels); }
    uint32_t At(int32_t x, int32_t y) const { return PixelAt(pixels, width, x, y); }
};

uint32_t KindOf(const std::vector<uint8_t>& data)
{
    const uint32_t word = data.size() < 4 ? 0 : data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t{data[3]} << 24);
    return (word & 0xFFFFFFu) == 0xFFD8FFu ? 0xFFD8FFu : word;
}

void Decode(const std::vector<uint8_t>& data, Decoded* out, bool applyScale = false)
{
    out->kind = KindOf(data);
    out->pixels = ImageData_Decode(out->kind, data.data(), static_cast<uint32_t>(data.size()), applyScale, &out->width,
                                   &out->height);
}

struct FioqCase {
    const char* name;
    std::vector<uint8_t> data;
    std::vector<uint32_t> expected;
};

TEST(ImageDecode, FioqOpsDecodeToKnownPixels)
{
    const std::vector<FioqCase> cases = {
        // colour, small difference, index, medium difference, large difference with alpha, short run
        {"every op",
         FioqBytes(3, 2, {0xFF, 10, 20, 30, 40, 0x9E, 40, 0xD0, 0x78, 0xE0, 0xFC, 0x10, 0x40}),
         {0x0A141E28, 0x0B131C28, 0x0A141E28, 0xFA1B1628, 0xFB1A1618, 0xFB1A1618}},
        // a run and an index op store nothing: slot 63 still holds zero bits
        {"runs do not store", FioqBytes(2, 1, {0x40, 0x3F}), {0x000000FF, 0x00000000}},
        // ops past the last pixel are not read
        {"ends at the last pixel", FioqBytes(1, 1, {0xF8, 7, 0xF8, 9}), {0x070000FF}},
        // additions wrap within the channel
        {"wrapping", FioqBytes(2, 1, {0xFC, 255, 255, 0x9F}), {0xFFFF00FF, 0x00FEFFFF}},
    };
    for (const FioqCase& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded image;
        Decode(c.data, &image);
        ASSERT_NE(image.pixels, nullptr);
        std::vector<uint32_t> got;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) got.push_back(image.At(x, y));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(ImageDecode, FioqLongRunOfZeroWritesThirtyThreePixels)
{
    Decoded image;
    Decode(FioqBytes(34, 1, {0x60, 0x00, 0xF8, 5}), &image);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.At(32, 0), 0x000000FFu);
    EXPECT_EQ(image.At(33, 0), 0x050000FFu);
}

// Pixels that exercise every op of the encoder: runs longer than a long
// run, repeats through the index, small steps and jumps in every channel.
std::vector<uint8_t> VariedPixels(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (uint32_t i = 0; i < width * height; ++i) {
        uint8_t* p = &pixels[i * 4];
        const uint32_t band = i / 9000;  // long flat stretches first
        const uint32_t v = band == 0 ? 0 : i * 2654435761u;
        p[0] = static_cast<uint8_t>(i % 7 == 0 ? v >> 24 : (i / 3) & 0xFF);
        p[1] = static_cast<uint8_t>(i % 5 == 0 ? v >> 16 : (i / 4) & 0x0F);
        p[2] = static_cast<uint8_t>(i % 11 == 0 ? v >> 8 : 0x40);
        p[3] = static_cast<uint8_t>(i % 13 == 0 ? v : 0xFF);
    }
    return pixels;
}

TEST(ImageDecode, FioqAndBzip2FormRoundTripTheWritersImages)
{
    for (const auto& [width, height] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {130, 100}, {7, 3}}) {
        const std::vector<uint8_t> pixels = VariedPixels(width, height);
        for (const std::vector<uint8_t>& data : {gamedata::EncodeFioq(pixels.data(), width, height),
                                                 gamedata::EncodeFioqBzip2(pixels.data(), width, height)}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " +
                         std::string(data.begin(), data.begin() + 4));
            Decoded image;
            Decode(data, &image);
            ASSERT_NE(image.pixels, nullptr);
            ASSERT_EQ(image.width, static_cast<int32_t>(width));
            ASSERT_EQ(image.height, static_cast<int32_t>(height));
            EXPECT_EQ(std::memcmp(image.pixels, pixels.data(), pixels.size()), 0);
            int32_t w = 0;
            int32_t h = 0;
            EXPECT_TRUE(ImageData_GetSize(image.kind, data.data(), static_cast<uint32_t>(data.size()), &w, &h));
            EXPECT_EQ(w, static_cast<int32_t>(width));
            EXPECT_EQ(h, static_cast<int32_t>(height));
        }
    }
}

// A PNG with a transparency chunk put after its header.
std::vector<uint8_t> WithTransparencyChunk(std::vector<uint8_t> png, std::vector<uint8_t> values)
{
    std::vector<uint8_t> chunk = {0, 0, 0, static_cast<uint8_t>(values.size()), 't', 'R', 'N', 'S'};
    chunk.insert(chunk.end(), values.begin(), values.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
    for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // signature 8, header chunk 25
    return png;
}

TEST(ImageDecode, PngColourTypesBecomeRgba)
{
    const uint8_t grey[2] = {0x10, 0xF0};
    const uint8_t greyAlpha[4] = {0x10, 0x80, 0xF0, 0x00};
    const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    const uint8_t rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t map[8] = {9, 8, 7, 0, 200, 100, 50, 255};  // RGBA entries
    const uint8_t indices[2] = {1, 0};
    struct PngCase {
        const char* name;
        std::vector<uint8_t> data;
        uint32_t left, right;
    };
    const std::vector<PngCase> cases = {
        {"grey", EncodePng(PNG_FORMAT_GRAY, 2, 1, grey), 0x101010FF, 0xF0F0F0FF},
        {"grey with alpha", EncodePng(PNG_FORMAT_GA, 2, 1, greyAlpha), 0x10101080, 0xF0F0F000},
        {"rgb", EncodePng(PNG_FORMAT_RGB, 2, 1, rgb), 0x010203FF, 0x040506FF},
        {"rgba", EncodePng(PNG_FORMAT_RGBA, 2, 1, rgba), 0x01020304, 0x05060708},
        {"palette with transparency", EncodePng(PNG_FORMAT_RGBA_COLORMAP, 2, 1, indices, map, 2), 0xC86432FF,
         0x09080700},
        // Only a palette takes alpha from the transparency chunk: the key
        // colour of a grey or colour image stays opaque.
        {"grey naming a key colour", WithTransparencyChunk(EncodePng(PNG_FORMAT_GRAY, 2, 1, grey), {0, 0x10}),
         0x101010FF, 0xF0F0F0FF},
        {"rgb naming a key colour", WithTransparencyChunk(EncodePng(PNG_FORMAT_RGB, 2, 1, rgb), {0, 1, 0, 2, 0, 3}),
         0x010203FF, 0x040506FF},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.data.empty());
        Decoded image;
        Decode(c.data, &image);
        ASSERT_NE(image.pixels, nullptr);
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 1);
        EXPECT_EQ(image.At(0, 0), c.left);
        EXPECT_EQ(image.At(1, 0), c.right);
    }
}

// Two different images decoded one after the other each come out as
// themselves: nothing is kept between calls.
TEST(ImageDecode, PngDecodesEachCallsOwnData)
{
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t blue[4] = {0, 0, 255, 255};
    const std::vector<uint8_t> first = EncodePng(PNG_FORMAT_RGBA, 1, 1, red);
    const std::vector<uint8_t> second = EncodePng(PNG_FORMAT_RGBA, 1, 1, blue);
    Decoded a;
    Decoded b;
    Decode(first, &a);
    Decode(second, &b);
    ASSERT_NE(a.pixels, nullptr);
    ASSERT_NE(b.pixels, nullptr);
    EXPECT_EQ(a.At(0, 0), 0xFF0000FFu);
    EXPECT_EQ(b.At(0, 0), 0x0000FFFFu);
}

TEST(ImageDecode, PngGlobalScaleHalvesWhileBothSidesAllow)
{
    struct ScaleCase {
        int32_t scale;
        uint32_t width, height;
        int32_t expectedWidth, expectedHeight;
    };
    for (const ScaleCase& c :
         std::vector<ScaleCase>{{4, 8, 4, 2, 1}, {2, 3, 1, 3, 1}, {2, 5, 3, 2, 1}, {1, 8, 4, 8, 4}}) {
        SCOPED_TRACE(std::to_string(c.scale) + ": " + std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * 4, 0x80);
        Image_SetGlobalTextureScale(c.scale);
        Decoded scaled;
        Decode(EncodePng(PNG_FORMAT_RGBA, c.width, c.height, pixels.data()), &scaled, true);
        Decoded unscaled;
        Decode(EncodePng(PNG_FORMAT_RGBA, c.width, c.height, pixels.data()), &unscaled, false);
        Image_SetGlobalTextureScale(1);
        EXPECT_EQ(scaled.width, c.expectedWidth);
        EXPECT_EQ(scaled.height, c.expectedHeight);
        EXPECT_EQ(unscaled.width, static_cast<int32_t>(c.width));
    }
}

// Every output pixel is the mean of its 2 x 2 block; at the last row and
// column the block repeats the edge instead of reading past the image.
TEST(ImageDecode, DownscaleAveragesAndClampsAtTheEdges)
{
    const std::vector<uint8_t> source = {0, 0, 0, 0, 40, 40, 40, 40, 80, 80, 80, 80,
                                         4, 4, 4, 4, 8,  8,  8,  8,  12, 12, 12, 12};
    std::vector<uint8_t> same(source.size());
    Image_Downscale(3, 2, same.data(), 3, 2, source.data());
    EXPECT_EQ(same[0], (0 + 40 + 4 + 8) / 4);
    EXPECT_EQ(same[8], (80 + 80 + 12 + 12) / 4);   // last column
    EXPECT_EQ(same[20], (12 + 12 + 12 + 12) / 4);  // last row and column
    std::vector<uint8_t> inPlace = source;
    Image_Downscale(1, 1, inPlace.data(), 3, 2, inPlace.data());
    EXPECT_EQ(inPlace[0], (0 + 40 + 4 + 8) / 4);
}

TEST(ImageDecode, GifFramePlacedInItsRectangleWithTransparency)
{
    const GifColorType colours[4] = {{10, 20, 30}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    // A 2 x 2 frame at (1, 1) of a 4 x 3 screen; index 0 is transparent.
    const GifFrame frame{1, 1, 2, 2, {1, 2, 0, 3}, 0};
    for (bool localMap : {false, true}) {
        SCOPED_TRACE(localMap ? "local colour map" : "global colour map");
        const std::vector<uint8_t> data = EncodeGif(4, 3, frame, colours, localMap);
        Decoded image;
        image.kind = KindOf(data);
        image.pixels =
            ReadGIF(data.data(), static_cast<uint32_t>(data.size()), &image.width, &image.height, false, false);
        ASSERT_NE(image.pixels, nullptr);
        ASSERT_EQ(image.width, 4);
        ASSERT_EQ(image.height, 3);
        EXPECT_EQ(image.At(0, 0), 0x00000000u);  // outside the frame
        EXPECT_EQ(image.At(1, 1), 0xC80000FFu);
        EXPECT_EQ(image.At(2, 1), 0x00C800FFu);
        EXPECT_EQ(image.At(1, 2), 0x0A141E00u);  // the transparent index keeps its map colour
        EXPECT_EQ(image.At(2, 2), 0x0000C8FFu);
        EXPECT_EQ(image.At(3, 2), 0x00000000u);
    }
}

TEST(ImageDecode, GifBleedAndOpacity)
{
    const GifColorType colours[4] = {{10, 20, 30}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    // Bleed: the transparent pixel at (1, 1) takes the mean of its opaque
    // neighbours; the one at (4, 2) has none and keeps its colour.
    const GifFrame holes{0, 0, 5, 3, {1, 2, 1, 0, 0, 2, 0, 2, 0, 0, 1, 1, 0, 0, 0}, 0};
    std::vector<uint8_t> data = EncodeGif(5, 3, holes, colours);
    Decoded bled;
    Decode(data, &bled);
    ASSERT_NE(bled.pixels, nullptr);
    EXPECT_EQ(bled.At(1, 1), 0x72550000u);  // four red and three green neighbours: (114, 85, 0)
    EXPECT_EQ(bled.At(4, 2), 0x0A141E00u);
    // Without a graphics-control block nothing is transparent.
    const GifFrame opaque{0, 0, 2, 1, {0, 3}};
    data = EncodeGif(2, 1, opaque, colours);
    Decoded image;
    Decode(data, &image);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.At(0, 0), 0x0A141EFFu);
    EXPECT_EQ(image.At(1, 0), 0x0000C8FFu);
}

TEST(ImageDecode, JpegGreyAndColour)
{
    std::vector<uint8_t> grey(16 * 8, 0x60);
    Decoded greyImage;
    Decode(EncodeJpeg(16, 8, 1, grey.data()), &greyImage);
    ASSERT_NE(greyImage.pixels, nullptr);
    EXPECT_EQ(greyImage.width, 16);
    EXPECT_EQ(greyImage.height, 8);
    EXPECT_EQ(greyImage.At(5, 5), 0x606060FFu);
    std::vector<uint8_t> colour;
    for (int i = 0; i < 8 * 8; ++i) colour.insert(colour.end(), {200, 40, 90});
    Decoded colourImage;
    Decode(EncodeJpeg(8, 8, 3, colour.data()), &colourImage);
    ASSERT_NE(colourImage.pixels, nullptr);
    const uint32_t p = colourImage.At(3, 3);
    EXPECT_NEAR(static_cast<int>(p >> 24), 200, 3);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 40, 3);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 90, 3);
    EXPECT_EQ(p & 0xFF, 0xFFu);
}

// A grey JPEG written as two streams: its tables alone, then the image
// without them.
std::vector<uint8_t> JpegTablesThenImage(int width, int height, const uint8_t* samples)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    jpeg_write_tables(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    buffer = nullptr;
    size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    jpeg_suppress_tables(&info, TRUE);
    jpeg_start_compress(&info, FALSE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples + static_cast<size_t>(info.next_scanline) * width);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out.insert(out.end(), buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// Tables in a stream of their own, then the image that uses them: the
// header is read again after the tables.
TEST(ImageDecode, JpegTablesAheadOfTheImage)
{
    std::vector<uint8_t> grey(16 * 8, 0x60);
    const std::vector<uint8_t> joined = JpegTablesThenImage(16, 8, grey.data());
    Decoded image;
    Decode(joined, &image);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 8);
    EXPECT_EQ(image.At(9, 3), 0x606060FFu);
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_TRUE(Image_GetJPEGSize(joined.data(), static_cast<uint32_t>(joined.size()), &width, &height));
    EXPECT_EQ(width, 16);
}

// Rewrites a PNG's IHDR size with a correct checksum, so only the decoder's
// own checks can refuse it.
std::vector<uint8_t> PngWithSize(std::vector<uint8_t> png, uint32_t width, uint32_t height)
{
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

// A JPEG's frame header (SOF0) says height then width.
std::vector<uint8_t> JpegWithSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height)
{
    for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> data, size_t size)
{
    data.resize(size);
    return data;
}

std::vector<uint8_t> TwoZoq(std::vector<uint8_t> packed, int patchAt, uint32_t value)
{
    for (int i = 0; i < 4 && patchAt >= 0; ++i)
        packed[static_cast<size_t>(patchAt + i)] = static_cast<uint8_t>(value >> (8 * i));
    return packed;
}

TEST(ImageDecode, BrokenDataFailsCleanly)
{
    const std::vector<uint8_t> pixels = VariedPixels(40, 30);
    const std::vector<uint8_t> png = EncodePng(PNG_FORMAT_RGBA, 40, 30, pixels.data());
    const std::vector<uint8_t> packed = gamedata::EncodeFioqBzip2(pixels.data(), 40, 30);
    const GifColorType colours[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    const std::vector<uint8_t> gif = EncodeGif(4, 3, GifFrame{0, 0, 4, 3, std::vector<uint8_t>(12, 1)}, colours);
    std::vector<uint8_t> grey(64 * 64);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> jpeg = EncodeJpeg(64, 64, 1, grey.data());
    // A 65535 x 65535 screen and image over the data of 4 x 3 pixels (the
    // image descriptor follows the 13-byte header and the 4-colour map).
    std::vector<uint8_t> hugeGif = gif;
    EXPECT_EQ(hugeGif[25], 0x2C);
    for (const size_t at : {6, 7, 8, 9, 30, 31, 32, 33}) hugeGif[at] = 0xFF;
    // The screen alone vast, its image as small as before: a GIF as good as
    // any, but not once it is cut short.
    std::vector<uint8_t> vastScreen = gif;
    for (const size_t at : {6, 7, 8, 9}) vastScreen[at] = 0xFF;
    std::vector<uint8_t> innerMismatch = gamedata::EncodeFioqBzip2(pixels.data(), 40, 30);
    innerMismatch[4] = 41;  // the outer header says 41 wide, the image inside 40
    struct BrokenCase {
        const char* name;
        std::vector<uint8_t> data;
    };
    const std::vector<BrokenCase> cases = {
        {"png cut in its header", Cut(png, 20)},
        {"png cut in its pixels", Cut(png, png.size() / 2)},
        {"png larger than its data could hold", PngWithSize(png, 8000, 8000)},
        {"png of a vast size over little data", PngWithSize(png, 0x7FFFFFFF, 0x7FFFFFFF)},
        {"png damaged signature", TwoZoq(png, 4, 0)},
        {"fioq header cut", Cut(FioqBytes(2, 2, {}), 9)},
        {"fioq of no size", FioqBytes(0, 5, {0x40})},
        {"fioq larger than its ops could fill", FioqBytes(1000, 1000, std::vector<uint8_t>(10, 0xFF))},
        {"fioq of the largest size over few ops", FioqBytes(65535, 65535, std::vector<uint8_t>(64, 0x7F))},
        {"2zoq cut in its stream", Cut(packed, packed.size() - 8)},
        {"2zoq claiming a huge unpacked size", TwoZoq(packed, 8, 0xFFFFFFF0u)},
        {"2zoq of the largest size claiming a huge unpacked size",
         TwoZoq(TwoZoq(packed, 4, 0xFFFFFFFFu), 8, 0xFFFFFFF0u)},
        {"2zoq claiming too small an unpacked size", TwoZoq(packed, 8, 20)},
        {"2zoq whose image differs from its header", innerMismatch},
        {"gif cut", Cut(gif, gif.size() / 2)},
        {"gif header only", Cut(gif, 8)},
        {"gif image larger than its data", hugeGif},
        {"gif of a vast screen without its trailer", Cut(vastScreen, vastScreen.size() - 1)},
        {"gif without its trailer", Cut(gif, gif.size() - 1)},
        {"jpeg cut in its header", Cut(jpeg, 30)},
        {"jpeg cut in its pixels", Cut(jpeg, jpeg.size() - 40)},
        {"jpeg of a vast size cut in its pixels", JpegWithSize(Cut(jpeg, jpeg.size() - 40), 60000, 60000)},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The exact size on the heap, so a read past the end is seen.
        auto* exact = new uint8_t[c.data.size()];
        std::memcpy(exact, c.data.data(), c.data.size());
        const uint32_t kind = KindOf(c.data);
        int32_t width = 0;
        int32_t height = 0;
        int64_t used = 0, free = 0, peakBefore = 0, peakAfter = 0;
        MemoryManager::GetTotals(&used, &free, &peakBefore);
        uint8_t* decoded = ImageData_Decode(kind, exact, static_cast<uint32_t>(c.data.size()), true, &width, &height);
        MemoryManager::GetTotals(&used, &free, &peakAfter);
        EXPECT_EQ(decoded, nullptr);
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
        // A size the data cannot fill allocates no more than the data gave.
        EXPECT_LT(peakAfter - peakBefore, int64_t{64} << 20);
        ImageData_Free(kind, decoded);
        delete[] exact;
    }
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(Image_DecodePNG(nullptr, 0, &width, &height, false), nullptr);
    EXPECT_EQ(Image_DecodeQOI(nullptr, 0, &width, &height, false), nullptr);
    EXPECT_EQ(ReadGIF(nullptr, 0, &width, &height, false, true), nullptr);
    EXPECT_EQ(ReadJPEG(nullptr, 0, &width, &height, false), nullptr);
    EXPECT_FALSE(Image_GetPNGSize(png.data(), 12, &width, &height));
    EXPECT_EQ(width, -1);
}

// An image of any size is read, whatever the largest texture: strips far
// wider than any texture, a PNG wider than 16 bits of pixels, a GIF screen
// far larger than the one small image its data holds, a JPEG whose data
// stops at a marker long before its rows do (libjpeg fills the rest); a
// header's size is read as it is.
TEST(ImageDecode, ImagesOfAnySizeAreRead)
{
    struct LargeCase {
        const char* name;
        std::vector<uint8_t> data;
        int32_t width, height;
        uint32_t last;  // the bottom-right pixel
    };
    const int32_t wide = 70000;
    std::vector<uint8_t> strip(static_cast<size_t>(wide) * 2 * 4);
    for (size_t i = 0; i < strip.size(); i += 4) strip[i] = static_cast<uint8_t>(i / 4 % wide >= wide / 2 ? 200 : 0);
    for (size_t i = 3; i < strip.size(); i += 4) strip[i] = 255;
    std::vector<uint8_t> greys(static_cast<size_t>(20000) * 8, 0x80);
    const GifColorType colours[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    // 65535 x 64 opaque black pixels in long runs of 8224.
    const uint64_t pixels = uint64_t{65535} * 64;
    std::vector<uint8_t> runs;
    for (uint64_t i = 0; i < (pixels + 8223) / 8224; ++i) runs.insert(runs.end(), {0x7F, 0xFF});
    std::vector<uint8_t> grey16(16 * 16, 0x80);
    const std::vector<LargeCase> cases = {
        {"png strip", EncodePng(PNG_FORMAT_RGBA, wide, 2, strip.data()), wide, 2, 0xC80000FFu},
        {"jpeg strip", EncodeJpeg(20000, 8, 1, greys.data()), 20000, 8, 0x808080FFu},
        {"gif strip", EncodeGif(20000, 1, GifFrame{0, 0, 20000, 1, std::vector<uint8_t>(20000, 3)}, colours), 20000,
         1, 0x0A0B0CFFu},
        {"fioq of the widest", FioqBytes(65535, 64, runs), 65535, 64, 0x000000FFu},
        {"gif screen far larger than its image",
         EncodeGif(3000, 2000, GifFrame{2996, 1997, 4, 3, std::vector<uint8_t>(12, 1)}, colours), 3000, 2000,
         0x040506FFu},
        {"jpeg whose data stops at a marker", JpegWithSize(EncodeJpeg(16, 16, 1, grey16.data()), 2000, 1000), 2000,
         1000, 0x808080FFu},
    };
    for (const LargeCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t w = 0;
        int32_t h = 0;
        EXPECT_TRUE(ImageData_GetSize(KindOf(c.data), c.data.data(), static_cast<uint32_t>(c.data.size()), &w, &h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        Decoded image;
        Decode(c.data, &image);
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.At(c.width - 1, c.height - 1), c.last);
    }

    // Halved by the global scale, each pixel still comes from its own two
    // columns however wide the source.
    Image_SetGlobalTextureScale(2);
    Decoded halved;
    Decode(cases[0].data, &halved, true);
    Image_SetGlobalTextureScale(1);
    ASSERT_NE(halved.pixels, nullptr);
    EXPECT_EQ(halved.width, wide / 2);
    EXPECT_EQ(halved.height, 1);
    EXPECT_EQ(halved.At(wide / 4 - 1, 0), 0x000000FFu);
    EXPECT_EQ(halved.At(wide / 4 + 1, 0), 0xC80000FFu);
    EXPECT_EQ(halved.At(wide / 2 - 1, 0), 0xC80000FFu);

    std::vector<uint8_t> grey(16 * 16, 0x80);
    const std::vector<uint8_t> jpeg = JpegWithSize(EncodeJpeg(16, 16, 1, grey.data()), 60000, 50000);
    int32_t w = 0;
    int32_t h = 0;
    EXPECT_TRUE(Image_GetJPEGSize(jpeg.data(), static_cast<uint32_t>(jpeg.size()), &w, &h));
    EXPECT_EQ(w, 60000);
    EXPECT_EQ(h, 50000);
}

// Decoders report their failures on the error console.
TEST(ImageDecode, FailuresAreReportedOnTheErrorConsole)
{
    const std::vector<uint8_t> pixels = VariedPixels(8, 4);
    const std::vector<uint8_t> png = EncodePng(PNG_FORMAT_RGBA, 8, 4, pixels.data());
    const GifColorType colours[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    const std::vector<uint8_t> gif = EncodeGif(4, 3, GifFrame{0, 0, 4, 3, std::vector<uint8_t>(12, 1)}, colours);
    std::vector<uint8_t> notPng = png;
    notPng[5] = 0;
    struct ReportCase {
        const char* name;
        std::vector<uint8_t> data;
        const char* line;
    };
    const std::vector<ReportCase> cases = {
        {"damaged signature", notPng, "Not a PNG\n"},
        {"png cut", Cut(png, png.size() / 2), "ReadPNG :: a PNG error occured\n"},
        {"gif cut", Cut(gif, gif.size() - 1), "ReadGIF :: a GIF error occured\n"},
    };
    tagIConsole* saved = g_ErrorConsole;
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::CapturingConsole errors;
        g_ErrorConsole = &errors;
        Decoded image;
        Decode(c.data, &image);
        g_ErrorConsole = saved;
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(errors.text, c.line);
    }
}

// A "fioq" image whose ops stop early is not refused: what its ops wrote is
// kept and the rest stays transparent, and nothing past the data is read.
TEST(ImageDecode, FioqCutShortKeepsWhatItsOpsWrote)
{
    const std::vector<uint8_t> data = FioqBytes(3, 1, {0xF8, 9, 0xFF, 1});
    auto* exact = new uint8_t[data.size()];
    std::memcpy(exact, data.data(), data.size());
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = Image_DecodeQOI(exact, static_cast<uint32_t>(data.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(PixelAt(pixels, width, 0, 0), 0x090000FFu);
    EXPECT_EQ(PixelAt(pixels, width, 1, 0), 0u);
    Image_FreeQOI(pixels);
    delete[] exact;
}

// A JPEG of 12-bit samples, which this libjpeg cannot decode: a fatal
// library error.
std::vector<uint8_t> JpegOfTwelveBitSamples()
{
    std::vector<uint8_t> grey(8 * 8, 0x40);
    std::vector<uint8_t> jpeg = EncodeJpeg(8, 8, 1, grey.data());
    for (size_t i = 2; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 4] = 12;
            break;
        }
    }
    return jpeg;
}

void RecordJpegJob(uint8_t* pixels, int32_t width, int32_t, uint64_t user)
{
    *reinterpret_cast<int32_t*>(user) = pixels == nullptr ? width : 1;
    Image_FreeJPEG(pixels);
}

// A fatal libjpeg error is a runtime error with the library's text where
// the pixels are asked for at once (a page put on the device, a sprite
// added); a decode job only reports the failure to its completion.
TEST(ImageDecode, JpegFatalErrorIsRaisedButAJobOnlyFails)
{
    const std::vector<uint8_t> jpeg = JpegOfTwelveBitSamples();
    const bool savedThrow = g_ErrorsThrow;
    g_ErrorsThrow = true;
    std::string message;
    Decoded image;
    try {
        Decode(jpeg, &image);
    } catch (OVQWLException& exception) {
        message = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
    }
    EXPECT_EQ(message, "Unsupported JPEG data precision 12");
    EXPECT_EQ(image.pixels, nullptr);

    JobManager manager(0);
    JobManager* saved = g_pJobManager;
    g_pJobManager = &manager;
    int32_t outcome = 0;
    EXPECT_TRUE(Image_QueueDecodeJPEG(jpeg.data(), static_cast<uint32_t>(jpeg.size()), RecordJpegJob,
                                      reinterpret_cast<uint64_t>(&outcome), -1, true));
    EXPECT_NO_THROW(manager.RunMainThreadJobs(1'000'000));
    g_pJobManager = saved;
    g_ErrorsThrow = savedThrow;
    EXPECT_EQ(outcome, -1);
}

struct JobResult {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t user = 0;
};

JobResult s_jobResults[4];

void RecordDecodedJob(uint8_t* pixels, int32_t width, int32_t height, uint64_t user)
{
    s_jobResults[user] = JobResult{pixels, width, height, user};
}

// Jobs hand their result to the completion with the caller's value; a
// failed decode reports null and -1 sizes. The jobs run on the main
// thread's queue here, which has no worker.
TEST(ImageDecode, DecodeJobsCompleteWithTheirResult)
{
    JobManager manager(0);
    JobManager* saved = g_pJobManager;
    g_pJobManager = &manager;
    const std::vector<uint8_t> pixels = VariedPixels(6, 5);
    const std::vector<uint8_t> fioq = gamedata::EncodeFioq(pixels.data(), 6, 5);
    const std::vector<uint8_t> png = EncodePng(PNG_FORMAT_RGBA, 6, 5, pixels.data());
    const std::vector<uint8_t> broken = Cut(png, 40);
    EXPECT_TRUE(Image_QueueDecode(fioq.data(), static_cast<uint32_t>(fioq.size()), RecordDecodedJob, 1, -1, true));
    EXPECT_TRUE(Image_QueueDecode(png.data(), static_cast<uint32_t>(png.size()), RecordDecodedJob, 2, -1, true));
    EXPECT_TRUE(
        Image_QueueDecodePNG(broken.data(), static_cast<uint32_t>(broken.size()), RecordDecodedJob, 3, -1, true));
    EXPECT_FALSE(Image_QueueDecode(broken.data(), 3, RecordDecodedJob, 3, -1, true));
    EXPECT_FALSE(Image_QueueDecodeQOI(fioq.data(), static_cast<uint32_t>(fioq.size()), nullptr, 3, -1, true));
    manager.RunMainThreadJobs(1'000'000);
    g_pJobManager = saved;
    for (uint64_t user : {1u, 2u}) {
        ASSERT_NE(s_jobResults[user].pixels, nullptr);
        EXPECT_EQ(s_jobResults[user].width, 6);
        EXPECT_EQ(std::memcmp(s_jobResults[user].pixels, pixels.data(), pixels.size()), 0);
    }
    EXPECT_EQ(s_jobResults[3].pixels, nullptr);
    EXPECT_EQ(s_jobResults[3].width, -1);
    Image_FreeQOI(s_jobResults[1].pixels);
    Image_FreePNG(s_jobResults[2].pixels);
}

}  // namespace
