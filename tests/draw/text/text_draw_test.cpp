// Text on the OpenGL device: alignment, wrapping, transformed and coloured
// text and the fallback glyph against golden images, and the measures
// against what is drawn.
#include <string>

#include "tests/draw/text/text_draw_support.h"
#include "tests/support/golden_image.h"

namespace text_draw_test {

constexpr double kRed = 0x0000FF;
constexpr double kGreen = 0x00FF00;
constexpr double kBlue = 0xFF0000;
constexpr double kYellow = 0x00FFFF;

TEST_F(TextDrawTest, LeftCentredAndRightAlignedText)
{
    UseBakedDejaVu();
    const char* kWords[] = {"Left", "Centre", "Right"};
    for (int32_t align = 0; align < 3; ++align) {
        GR_Text_SetHalign(align);
        Call("draw_text", 64.0, 2.0 + 20.0 * align, Text(kWords[align]));
    }
    golden::Expect("text_align", ReadFrame(), kWidth, kHeight);
}

TEST_F(TextDrawTest, MultiLineTextWithAWidthLimit)
{
    UseBakedDejaVu();
    Call("draw_text_ext", 4.0, 2.0, Text("The quick\nbrown fox"), 12.0, 60.0);
    GR_Text_SetHalign(2);
    GR_Text_SetValign(2);
    Call("draw_text_ext", 124.0, 62.0, Text("lazy dogs sleep all day"), -1.0, 50.0);
    golden::Expect("text_wrap", ReadFrame(), kWidth, kHeight);
}

TEST_F(TextDrawTest, TransformedText)
{
    UseBakedDejaVu();
    Call("draw_text_transformed", 8.0, 40.0, Text("Turned"), 1.5, 1.0, 30.0);
    GR_Text_SetHalign(1);
    Call("draw_text_transformed", 92.0, 32.0, Text("Up\nside"), 1.0, 1.0, 90.0);
    golden::Expect("text_transformed", ReadFrame(), kWidth, kHeight);
}

TEST_F(TextDrawTest, ColouredText)
{
    UseBakedDejaVu();
    GR_Text_SetFont(1);
    Call("draw_text_colour", 4.0, 2.0, Text("Gradient"), kRed, kGreen, kBlue, kYellow, 1.0);
    Call("draw_text_transformed_colour", 4.0, 30.0, Text("Half"), 2.0, 1.0, 0.0, kGreen, kGreen, kRed, kRed, 0.5);
    golden::Expect("text_colour", ReadFrame(), kWidth, kHeight);
}

TEST_F(TextDrawTest, AMissingCharacterDrawsTheFallbackGlyph)
{
    UseBakedDejaVu();
    Call("draw_text", 4.0, 4.0,
         Text("a\xE4\xB8\xAD"
              "b"));  // U+4E2D was not baked
    // A font made at run time falls back alike.
    UseDejaVu("DejaVuSans.ttf", 14);
    Call("draw_text", 4.0, 30.0,
         Text("a\xE4\xB8\xAD"
              "b"));
    golden::Expect("text_fallback", ReadFrame(), kWidth, kHeight);
}

TEST_F(TextDrawTest, TheBuiltInFontDrawsWithoutAFontSet)
{
    const char* kWords[] = {"Left", "Centre", "Right"};
    for (int32_t align = 0; align < 3; ++align) {
        GR_Text_SetHalign(align);
        Call("draw_text", 64.0, 21.0 * align, Text(kWords[align]));
    }
    // Without U+25AF in the font, a missing character is skipped.
    GR_Text_SetHalign(0);
    Call("draw_text", 2.0, 0.0,
         Text("a\xE4\xB8\xAD"
              "b"));
    golden::Expect("text_builtin", ReadFrame(), kWidth, kHeight);
}

TEST_F(TextDrawTest, MeasuresAgreeWithTheDrawnExtents)
{
    UseDejaVu("DejaVuSans.ttf", 12);
    const char* kStrings[] = {"Hello", "WWW", "iii", "two\nlines", "a\nlonger one", "gjpqy"};
    for (const char* text : kStrings) {
        Graphics::Clear(0xFF000000u, 1.0f, 0, 3);
        constexpr int32_t kX = 10;
        constexpr int32_t kY = 6;
        Call("draw_text", static_cast<double>(kX), static_cast<double>(kY), Text(text));
        const Box box = LitBox(ReadFrame());
        const int32_t width = GR_Text_StringWidth(text, -1);
        const int32_t height = GR_Text_StringHeight(text, -1, -1);
        // Ink stays inside the measured block and reaches across most of it:
        // only the first glyph's bearing and the last one's are left blank.
        EXPECT_GE(box.left, kX) << text;
        EXPECT_LE(box.left, kX + 3) << text;
        EXPECT_LE(box.right, kX + width + 1) << text;
        EXPECT_GE(box.right, kX + width - 3) << text;
        EXPECT_GE(box.top, kY) << text;
        EXPECT_LE(box.bottom, kY + height) << text;
        EXPECT_GE(box.bottom, kY + height - GR_Text_GetFontObject()->GetLineHeight() / 2) << text;
    }
}

}  // namespace text_draw_test
