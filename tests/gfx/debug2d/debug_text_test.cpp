// The debug font's text and rectangles, drawn into a vertex store of the test's own.
#include <gtest/gtest.h>

#include <vector>

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/debug2d/debug_2d.h"

namespace debug_text_test {

// Draws debug text into a plain vector, so that positions, colours and texture coordinates can be
// read back. SetUp installs Alloc and Unalloc as the vertex source; drawn text then takes its
// vertices through them, six for each visible glyph, and the tests index g_store by that step.
// Vertices are added and given back at the end of the store, so a return has to match the latest
// request. The store and the call count are globals that SetUp empties.
std::vector<VertexTextured> g_store;
int32_t g_allocs = 0;

// The pointer holds until the next call, since growing the vector may move its storage.
void* Alloc(int32_t, Texture*, int32_t, int32_t count)
{
    ++g_allocs;
    const size_t start = g_store.size();
    g_store.resize(start + static_cast<size_t>(count));
    return g_store.data() + start;
}
void Unalloc(int32_t count) { g_store.resize(g_store.size() - static_cast<size_t>(count)); }

class DebugText : public testing::Test {
protected:
    void SetUp() override
    {
        static constexpr Debug2DVertexSource kSource = {Alloc, Unalloc};
        Debug2D_SetVertexSource(&kSource);
        g_store.clear();
        g_allocs = 0;
    }
    void TearDown() override { Debug2D_SetVertexSource(nullptr); }
};

TEST_F(DebugText, TabMovesToTheNextMultipleOf64AndSpacesGiveTheirVerticesBack)
{
    // A runs from 10 to 21, the tab goes on to 64, a multiple counted from x = 0 and not from the
    // text's start, and B ends at 75: 75 - 10 = 65.
    EXPECT_EQ(DebugOverlay_DrawText(10, 5, 1, 1, 0xFF00FF00u, "A\tB", -1), 65);
    // "A" and "B" drew; the tab's six vertices went back.
    ASSERT_EQ(g_store.size(), 12u);
    EXPECT_EQ(g_store[0].x, 10.0f);
    EXPECT_EQ(g_store[1].x, 21.0f);
    EXPECT_EQ(g_store[6].x, 64.0f);
    EXPECT_EQ(g_store[0].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(g_store[0].u, 14.0f / 256.0f);
    EXPECT_FLOAT_EQ(g_store[0].v, 32.0f / 128.0f);
    EXPECT_EQ(g_store[2].y, 5.0f + 13.0f);

    g_store.clear();
    // A is 11 wide and the space 7, all doubled: 44 + 14 = 58. The start at 3 is not part of the
    // result.
    EXPECT_EQ(DebugOverlay_DrawText(3, 0, 2, 1, 0xFFFFFFFFu, "A A", -1), 11 * 2 * 2 + 7 * 2);
    EXPECT_EQ(g_store.size(), 12u);
}

// The glyphs that sit apart in the image are drawn from their own places.
TEST_F(DebugText, TellingGlyphsAreDrawnFromTheirPlacesInTheImage)
{
    const struct {
        const char* text;
        float x, y, width, height;
    } cases[] = {
        {"!", 7, 2, 7, 13}, {"A", 14, 32, 11, 13}, {"W", 81, 48, 15, 15},
        {"m", 129, 65, 15, 14}, {"\x88", 134, 103, 13, 13},
    };
    for (const auto& c : cases) {
        g_store.clear();
        EXPECT_EQ(DebugOverlay_DrawText(0, 0, 1, 1, 0, c.text, -1), static_cast<int32_t>(c.width)) << c.text;
        ASSERT_EQ(g_store.size(), 6u) << c.text;
        EXPECT_FLOAT_EQ(g_store[0].u, c.x / 256.0f) << c.text;
        EXPECT_FLOAT_EQ(g_store[0].v, c.y / 128.0f) << c.text;
        // Vertex 2 is the corner opposite vertex 0, so the pair fixes the glyph's whole rectangle.
        EXPECT_FLOAT_EQ(g_store[2].u, (c.x + c.width) / 256.0f) << c.text;
        EXPECT_FLOAT_EQ(g_store[2].v, (c.y + c.height) / 128.0f) << c.text;
    }
    // Space only advances.
    g_store.clear();
    EXPECT_EQ(DebugOverlay_DrawText(0, 0, 1, 1, 0, " ", -1), 7);
    EXPECT_TRUE(g_store.empty());
}

TEST_F(DebugText, EmptyTextTakesNothingAndALimitCutsTheText)
{
    EXPECT_EQ(DebugOverlay_DrawText(10, 10, 1, 1, 0, "", -1), 0);
    EXPECT_EQ(g_allocs, 0);
    const int32_t width = DebugOverlay_DrawText(0, 0, 1, 1, 0, "abcdef", 3);
    EXPECT_EQ(g_store.size(), 18u);
    EXPECT_EQ(static_cast<uint32_t>(width), DebugOverlay_TextWidth("abc", -1));
    EXPECT_EQ(DebugOverlay_TextWidth("abcdef", 3), DebugOverlay_TextWidth("abc", 100));
}

TEST_F(DebugText, OutlinedTextIsTheWidthPlusTwoOverFiveCopies)
{
    EXPECT_EQ(DebugOverlay_DrawOutlinedText(20, 20, 0xFF000000u, 0xFFFFFFFFu, "%s", "OK"), 23);
    ASSERT_EQ(g_store.size(), 5u * 12u);
    EXPECT_EQ(g_store[0].x, 19.0f);
    EXPECT_EQ(g_store[0].colour, 0xFF000000u);
    // Four outline copies of 12 vertices come first, so the text itself starts at 48 and is drawn
    // over them.
    EXPECT_EQ(g_store[48].x, 20.0f);
    EXPECT_EQ(g_store[48].colour, 0xFFFFFFFFu);
    EXPECT_EQ(DebugOverlay_DrawOutlinedText(0, 0, 0, 0, nullptr), 0);
}

}  // namespace debug_text_test
