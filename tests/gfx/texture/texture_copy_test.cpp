// Copying pixels into a texture's CPU copy, and the CPU mip chain.
#include <string>
#include <vector>

#include "runner/gfx/texture/texture_mips.h"
#include "tests/gfx/texture/texture_test_support.h"

namespace {

// The CPU copy of an R8 texture, one text row per texture row.
std::vector<std::string> Rows(const Texture* texture)
{
    std::vector<std::string> rows;
    // R8 holds one byte per texel, so row y starts at y * width. The texture must have a CPU copy,
    // as pixels is read unchecked.
    for (uint32_t y = 0; y < texture->height; ++y)
        rows.emplace_back(reinterpret_cast<const char*>(texture->pixels) + y * texture->width, texture->width);
    return rows;
}

TEST_F(TextureTest, CopiedImagesAreExtendedByTheirEdgeWhereTheTextureIsLarger)
{
    // One character of source is one pixel, row after row; expected has one string for each row of
    // the texture, not of the image.
    struct Case {
        int32_t textureWidth, textureHeight;
        int32_t width, height;
        const char* source;
        std::vector<std::string> expected;
    };
    // In the first case the image rows are "ab" and "cd": each repeats its last pixel to fill
    // three columns, and the finished last row "cdd" is repeated below.
    const std::vector<Case> cases = {
        {3, 3, 2, 2, "abcd", {"abb", "cdd", "cdd"}},
        {3, 2, 2, 2, "abcd", {"abb", "cdd"}},
        {2, 3, 2, 2, "abcd", {"ab", "cd", "cd"}},
        {2, 2, 2, 2, "abcd", {"ab", "cd"}},
        // Wider than the texture: each row cut at its width, also the copy
        // of the last row below the image.
        {2, 3, 3, 2, "abcdef", {"ab", "de", "de"}},
        {2, 2, 3, 3, "abcdefghi", {"ab", "de"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Texture* texture = Own(Graphics::CreateTexture(c.textureWidth, c.textureHeight, 0, 0, 12));
        const std::string source = c.source;
        ASSERT_TRUE(Graphics::CopySurface(texture, 0, c.width, c.height, source.data(),
                                          static_cast<int32_t>(source.size()), 12));
        EXPECT_EQ(Rows(texture), c.expected);
    }
}

TEST_F(TextureTest, CopiesOfTheWrongFormatOrTooLittleDataAreRefused)
{
    Texture* texture = Own(Graphics::CreateTexture(2, 2, 0, 0, 6));
    const std::vector<uint8_t> pixels(16, 7);
    // All 16 bytes a 2 x 2 texture of four bytes a pixel needs are there, so the format alone is
    // at fault; the next refusal has the right format and one byte too few.
    EXPECT_FALSE(Graphics::CopySurface(texture, 0, 2, 2, pixels.data(), 16, 12));
    EXPECT_EQ(console.text, "Graphics::CopySurface - source buffer does not match format of destination texture\n");
    console.text.clear();
    EXPECT_FALSE(Graphics::CopySurface(texture, 0, 2, 2, pixels.data(), 15, 6));
    EXPECT_EQ(console.text,
              "Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
    // Nothing to copy into, or nothing to copy: done.
    Texture* target = Own(Graphics::CreateTexture(2, 2, 0, TEXCREATE_RENDER_TARGET, 6));
    // Both calls pass the mismatched format 12 and still succeed, so having nothing to do is
    // decided before the format is checked.
    EXPECT_TRUE(Graphics::CopySurface(target, 0, 2, 2, pixels.data(), 16, 12));
    EXPECT_TRUE(Graphics::CopySurface(texture, 0, 0, 2, nullptr, 0, 12));
    // The source bytes are all 7, so a 0 here shows that the refused copies wrote nothing to the
    // first byte.
    EXPECT_EQ(texture->pixels[0], 0);
}

TEST_F(TextureTest, CreatedTexturesAreLimitedToTheMaximumSize)
{
    Graphics::SetMaxTextureSize(64);
    TextureInfo info;
    const std::vector<uint8_t> pixels(100 * 2 * 4, 1);
    Texture* limited = Own(Graphics::CreateTextureRaw(pixels.data(), 800, 100, 2, &info, 6));
    Texture* target = Own(Graphics::CreateTexture(100, 2, 5, TEXCREATE_RENDER_TARGET | TEXCREATE_DEPTH, 6));
    Texture* empty = Own(Graphics::CreateTexture(0, 5, 0, 0, 9));
    // The limit is global and would reach later tests, so it is put back as soon as the three
    // textures exist.
    Graphics::SetMaxTextureSize(Graphics::kTextureSizeLimit);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.bitsPerPixel, 32);
    EXPECT_EQ(limited->width, 64u);
    // The first byte of the last pixel in the 64 wide row; the source is all ones, so scaling
    // leaves it 1.
    EXPECT_EQ(limited->pixels[63 * 4], 1);
    EXPECT_EQ(target->width, 100u) << "render targets are not limited";
    // The mip limit of 5 asked for above is not kept on a render target.
    EXPECT_EQ(target->mipLimit, 0u);
    EXPECT_EQ(target->flags, static_cast<uint32_t>(TEXTURE_WITH_DEPTH));
    // A zero width still gives a texture object with its format, but without pixels.
    EXPECT_EQ(empty->width, 0u);
    EXPECT_EQ(empty->pixels, nullptr);
    EXPECT_EQ(empty->format, 9u);
}

TEST(TextureMips, LevelsHalveTheLargerSideDownToOneWithinTheLimit)
{
    struct Case {
        int32_t width, height;
        uint32_t limit;
        int32_t levels;
    };
    // The count includes the full-size level: 16 x 4 goes 16, 8, 4, 2, 1, and 17 halves to 8, so
    // it has five as well. Limit 0 means no limit, limit 3 allows three levels below the first,
    // and a limit of 9 adds nothing to a 4 x 4 chain of three.
    for (const Case& c : {Case{1, 1, 0, 1}, Case{2, 1, 0, 2}, Case{16, 4, 0, 5}, Case{17, 3, 0, 5},
                          Case{1, 1024, 0, 11}, Case{1024, 1024, 3, 4}, Case{4, 4, 9, 3}})
        EXPECT_EQ(TextureMips_LevelCount(c.width, c.height, c.limit), c.levels) << c.width << "x" << c.height;
}

TEST(TextureMips, EachLevelIsTheMeanOfABoxOrOfTwoTexelsAlongALine)
{
    struct Case {
        int32_t width, height;
        std::vector<uint8_t> red;  // the red channel; the others are 0 and alpha 255
        int32_t outWidth, outHeight;
        std::vector<uint8_t> outRed;
    };
    // In the second case the boxes give (0 + 4 + 255 + 255) >> 2 = 128 and (8 + 12 + 1 + 2) >> 2 =
    // 5. An odd last row or column is left out: the 100s of the 3 x 3 case and the 250 of the 1 x
    // 3 case do not count. The pair 10 and 255 adds up to 265, more than a byte holds, before it
    // is halved to 132.
    const std::vector<Case> cases = {
        {2, 2, {1, 2, 3, 5}, 1, 1, {2}},  // (1 + 2 + 3 + 5) >> 2
        {4, 2, {0, 4, 8, 12, 255, 255, 1, 2}, 2, 1, {128, 5}},
        {3, 3, {9, 9, 100, 9, 9, 100, 100, 100, 100}, 1, 1, {9}},
        {4, 1, {1, 2, 10, 255}, 2, 1, {1, 132}},   // (a + b) >> 1 along a row
        {1, 4, {3, 4, 200, 100}, 1, 2, {3, 150}},  // and down a column
        {1, 3, {7, 9, 250}, 1, 1, {8}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels;
        for (uint8_t red : c.red) pixels.insert(pixels.end(), {red, 0, 0, 255});
        // The filler differs from the alpha of 255 checked below, so a texel that Halve leaves
        // unwritten is noticed.
        std::vector<uint8_t> out(static_cast<size_t>(c.outWidth * c.outHeight) * 4, 0xCD);
        int32_t width = 0;
        int32_t height = 0;
        TextureMips_Halve(pixels.data(), c.width, c.height, out.data(), &width, &height);
        EXPECT_EQ(width, c.outWidth);
        EXPECT_EQ(height, c.outHeight);
        std::vector<uint8_t> red;
        for (size_t i = 0; i < out.size(); i += 4) {
            red.push_back(out[i]);
            EXPECT_EQ(out[i + 3], 255);
        }
        EXPECT_EQ(red, c.outRed) << c.width << "x" << c.height;
    }
}

}  // namespace
