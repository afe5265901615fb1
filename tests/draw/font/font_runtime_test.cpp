// Run-time fonts: finding the file, glyph records and kerning, the glyph
// cache's reuse of cells, mono rendering, glyphs too big for the cache, SDF,
// and the table and FreeType started afresh by a load and a run's end.
#include <string>

#include "runner/draw/font/font.h"
#include "runner/draw/font/font_freetype.h"
#include "runner/draw/font/font_sdf.h"
#include "runner/draw/font/font_table.h"
#include "runner/draw/font/font_textures.h"
#include "runner/gfx/texture/texture.h"
#include "tests/draw/font/font_test_support.h"
#include "tools/gamedata/game_description.h"

namespace {

using font_test::FontFixture;

// Alpha of the glyph's rectangle in the cache, row by row.
std::string CachedImage(const CFontQW& font, const FontGlyph& glyph)
{
    const Texture* page = FontTexture_Get(font.texture);
    std::string image;
    for (int y = glyph.y; y < glyph.y + glyph.h; ++y)
        for (int x = glyph.x; x < glyph.x + glyph.w; ++x)
            image.push_back(static_cast<char>(page->pixels[(static_cast<size_t>(y) * page->width + x) * 4 + 3]));
    return image;
}

class FontRuntime : public FontFixture {
protected:
    void TearDown() override
    {
        Font_SetAddAntialias(true);
        FontFixture::TearDown();
    }
};

TEST_F(FontRuntime, MissingFilesAreRefusedAndTheTableStaysAsItWas)
{
    EXPECT_EQ(AddFont("DejaVuSans.ttf", 12), 0);
    EXPECT_EQ(AddFont("no_such_font_file.ttf", 12), -1);
    EXPECT_NE(m_console.text.find("FreeType :: unable to find font file no_such_font_file.ttf"), std::string::npos);
    EXPECT_EQ(AddFont("../../etc/passwd", 12), -1);
    EXPECT_EQ(Font_Count(), 1);
    // The plain name is tried with ".ttf" added.
    EXPECT_EQ(AddFont("DejaVuSansMono", 12), 1);
    EXPECT_STREQ(Font_GetName(1), "__newfont1");
    EXPECT_STREQ(Font_Get(1)->GetFontName(), "DejaVuSansMono");
}

TEST_F(FontRuntime, RecordsCoverTheWholeMapAndPairsOnlyTheRange)
{
    const int32_t index = AddFont("DejaVuSans.ttf", 12, -5, 300);
    ASSERT_GE(index, 0);
    CFontQW* font = Font_Get(index);
    EXPECT_EQ(font->GetFirst(), 0);
    EXPECT_EQ(font->GetLast(), 255);
    EXPECT_TRUE(font->IsFreeType());
    EXPECT_GT(font->glyphCount, 1000);
    // A glyph is rendered only when it is first looked up.
    EXPECT_FALSE(font->glyphs[font->glyphCount / 2]->IsCached());

    const int32_t narrow = AddFont("DejaVuSans.ttf", 12, 65, 90);
    CFontQW* capitals = Font_Get(narrow);
    for (int32_t i = 0; i < capitals->glyphCount; ++i) {
        const FontGlyph* glyph = capitals->glyphs[i];
        const bool capital = glyph->character >= 65 && glyph->character <= 90;
        if (!capital) {
            EXPECT_EQ(glyph->kerningCount, 0) << glyph->character;
        }
        for (int32_t p = 0; p < glyph->kerningCount; ++p) {
            EXPECT_GE(glyph->Pairs()[p].character, 65);
            EXPECT_LE(glyph->Pairs()[p].character, 90);
        }
    }
    EXPECT_NE(capitals->FindGlyph(0x4E00), nullptr);  // a character DejaVu lacks draws as U+25AF
    EXPECT_EQ(capitals->FindGlyph(0x4E00)->character, 0x25AF);
}

TEST_F(FontRuntime, CellsAreReusedInAssignmentOrderAndGlyphsComeBackIntact)
{
    // At this size only a handful of cells fit the 1024-pixel cache.
    const int32_t index = AddFont("DejaVuSans.ttf", 150);
    ASSERT_GE(index, 0);
    CFontQW* font = Font_Get(index);
    FontGlyph* first = font->FindGlyph('A');
    const std::string firstImage = CachedImage(*font, *first);
    const int32_t cells = font->glyphCache.cellCount;
    ASSERT_GT(cells, 1);
    ASSERT_LT(cells, 40);
    for (int32_t c = 'B'; c < 'B' + cells; ++c) {
        const FontGlyph* glyph = font->FindGlyph(c);
        ASSERT_TRUE(glyph->IsCached()) << c;
    }
    EXPECT_FALSE(first->IsCached());  // its cell, assigned longest ago, went first
    EXPECT_EQ(font->FindGlyph('A'), first);
    EXPECT_TRUE(first->IsCached());
    EXPECT_EQ(CachedImage(*font, *first), firstImage);
    EXPECT_NE(firstImage.find_first_not_of('\0'), std::string::npos);
}

TEST_F(FontRuntime, WithoutAntialiasingGlyphsAreMono)
{
    Call("font_add_enable_aa", {R(0)});
    const int32_t index = AddFont("DejaVuSans.ttf", 20);
    CFontQW* font = Font_Get(index);
    EXPECT_EQ(font->antialias, 0);
    const std::string image = CachedImage(*font, *font->FindGlyph('R'));
    EXPECT_EQ(image.find_first_not_of(std::string("\0\xFF", 2)), std::string::npos);
    EXPECT_NE(image.find('\xFF'), std::string::npos);
}

TEST_F(FontRuntime, AGlyphLargerThanTheCacheStaysUncached)
{
    const int32_t index = AddFont("DejaVuSans.ttf", 900);
    ASSERT_GE(index, 0);
    CFontQW* font = Font_Get(index);
    const FontGlyph* glyph = font->FindGlyph('W');
    ASSERT_NE(glyph, nullptr);
    EXPECT_FALSE(glyph->IsCached());
    EXPECT_NE(m_console.text.find("ERROR: Font cache too small for font glyph - cache size is"), std::string::npos);
}

TEST_F(FontRuntime, SdfRerendersTheCacheWithTheSpread)
{
    const int32_t index = AddFont("DejaVuSans.ttf", 24);
    CFontQW* font = Font_Get(index);
    FontGlyph* glyph = font->FindGlyph('H');
    const int16_t plainWidth = glyph->w;
    font->SetSDF(true);
    EXPECT_TRUE(font->IsSDF());
    EXPECT_FALSE(glyph->IsCached());  // every glyph renders again
    font->FindGlyph('H');
    EXPECT_EQ(glyph->w, plainWidth + 2 * Font_CurrentSDFSpread());
    // A distance field has soft edges: alpha values between the extremes.
    const std::string image = CachedImage(*font, *glyph);
    EXPECT_NE(image.find_first_not_of(std::string("\0\xFF", 2)), std::string::npos);
    font->SetSDF(false);
    font->FindGlyph('H');
    EXPECT_EQ(glyph->w, plainWidth);
}

// A load empties the table before its chunks are read, even for a game
// without fonts; a run's end sets FreeType up afresh, back at its own spread.
TEST_F(FontRuntime, ALoadAndARunsEndEachStartTheFontsAfresh)
{
    ASSERT_EQ(AddFont("DejaVuSans.ttf", 12), 0);
    ASSERT_TRUE(Load(gamedata::WriteGameData(gamedata::GameDescription{}))) << m_console.text;
    EXPECT_EQ(Font_Count(), 0);

    CFontQW* font = Font_Get(AddFont("DejaVuSans.ttf", 12));
    ASSERT_NE(font, nullptr);
    const int32_t ownSpread = Font_CurrentSDFSpread();
    font->SetSDF(true);
    font->SetSDFSpread(ownSpread + 4);
    Font_BeginSDFDraw(font, false, nullptr);
    Font_EndSDFDraw();
    ASSERT_EQ(Font_CurrentSDFSpread(), ownSpread + 4);
    test_support::UnloadGame();
    EXPECT_EQ(Font_Count(), 0);
    EXPECT_EQ(Font_CurrentSDFSpread(), ownSpread);
}

}  // namespace
