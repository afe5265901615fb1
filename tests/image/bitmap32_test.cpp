// CPU bitmaps: CBitmap32 made from colours, loaded images and rectangles,
// its background removal and edge smoothing, resizing and alpha masks; and
// the bitmap blocks TBitmap and BitmapLoader hand around.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "runner/image/bitmap32.h"
#include "runner/image/tbitmap.h"

namespace bitmap32_test {

// A TBitmap of the format holding the given rows (packed, top first).
std::unique_ptr<TBitmap> MakeBitmap(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& bytes)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetFormat(format);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    int32_t pitch = 0;
    uint8_t* base = bitmap->Lock(0, nullptr, &pitch);
    EXPECT_EQ(static_cast<size_t>(pitch) * height, bytes.size());
    std::memcpy(base, bytes.data(), bytes.size());
    return bitmap;
}

uint32_t At(const CBitmap32& bitmap, int32_t x, int32_t y) { return bitmap.Pixels()[y * bitmap.Width() + x]; }

TEST(Bitmap32, ColourBitmapsSwapRedAndBlueAndAreAtLeastOnePixel)
{
    const CBitmap32 filled(3, 2, 0x123456u);
    EXPECT_TRUE(filled.IsValid());
    EXPECT_EQ(filled.ByteSize(), 24u);
    EXPECT_EQ(At(filled, 2, 1), 0xFF563412u);
    const CBitmap32 thin(0, 2, 0xFFu);
    EXPECT_EQ(thin.Width(), 1);
    EXPECT_EQ(thin.Height(), 2);
    EXPECT_EQ(At(thin, 0, 1), 0xFFFF0000u);
}

TEST(Bitmap32, LoadedImagesBecomeOpaqueOrKeepTheirAlphaWhenDecoded)
{
    // 24-bit rows of 2 pixels: bytes b0 b1 b2 give 0xFF b2 b1 b0.
    const auto rgb = MakeBitmap(BITMAP_FORMAT_RGB24, 2, 1, {1, 2, 3, 4, 5, 6});
    const CBitmap32 fromRgb(rgb.get(), false, false);
    ASSERT_TRUE(fromRgb.IsValid());
    EXPECT_EQ(At(fromRgb, 0, 0), 0xFF030201u);
    EXPECT_EQ(At(fromRgb, 1, 0), 0xFF060504u);

    const auto rgba = MakeBitmap(BITMAP_FORMAT_RGBA32, 1, 2, {1, 2, 3, 0x40, 4, 5, 6, 0});
    const CBitmap32 opaque(rgba.get(), false, false);
    EXPECT_EQ(At(opaque, 0, 1), 0xFF060504u);
    const CBitmap32 decoded(rgba.get(), false, false, true);
    EXPECT_EQ(At(decoded, 0, 0), 0x40030201u);
    EXPECT_EQ(At(decoded, 0, 1), 0x00060504u);

    // Only 32-bit rows can be taken as decoded; 8-bit rows carry no colours here.
    EXPECT_FALSE(CBitmap32(rgb.get(), false, false, true).IsValid());
    const auto grey = MakeBitmap(3, 2, 1, {7, 8});
    EXPECT_FALSE(CBitmap32(grey.get(), false, false).IsValid());
    EXPECT_FALSE(CBitmap32(static_cast<const IBitmap*>(nullptr), false, false).IsValid());
}

