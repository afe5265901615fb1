// The glyph quads of one line, read from the open batch: corner ids,
// spacing of laid-out lines, the two paths of a turned line, gradient colours
// and the vertical placement of transformed and coloured blocks.
#include <cmath>
#include <vector>

#include "runner/gfx/batcher/batcher_internal.h"
#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/draw_colour.h"
#include "tests/draw/text/text_draw_support.h"

namespace {

class FontLine : public TextDrawTest {
protected:
    void SetUp() override
    {
        TextDrawTest::SetUp();
        font = Font_Get(UseDejaVu("DejaVuSansMono.ttf", 12));
        ASSERT_NE(font, nullptr);
        advance = static_cast<float>(font->GetCharWidth('a'));
    }
    void TearDown() override
    {
        g_TexturedQuadCornerIds = false;
        TextDrawTest::TearDown();
    }

    // Text as code points with a terminator.
    static std::vector<uint32_t> Line(const char* ascii)
    {
        std::vector<uint32_t> line;
        for (const char* c = ascii; *c != '\0'; ++c) line.push_back(static_cast<uint8_t>(*c));
        line.push_back(0);
        return line;
    }

    // The quads drawn since the last call, six vertices each.
    static std::vector<VertexTextured> Drawn()
    {
        const auto* first = reinterpret_cast<const VertexTextured*>(g_Batcher.staging);
        std::vector<VertexTextured> vertices(first, first + (g_Batcher.kind < 0 ? 0 : g_Batcher.count));
        Graphics::Flush();
        return vertices;
    }

    CFontQW* font = nullptr;
    float advance = 0.0f;
};

TEST_F(FontLine, SpacesDrawNothingAndCornerIdsMarkTheCorners)
{
    Graphics::Flush();
    g_TexturedQuadCornerIds = true;
    font->DrawLine(10, 10, Line("a b").data(), 0xFFFFFF, 1.0f);
    const std::vector<VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 12u);  // two quads: the space has no image
    // Triangles top-left, top-right, bottom-right and bottom-right, bottom-left, top-left.
    const uint32_t kCorners[6] = {0xFFFEFFFE, 0xFFFEFFFF, 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFEFFFE};
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].colour, kCorners[i % 6]) << i;
    // The second glyph stands two advances on.
    EXPECT_FLOAT_EQ(v[6].x - v[0].x, 2 * advance);
}

TEST_F(FontLine, LaidOutLinesAddCharacterAndWordSpacing)
{
    Graphics::Flush();
    font->DrawLineAt(0, 0, Line("a b").data(), 0xFFFFFF, 1.0f, 2.0f, 5.0f);
    const std::vector<VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[6].x - v[0].x, 2 * advance + 2 * 2 + 5);
}

TEST_F(FontLine, TurnedLinesAgreeOnBothSidesOfTheThreshold)
{
    Graphics::Flush();
    font->DrawLineTransformed(20, 20, Line("ab").data(), 1.5f, 2.0f, 0.0005f, 0xFFFFFF, 1.0f);
    const std::vector<VertexTextured> upright = Drawn();
    font->DrawLineTransformed(20, 20, Line("ab").data(), 1.5f, 2.0f, 0.002f, 0xFFFFFF, 1.0f);
    const std::vector<VertexTextured> turned = Drawn();
    ASSERT_EQ(upright.size(), 12u);
    ASSERT_EQ(turned.size(), 12u);
    // 0.0005 degrees keeps the quad upright; 0.002 turns it, by a hair.
    EXPECT_EQ(upright[0].y, upright[1].y);
    EXPECT_NE(turned[0].y, turned[1].y);
    for (size_t i = 0; i < upright.size(); ++i) {
        EXPECT_NEAR(upright[i].x, turned[i].x, 0.05f) << i;
        EXPECT_NEAR(upright[i].y, turned[i].y, 0.05f) << i;
        EXPECT_EQ(upright[i].u, turned[i].u);
    }
}

