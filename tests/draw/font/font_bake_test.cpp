// A font baked by the game-data writer reads back with the metrics FreeType
// gives for that face and size, and font_add of the same file agrees.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "runner/draw/font/font.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "tests/draw/font/font_test_support.h"
#include "tools/gamedata/game_description.h"

namespace {

using font_test::FontFixture;
using font_test::kDejaVuFolder;

// The bake test writes a game with one font, loads it and measures sample characters three ways:
// with FreeType directly, from the loaded glyph records, and from the same file added at run time.
// FreeTypeGlyph gives the reference in whole pixels at whatever size the face holds, so the face
// must be sized first. A second test feeds JSON to the description parser alone and loads no font.
struct Expected {
    int w, h, shift, offset;
};

// What FreeType says of one character when rendered as the glyph cache renders it.
Expected FreeTypeGlyph(FT_Face face, uint32_t character)
{
    EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, character), FT_LOAD_DEFAULT), 0);
    EXPECT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_GlyphSlot slot = face->glyph;
    // FreeType metrics count 64 units to a pixel, so adding 63 before the shift rounds up. The gap
    // is the empty space between the ascender and the glyph's top: an ascender of 900 and a
    // bearing of 700 give 263 >> 6, or 4 pixels. A glyph that rises above the ascender gets 0, not
    // a negative gap.
    const int gap =
        std::max<int>(0, static_cast<int>((face->size->metrics.ascender - slot->metrics.horiBearingY + 63) >> 6));
    const int rows = static_cast<int>(slot->bitmap.rows);
    // Height runs from the ascender down to the last bitmap row, so a gap of 4 and 11 rows make
    // 15. A glyph without rows, such as the space, has height 0 and not the gap.
    return {static_cast<int>(slot->bitmap.width), rows > 0 ? gap + rows : 0,
            static_cast<int>((slot->metrics.horiAdvance + 63) >> 6),
            static_cast<int>((slot->metrics.horiBearingX + 63) >> 6)};
}

class FontBake : public FontFixture {};