TEST(Bitmap32, RemovingTheBackgroundClearsItsColourAndCopiesVisibleNeighbours)
{
    // The bottom-left pixel (0x000000) is the background, wherever else it appears.
    const auto image = MakeBitmap(BITMAP_FORMAT_RGB24, 3, 2,
                                  {0, 0, 0, 9, 9, 9, 0, 0, 0,  //
                                   0, 0, 0, 0, 0, 0, 5, 5, 5});
    const CBitmap32 bitmap(image.get(), true, false);
    const uint32_t expected[2][3] = {{0x00090909u, 0xFF090909u, 0x00090909u},
                                     // (0,1) has no visible neighbour: it keeps its colour
                                     {0x00000000u, 0x00050505u, 0xFF050505u}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(At(bitmap, x, y), expected[y][x]) << x << ", " << y;
}

TEST(Bitmap32, SmoothingTakesAlphaFromEveryNeighbourOfATransparentPixel)
{
    // A 3 x 3 decoded image whose centre alone is transparent; one corner has little alpha.
    std::vector<uint8_t> words(36, 0);
    for (int32_t i = 0; i < 9; ++i) {
        words[i * 4] = words[i * 4 + 1] = words[i * 4 + 2] = 200;
        words[i * 4 + 3] = i == 4 ? 0 : (i == 0 ? 40 : 255);
    }
    const auto alpha = MakeBitmap(BITMAP_FORMAT_RGBA32, 3, 3, words);
    const CBitmap32 smoothed(alpha.get(), false, true, true);
    // The corner at 40 loses 32 to the centre; the others lose 32 once.
    EXPECT_EQ(At(smoothed, 0, 0) >> 24, 8u);
    EXPECT_EQ(At(smoothed, 2, 2) >> 24, 223u);
    EXPECT_EQ(At(smoothed, 1, 1) >> 24, 0u);
    EXPECT_EQ(At(smoothed, 1, 1) & 0xFFFFFFu, 0xC8C8C8u);
}

TEST(Bitmap32, RectanglesMustLieWithinTheSource)
{
    std::vector<uint32_t> pixels(12);
    for (uint32_t i = 0; i < 12; ++i) pixels[i] = 0xFF000000u | i;
    const CBitmap32 source(4, 3, pixels.data());
    const CBitmap32 edge(source, 2, 1, 2, 2);  // reaches the right and bottom edges exactly
    ASSERT_TRUE(edge.IsValid());
    EXPECT_EQ(At(edge, 0, 0), 0xFF000006u);
    EXPECT_EQ(At(edge, 1, 1), 0xFF00000Bu);
    EXPECT_FALSE(CBitmap32(source, 3, 1, 2, 2).IsValid());
    EXPECT_FALSE(CBitmap32(source, 2, 2, 2, 2).IsValid());
    EXPECT_FALSE(CBitmap32(source, -1, 0, 1, 1).IsValid());
    EXPECT_FALSE(CBitmap32(CBitmap32(source, 9, 9, 1, 1), 0, 0, 1, 1).IsValid());
    const CBitmap32 copy(edge);
    EXPECT_EQ(At(copy, 1, 1), 0xFF00000Bu);
}

TEST(Bitmap32, BoundsResizeAndAlphaMasks)
{
    CBitmap32 clear(5, 4);
    int32_t box[4] = {-1, -1, -1, -1};
    EXPECT_FALSE(clear.ComputeOpaqueBounds(&box[0], &box[1], &box[2], &box[3]));
    clear.Pixels()[2 * 5 + 1] = 0x01000000u;
    clear.Pixels()[3 * 5 + 3] = 0xFF000000u;
    ASSERT_TRUE(clear.ComputeOpaqueBounds(&box[0], &box[1], &box[2], &box[3]));
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[1], 2);
    EXPECT_EQ(box[2], 3);
    EXPECT_EQ(box[3], 3);

    const uint32_t quad[4] = {1, 2, 3, 4};
    CBitmap32 grown(2, 2, quad);
    grown.Resize(4, 3);
    const uint32_t expected[3][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(At(grown, x, y), expected[y][x]) << x << ", " << y;
    EXPECT_EQ(grown.ByteSize(), 48u);

    CBitmap32 image(2, 1, 0xFFFFFFu);
    const uint32_t maskPixels[1] = {0xFF300060u};  // brightness (0x60 + 0 + 0x30) / 3 = 0x30
    image.ApplyAlphaFromBitmap(CBitmap32(1, 1, maskPixels));
    EXPECT_EQ(At(image, 0, 0), 0x30FFFFFFu);
    EXPECT_EQ(At(image, 1, 0), 0xFFFFFFFFu);  // outside the mask
}

TEST(Bitmap32, BlocksTravelBetweenBitmapsLoadersAndBack)
{
    const uint32_t pixels[6] = {1, 2, 3, 4, 5, 0xFF000006u};
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_CreateFromPixels(pixels, 3, 2));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GetFrameCount(), 1);
    EXPECT_EQ(loader->GetFrame(1), nullptr);
    std::unique_ptr<IBitmap> frame(loader->GetFrame(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 3);
    EXPECT_EQ(frame->GetHeight(), 2);
    const CBitmap32 decoded(frame.get(), false, false, true);
    EXPECT_EQ(At(decoded, 2, 1), 0xFF000006u);

    std::unique_ptr<IBitmap> back(decoded.ToIBitmap());
    TBitmap assigned;
    assigned.Assign(back.get());
    EXPECT_EQ(assigned.GetFormat(), BITMAP_FORMAT_RGBA32);
    int32_t pitch = 0;
    uint8_t* row = nullptr;
    assigned.Lock(1, &row, &pitch);
    uint32_t word = 0;
    std::memcpy(&word, row + 8, 4);
    EXPECT_EQ(word, 0xFF000006u);

    // A block whose header promises more rows than it holds is not taken.
    const size_t size = kBitmapBlockPixelOffset + 4;
    auto* block = new uint8_t[size]();
    const int32_t width = 4;
    const int32_t height = 4;
    std::memcpy(block + 8, &kBitmapBlockPixelOffset, 4);
    std::memcpy(block + 16, &width, 4);
    std::memcpy(block + 20, &height, 4);
    TBitmap attached;
    attached.Attach(block, size);
    size_t held = 1;
    EXPECT_EQ(attached.GetBlock(&held), nullptr);
    EXPECT_EQ(held, 0u);
}

TEST(Bitmap32, SizeAndFormatChangesCountAndKeepRowsInsideTheBlock)
{
    TBitmap bitmap;
    EXPECT_EQ(bitmap.ChangeCount(), -1);
    bitmap.SetWidth(3);
    bitmap.SetHeight(2);
    bitmap.SetFormat(1);
    int32_t pitch = 0;
    bitmap.Lock(0, nullptr, &pitch);
    EXPECT_EQ(pitch, 1);  // three 1-bit pixels still need a whole byte
    bitmap.SetFormat(BITMAP_FORMAT_RGBA32);
    bitmap.SetHeight(5);
    uint8_t* row = nullptr;
    bitmap.Lock(4, &row, &pitch);
    size_t size = 0;
    const uint8_t* block = bitmap.GetBlock(&size);
    EXPECT_EQ(pitch, 12);
    EXPECT_LE(row + pitch, block + size);
}

}  // namespace bitmap32_test
