// Paragraph layout: wrapping words to a frame, collapsing spaces, spacing
// lines and paragraphs, and aligning and justifying the block.
#include <string>
#include <vector>

#include "tests/draw/text/text_test_support.h"

namespace {

using text_test::LinesOf;
using text_test::TextFixture;
using Lines = std::vector<std::string>;

class TextLayout : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        a = static_cast<float>(Advance());
        lineHeight = static_cast<float>(Font_GetBuiltin()->lineHeight);
    }
    TextLineList lines;
    float widest = -1.0f;
    float height = -1.0f;
    float a = 0.0f;
    float lineHeight = 0.0f;
};

TEST_F(TextLayout, WordsWrapToTheFrameAndSpaceRunsCollapse)
{
    TextLayoutRequest request;
    request.frameWidth = 1000;
    request.wrap = true;
    GR_Text_Layout("Hello  world", &lines, request, &widest, &height);
    ASSERT_EQ(LinesOf(lines), Lines{"Hello world"});
    EXPECT_EQ(lines[0].wordCount, 2);
    EXPECT_EQ(lines[0].width, 11 * a);
    EXPECT_TRUE(lines[0].last);
    EXPECT_EQ(height, lineHeight);

    // Two words of two characters and a space fit in six advances, three do not.
    request.frameWidth = static_cast<int32_t>(6 * a);
    request.alignment = 3;  // justified
    request.lineSpacing = 2;
    request.paragraphSpacing = 10;
    GR_Text_Layout("aa bb cc dd\n\nwordtoolong x", &lines, request, &widest, &height);
    ASSERT_EQ(LinesOf(lines), (Lines{"aa bb", "cc dd", "wordtoolong", "x"}));
    const float step = lineHeight + 2;
    const float tops[] = {0, step, 2 * step + 10 + step + 10, 3 * step + 10 + step + 10};
    const bool last[] = {false, true, false, true};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].y, tops[i]) << i;
        EXPECT_EQ(lines[i].last, last[i]) << i;
    }
    // The first line of a paragraph spreads its words over the frame; a last line does not.
    EXPECT_EQ(lines[0].wordSpacing, a);
    EXPECT_EQ(lines[1].wordSpacing, 0.0f);
    EXPECT_EQ(lines[2].wordCount, 1);
    EXPECT_EQ(widest, 11 * a);
    EXPECT_EQ(height, 5 * step + 3 * 10 - 2 - 10);  // the blank paragraph takes a line and its spacing
}

TEST_F(TextLayout, AlignmentPlacesLinesInTheFrame)
{
    TextLayoutRequest request;
    request.frameWidth = static_cast<int32_t>(10 * a);
    request.frameHeight = 100;
    request.wrap = true;
    request.alignment = 2 | 2 << 8;  // right, bottom
    GR_Text_Layout("abcd\nab", &lines, request, &widest, &height);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0].x, 6 * a);
    EXPECT_EQ(lines[1].x, 8 * a);
    EXPECT_EQ(lines[0].y, 100 - 2 * lineHeight);
    request.alignment = 1 | 1 << 8;  // centred, middle
    GR_Text_Layout("abcd\nab", &lines, request, nullptr, nullptr);
    EXPECT_EQ(lines[1].x, 4 * a);
    EXPECT_EQ(lines[0].y, (100 - 2 * lineHeight) * 0.5f);

    // Unwrapped: no vertical alignment, the widest line is the reference, and
    // paragraph spacing moves nothing.
    request.wrap = false;
    request.alignment = 2 | 2 << 8;
    request.paragraphSpacing = 100;
    GR_Text_Layout("abcd\nab", &lines, request, &widest, &height);
    EXPECT_EQ(lines[0].y, 0);
    EXPECT_EQ(lines[1].y, lineHeight);
    EXPECT_EQ(lines[1].x, 2 * a);
    EXPECT_EQ(widest, 4 * a);
    EXPECT_EQ(height, 2 * lineHeight);

    TextLineList untouched;
    GR_Text_Layout(nullptr, &untouched, request, &widest, &height);
    EXPECT_EQ(untouched.Count(), 0);
}

}  // namespace