TEST_F(FontBake, WriterFontsCarryFreeTypeMetricsAndMatchFontAdd)
{
    const std::string file = std::string(kDejaVuFolder) + "DejaVuSans.ttf";
    gamedata::GameDescription description;
    gamedata::FontDescription baked;
    baked.name = "fnt_body";
    baked.file = file;
    baked.size = 15.0f;
    baked.extraCharacters = {0x25AF};
    // The empty entry still takes index 0, which is why the count below is 2 while only font 1
    // exists.
    description.fonts = {std::nullopt, baked};
    ASSERT_TRUE(Load(gamedata::WriteGameData(description))) << m_console.text;
    ASSERT_EQ(Font_Count(), 2);
    EXPECT_FALSE(Font_Exists(0));
    CFontQW* font = Font_Get(1);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(Font_GetName(1), "fnt_body");
    EXPECT_STREQ(font->GetFontName(), "DejaVu Sans");
    // No range is set above, so the default 32 to 126 gives 95 characters, and the extra 0x25AF
    // makes 96.
    EXPECT_EQ(font->glyphCount, 126 - 32 + 1 + 1);
    ASSERT_NE(font->pageEntry, nullptr);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
    // 15 points at 96 dots per inch is 20 pixels to the em. This must match the baked size and the
    // size passed to AddFont, or the metrics cannot agree.
    ASSERT_EQ(FT_Set_Char_Size(face, 0, 15 * 64, 96, 96), 0);
    EXPECT_EQ(font->lineHeight, static_cast<int>((face->size->metrics.height + 63) >> 6));

    const int32_t added = AddFont("DejaVuSans.ttf", 15.0);
    ASSERT_GE(added, 2) << m_console.text;
    CFontQW* runtime = Font_Get(added);
    EXPECT_EQ(runtime->lineHeight, font->lineHeight);

    // '~' is the last character of the default range, and 0x25AF is found only through the extra
    // characters.
    for (uint32_t character : {uint32_t{'A'}, uint32_t{'g'}, uint32_t{'j'}, uint32_t{'W'}, uint32_t{'1'}, uint32_t{'.'},
                               uint32_t{'~'}, uint32_t{0x25AF}}) {
        const Expected expected = FreeTypeGlyph(face, character);
        const FontGlyph* read = font->FindGlyph(static_cast<int32_t>(character));
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->character, character);
        EXPECT_EQ(read->w, expected.w) << character;
        EXPECT_EQ(read->h, expected.h) << character;
        EXPECT_EQ(read->shift, expected.shift) << character;
        EXPECT_EQ(read->offset, expected.offset) << character;
        // The glyph lies inside the atlas the entry covers.
        EXPECT_LE(read->x + read->w, font->pageEntry->w);
        EXPECT_LE(read->y + read->h, font->pageEntry->h);

        const FontGlyph* rendered = runtime->FindGlyph(static_cast<int32_t>(character));
        ASSERT_NE(rendered, nullptr);
        EXPECT_TRUE(rendered->IsCached());
        EXPECT_EQ(rendered->w, read->w) << character;
        EXPECT_EQ(rendered->h, read->h) << character;
        EXPECT_EQ(rendered->shift, read->shift) << character;
        EXPECT_EQ(rendered->offset, read->offset) << character;
    }

    // Kerning pairs, where the face has them, agree too.
    if (FT_HAS_KERNING(face)) {
        // Two fonts without any pairs would agree trivially, so the total must end above 0.
        int pairsSeen = 0;
        for (uint32_t character = 'A'; character <= 'z'; ++character) {
            const FontGlyph* read = font->FindGlyph(static_cast<int32_t>(character));
            const FontGlyph* rendered = runtime->FindGlyph(static_cast<int32_t>(character));
            // The counts must match before the loop, since one index reads both pair lists.
            ASSERT_EQ(read->kerningCount, rendered->kerningCount) << character;
            for (int i = 0; i < read->kerningCount; ++i) {
                EXPECT_EQ(read->Pairs()[i].character, rendered->Pairs()[i].character);
                EXPECT_EQ(read->Pairs()[i].amount, rendered->Pairs()[i].amount);
            }
            pairsSeen += read->kerningCount;
        }
        EXPECT_GT(pairsSeen, 0);
    }
    // The face is released first because closing the library also destroys the faces it still
    // owns.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(FontDescriptionJson, ReadsFontsAndRefusesMistakes)
{
    gamedata::GameDescription description;
    std::string error;
    ASSERT_TRUE(gamedata::ParseGameDescription(
        R"({"fonts": [null, {"name": "fnt_ui", "file": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "size": 20,
            "first": 32, "last": 127, "extra": [9647], "bold": true, "sdf_spread": 8, "typeface": "Face"}]})",
        &description, &error))
        << error;
    ASSERT_EQ(description.fonts.size(), 2u);
    EXPECT_FALSE(description.fonts[0]);
    EXPECT_EQ(description.fonts[1]->name, "fnt_ui");
    EXPECT_FLOAT_EQ(description.fonts[1]->size, 20.0f);
    EXPECT_EQ(description.fonts[1]->extraCharacters, std::vector<uint32_t>{9647});
    EXPECT_TRUE(description.fonts[1]->bold);
    EXPECT_EQ(description.fonts[1]->sdfSpread, 8);

    // Each text holds one mistake: no name, no file, an unknown key, and a last character of
    // 70000, which does not fit in 16 bits.
    for (const char* wrong : {R"({"fonts": [{"file": "x.ttf"}]})", R"({"fonts": [{"name": "f"}]})",
                              R"({"fonts": [{"name": "f", "file": "x.ttf", "colour": 1}]})",
                              R"({"fonts": [{"name": "f", "file": "x.ttf", "last": 70000}]})"}) {
        gamedata::GameDescription ignored;
        EXPECT_FALSE(gamedata::ParseGameDescription(wrong, &ignored, &error)) << wrong;
    }
}

}  // namespace
