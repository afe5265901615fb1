// Breaking text into lines, with and without a width limit, and the
// string_width and string_height measures.
#include <string>
#include <vector>

#include "tests/draw/text/text_test_support.h"

namespace {

using text_test::LinesOf;
using text_test::TextFixture;
using Lines = std::vector<std::string>;

class TextLines : public TextFixture {
protected:
    Lines Split(const char* text, int32_t wrapWidth)
    {
        TextLineList lines;
        GR_Text_SplitLines(text, wrapWidth, &lines);
        return LinesOf(lines);
    }
};

TEST_F(TextLines, BreaksAreCrLfAndTheirPairs)
{
    const struct {
        const char* text;
        Lines lines;
    } kCases[] = {
        {"A\nB", {"A", "B"}},
        {"A\r\nB", {"A", "B"}},
        {"A\n\rB", {"A", "B"}},
        {"A\rB", {"A", "B"}},
        {"A\n\nB", {"A", "", "B"}},
        {"A\r\n\r\nB", {"A", "", "B"}},
        {"A\r\n\nB", {"A", "", "B"}},
        {"A\n", {"A"}},
        {"\n", {""}},
        {"", {}},
        {"a  ", {"a  "}},  // unwrapped lines keep their spaces
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Split(c.text, -1), c.lines) << c.text;
        EXPECT_EQ(Split(c.text, 10000000), c.lines) << c.text;
    }
    TextLineList untouched;
    GR_Text_SplitLines("x", -1, &untouched);
    GR_Text_SplitLines(nullptr, -1, &untouched);
    EXPECT_EQ(LinesOf(untouched), Lines{"x"});
}

TEST_F(TextLines, WrappingBreaksAtSpacesAndKeepsLongWordsWhole)
{
    const int32_t a = Advance();
    const struct {
        const char* text;
        int32_t charactersWide;  // the limit, in advances
        Lines lines;
    } kCases[] = {
        {"one two", 4, {"one", "two"}},          // the space at the break belongs to neither
        {"abcdefgh ij", 4, {"abcdefgh", "ij"}},  // too long for a line: whole, on its own
        {"one\ttwo", 4, {"one\ttwo"}},           // only U+0020 is searched back for
        {"abcd", 4, {"abcd"}},                   // exactly as wide as the limit
        {"abcd ef", 4, {"abcd", "ef"}},
        {"ab  ", 4, {"ab"}},  // wrapped lines lose their trailing spaces
        {"a\nbcdefg hi", 4, {"a", "bcdefg", "hi"}},
        {"one\xC2\xA0two", 4, {"one\xC2\xA0two"}},  // a no-break space is no break
    };
    for (const auto& c : kCases) EXPECT_EQ(Split(c.text, c.charactersWide * a), c.lines) << c.text;
}

TEST_F(TextLines, ALimitTooSmallForOneCharacterStopsWithAConsoleLine)
{
    EXPECT_EQ(Split("abc", 0), Lines{});
    EXPECT_NE(m_console.text.find("string \"abc\" with width 0 - unable to fit"), std::string::npos) << m_console.text;
    // The lines made before it stay.
    m_console.text.clear();
    EXPECT_EQ(Split("\nabc", 0), Lines{""});
    EXPECT_NE(m_console.text.find("unable to fit"), std::string::npos);
}

TEST_F(TextLines, BreakSpaces)
{
    for (uint32_t c : {0x0u, 0x9u, 0xDu, 0x20u, 0x85u, 0x1680u, 0x180Eu, 0x2000u, 0x2006u, 0x2008u, 0x200Du, 0x2028u,
                       0x2029u, 0x205Fu, 0x3000u})
        EXPECT_TRUE(GR_Text_IsBreakSpace(c)) << std::hex << c;
    for (uint32_t c : {0x8u, 0xEu, 0xA0u, 0x2007u, 0x202Fu, 0x200Eu, uint32_t{'a'}})
        EXPECT_FALSE(GR_Text_IsBreakSpace(c)) << c;
}

TEST_F(TextLines, MeasuresFollowTheLines)
{
    const double a = Advance();
    const double h = LineHeight();
    EXPECT_EQ(Num("string_width", {S("ab\nabcd\nabc")}), 4 * a);
    EXPECT_EQ(Num("string_width", {S("")}), 0);
    EXPECT_EQ(Num("string_height", {S("a\nb\nc")}), 3 * h);
    EXPECT_EQ(Num("string_height", {S("")}), 0);
    EXPECT_EQ(Num("string_height_ext", {S("a\nb\nc"), R(20), R(-1)}), h + 2 * 20);
    // The _ext forms round halves away from zero: 20.5 is 21, -0.5 is -1 (the line height).
    EXPECT_EQ(Num("string_height_ext", {S("a\nb"), R(20.5), R(-1)}), h + 21);
    EXPECT_EQ(Num("string_height_ext", {S("a\nb"), R(-0.5), R(-1)}), 2 * h);
    EXPECT_EQ(Num("string_width_ext", {S("one two"), R(99), R(4 * a)}), 3 * a);
    EXPECT_EQ(Num("string_height_ext", {S("one two"), R(-1), R(4 * a)}), 2 * h);
    // string_width_ext's width is rounded, so 4.5 advances less a little still fits "abcd".
    EXPECT_EQ(Num("string_width_ext", {S("abcd ef"), R(0), R(4 * a - 0.5)}), 4 * a);
}

// The handlers check no count: an argument left out reads as undefined, a
// string as its text and a number as the getter's type error; extra ones
// are ignored.
TEST_F(TextLines, ArgumentsLeftOutReadAsUndefined)
{
    EXPECT_EQ(Num("string_width", {}), Num("string_width", {S("undefined")}));
    EXPECT_EQ(Call("string_height_ext", {S("a"), R(1)}).error,
              "string_height_ext argument 3 incorrect type (undefined) expecting a Number (OVGR)");
    EXPECT_EQ(Call("draw_text", {R(0), R(0)}).error, "");
    EXPECT_EQ(Num("string_width", {S("ab"), R(7)}), Num("string_width", {S("ab")}));
}

}  // namespace