TEST_F(FontLine, GradientColoursFollowThePlaceAlongTheLine)
{
    Graphics::Flush();
    font->DrawLineColour(0, 0, Line("abcd").data(), 0x000000, 0x0000FF, 0x0000FF, 0x000000, 1.0f);
    const std::vector<VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 24u);
    // The second glyph starts a quarter of the way and ends halfway.
    EXPECT_EQ(v[6].colour, 0xFF000000u | Colour_Merge(0, 0xFF, 0.25f));
    EXPECT_EQ(v[7].colour, 0xFF000000u | Colour_Merge(0, 0xFF, 0.5f));
    EXPECT_EQ(v[10].colour, 0xFF000000u | Colour_Merge(0, 0xFF, 0.25f));  // bottom-left: c4 toward c3

    // A line of glyphs that do not advance spans nothing: its colours are the first ones.
    for (int32_t i = 0; i < font->glyphCount; ++i) font->FindGlyph(font->glyphs[i]->character);
    FontGlyph* glyph = font->FindGlyph('x');
    const int16_t shift = glyph->shift;
    glyph->shift = 0;
    font->DrawLineColour(0, 0, Line("x").data(), 0x0000FF, 0x00FF00, 0x00FF00, 0x0000FF, 1.0f);
    const std::vector<VertexTextured> flat = Drawn();
    glyph->shift = shift;
    ASSERT_EQ(flat.size(), 6u);
    EXPECT_EQ(flat[1].colour, 0xFF0000FFu);
}

TEST_F(FontLine, BlocksAreLiftedByTheirVerticalAlignment)
{
    const int32_t h = font->GetLineHeight();
    Graphics::Flush();
    GR_Text_Draw(0, 100, "a\na\na", -1, -1);
    std::vector<VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 18u);
    const float glyphTop = v[0].y - 100;  // where a glyph's quad starts below its line's top
    EXPECT_FLOAT_EQ(v[12].y - v[0].y, static_cast<float>(2 * h));
    GR_Text_SetValign(2);
    GR_Text_Draw(0, 100, "a\na\na", -1, -1);
    v = Drawn();
    EXPECT_FLOAT_EQ(v[0].y - glyphTop, static_cast<float>(100 - 3 * h));

    // Middle, separation 20: the plain form lifts by h / 2 + 20, the colour form by 3 * 20 / 2.
    GR_Text_SetValign(1);
    GR_Text_Draw(0, 100, "a\na\na", 20, -1);
    v = Drawn();
    EXPECT_FLOAT_EQ(v[0].y - glyphTop, 100 - static_cast<float>(h / 2 + 20));
    GR_Text_DrawColour(0, 100, "a\na\na", 20, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1.0f);
    const std::vector<VertexTextured> colour = Drawn();
    ASSERT_EQ(colour.size(), 18u);
    EXPECT_FLOAT_EQ(colour[0].y - glyphTop, 100 - 30.0f);
    // An empty line keeps its place: the third line is two separations below the first.
    GR_Text_SetValign(0);
    GR_Text_Draw(0, 0, "a\n\na", 20, -1);
    v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[6].y - v[0].y, 40.0f);
}

TEST_F(FontLine, TurnedBlocksStepAlongTheTurnedAxes)
{
    // At 90 degrees a line runs toward -y and the next line starts one step along +x.
    GR_Text_SetHalign(1);
    Graphics::Flush();
    GR_Text_DrawTransformed(50, 50, "ab\nab", 20, -1, 2.0f, 1.0f, 90.0f);
    const std::vector<VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 24u);
    EXPECT_NEAR(v[12].x - v[0].x, 20.0f, 0.001f);
    EXPECT_NEAR(v[12].y, v[0].y, 0.001f);
    EXPECT_LT(v[6].y, v[0].y);  // the second glyph lies further toward -y
    // Centred: the line starts w * xscale / 2 toward +y of its anchor.
    GR_Text_SetHalign(0);
    GR_Text_DrawTransformed(50, 50, "ab\nab", 20, -1, 2.0f, 1.0f, 90.0f);
    const std::vector<VertexTextured> left = Drawn();
    EXPECT_NEAR(v[0].y - left[0].y, 2 * advance * 2.0f / 2, 0.001f);
}

}  // namespace

namespace {

TEST_F(FontLine, AnSdfFontWithADropShadowDrawsItsLinesTwice)
{
    font->SetSDF(true);
    font->effects.enabled = true;
    font->effects.dropShadowOffsetX = 3;
    font->effects.dropShadowOffsetY = 4;
    Graphics::Flush();
    GR_Text_Draw(10, 10, "a", -1, -1);
    std::vector<VertexTextured> v = Drawn();
    ASSERT_EQ(v.size(), 6u);  // the shadow is off

    font->effects.dropShadowEnable = true;
    GR_Text_Draw(10, 10, "a", -1, -1);
    v = Drawn();
    ASSERT_EQ(v.size(), 12u);  // the shadow first, displaced, then the text
    EXPECT_FLOAT_EQ(v[0].x - v[6].x, 3.0f);
    EXPECT_FLOAT_EQ(v[0].y - v[6].y, 4.0f);

    TextLineList* none = nullptr;
    GR_Text_DrawLaidOut(0, 0, none, 0, nullptr);
    EXPECT_TRUE(Drawn().empty());
}

}  // namespace
