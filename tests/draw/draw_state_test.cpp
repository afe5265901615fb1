// The draw state, the colour conversions and their built-ins.
#include <cmath>

#include "runner/bindings/builtin_groups.h"
#include "runner/draw/graphics_fast_entries.h"
#include "runner/gfx/draw_colour.h"
#include "runner/gfx/draw_state.h"
#include "tests/draw/draw_test_support.h"

namespace {

using draw_test::Arg;
using draw_test::DrawBuiltinsTest;

TEST_F(DrawBuiltinsTest, ColourBuiltinsGiveTheirComponentsAndConversions)
{
    struct Case {
        const char* name;
        std::vector<Arg> args;
        double expected;
    };
    const Case cases[] = {
        {"make_colour_rgb", {300, 0, 0}, 300},  // red 44 spills one into green
        {"make_color_rgb", {1, 2, 3}, 0x030201},
        {"make_colour_rgb", {0, 0, 255.9}, 0xFF0000},
        {"make_colour_hsv", {255, 255, 255}, 0x0000FF},  // hue 255 is 360 degrees: red
        {"make_colour_hsv", {-10, 300, 128}, 128},       // clamped to (0, 255, 128)
        {"make_colour_hsv", {85, 255, 255}, 0x00FF00},
        {"make_colour_hsv", {0, 0, 128}, 0x808080},
        {"make_colour_hsv", {NAN, 255, 255}, 0x0000FF},  // a hue that is no number falls in no sector: red
        {"merge_colour", {0x7F123456, 0, 0}, 0x123456},  // amount 0: the first colour without its top byte
        {"merge_colour", {0, 255, 0.5}, 128},            // 127.5 rounds to the even 128
        {"merge_colour", {0, 0x0000FF, 0.25}, 64},       // 63.75
        {"merge_color", {200, 0, 2}, 56},                // -200 wraps through the byte mask
        {"colour_get_red", {0x123456}, 0x56},
        {"color_get_green", {0x123456}, 0x34},
        {"colour_get_blue", {0x7F123456}, 0x12},
        {"colour_get_hue", {0x00FF00}, 85},
        {"colour_get_hue", {0x808080}, 0},  // grey
        {"colour_get_saturation", {0}, 0},  // black
        {"colour_get_saturation", {0x0000FF}, 255},
        {"colour_get_value", {0x0000FF}, 255},
        {"colour_get_value", {0x000080}, 128},
    };
    for (const Case& c : cases) {
        std::vector<Arg> args = c.args;
        EXPECT_NEAR(Num(c.name, args), c.expected, 1e-4) << c.name;
    }
    // Hue of blue keeps its fraction: 240 degrees on the 0..255 scale.
    EXPECT_NEAR(Num("colour_get_hue", {0xFF0000}), 170.0, 1e-4);
    EXPECT_NEAR(Num("colour_get_hue", {0x0080FF}), 21.333, 1e-3);  // 30.1 degrees
}

TEST_F(DrawBuiltinsTest, AlphaIsKeptAsAByteAndColourKeepsIt)
{
    struct Case {
        double alpha;
        uint32_t byte;
    };
    for (const Case c : {Case{0.5, 127}, Case{1.0, 255}, Case{2.0, 255}, Case{-1.0, 0}, Case{0.0, 0}}) {
        Call("draw_set_alpha", {c.alpha});
        EXPECT_EQ(g_DrawState.alpha, c.byte) << c.alpha;
        EXPECT_EQ(Num("draw_get_alpha"), static_cast<double>(static_cast<float>(c.byte) / 255.0f)) << c.alpha;
    }
    Call("draw_set_alpha", {0.5});
    Call("draw_set_colour", {0xFF123456u + 0.0});
    EXPECT_EQ(g_DrawState.colour, 0x7F123456u);
    EXPECT_EQ(Num("draw_get_colour"), 0x123456);
    Call("draw_set_alpha", {1});
    EXPECT_EQ(g_DrawState.colour, 0xFF123456u);
    EXPECT_EQ(Num("draw_get_color"), 0x123456);
}

TEST_F(DrawBuiltinsTest, CirclePrecisionIsAMultipleOfFourInFourToSixtyFour)
{
    struct Case {
        double asked;
        int32_t stored;
    };
    for (const Case c : {Case{5, 4}, Case{6, 4}, Case{3, 4}, Case{-7, 4}, Case{63, 60}, Case{1000, 64}, Case{8, 8}}) {
        Call("draw_set_circle_precision", {c.asked});
        EXPECT_EQ(Num("draw_get_circle_precision"), c.stored) << c.asked;
        // The table goes once round: entry p repeats entry 0, entry p/4 points down (+y).
        const int32_t p = c.stored;
        EXPECT_NEAR(g_DrawState.circleCos[p], 1.0f, 1e-6f);
        EXPECT_NEAR(g_DrawState.circleSin[p], 0.0f, 1e-6f);
        EXPECT_NEAR(g_DrawState.circleCos[p / 4], 0.0f, 1e-6f);
        EXPECT_NEAR(g_DrawState.circleSin[p / 4], 1.0f, 1e-6f);
    }
}

TEST_F(DrawBuiltinsTest, QuadColoursCarryTheCornerNumberWhenCornerIdsAreOn)
{
    const uint32_t* plain = GR_GetQuadColours(0xFFFFFF, 1.0f);
    for (int32_t corner = 0; corner < 4; ++corner) EXPECT_EQ(plain[corner], 0xFFFFFFFFu);

    Call("shader_enable_corner_id", {1});
    const uint32_t* white = GR_GetQuadColours(0xFFFFFF, 1.0f);
    const uint32_t expectedWhite[4] = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (int32_t corner = 0; corner < 4; ++corner) EXPECT_EQ(white[corner], expectedWhite[corner]) << corner;

    // Another colour and alpha: the alpha byte is truncated, the low bits replaced.
    const uint32_t* red = GR_GetQuadColours(0xAB0000FF, 0.5f);
    const uint32_t expectedRed[4] = {0x7F0000FEu, 0x7F0000FFu, 0x7F0100FEu, 0x7F0100FFu};
    for (int32_t corner = 0; corner < 4; ++corner) EXPECT_EQ(red[corner], expectedRed[corner]) << corner;

    // White at a new alpha is not served from the old one.
    Call("shader_enable_corner_id", {0});
    EXPECT_EQ(GR_GetQuadColours(0xFFFFFF, 0.0f)[2], 0x00FFFFFFu);
    EXPECT_EQ(GR_GetQuadColours(0xFFFFFF, 1.0f)[2], 0xFFFFFFFFu);
}

TEST_F(DrawBuiltinsTest, SwitchesAndFixedAnswers)
{
    Call("draw_set_swf_aa_level", {2});
    EXPECT_EQ(Num("draw_get_swf_aa_level"), 1.0);
    Call("draw_set_swf_aa_level", {-1});
    EXPECT_EQ(Num("draw_get_swf_aa_level"), 0.0);
    Call("draw_set_swf_aa_level", {0.25});
    EXPECT_EQ(Num("draw_get_swf_aa_level"), 0.25);

    EXPECT_EQ(Num("draw_enable_skeleton_blendmodes", {1}), -1.0);
    EXPECT_EQ(Num("draw_get_enable_skeleton_blendmodes"), 1.0);
    EXPECT_EQ(Num("display_set_windows_alternate_sync", {1}), 0.0);

    Call("draw_enable_drawevent", {0.3});  // a real counts as true above 0.5
    EXPECT_FALSE(g_DrawSwitches.drawEvents);
    Call("draw_enable_drawevent", {1});
    EXPECT_TRUE(g_DrawSwitches.drawEvents);

    const draw_test::Outcome keyboard = Call("is_keyboard_used_debug_overlay");
    EXPECT_EQ(RValue_Kind(keyboard.value.get()), VALUE_BOOL);
}

TEST_F(DrawBuiltinsTest, FontAndAlignmentGoToTheTextState)
{
    const draw_test::Outcome none = Call("draw_get_font");
    ASSERT_EQ(RValue_Kind(none.value.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefType(none.value.get()), REFTYPE_FONT);
    EXPECT_EQ(RValue_RefIndex(none.value.get()), -1);

    // No font 7 exists: passed on, and the text state falls back to -1.
    EXPECT_EQ(ErrorOf("draw_set_font", {7}), "");
    EXPECT_EQ(RValue_RefIndex(Call("draw_get_font").value.get()), -1);

    Call("draw_set_halign", {2});
    Call("draw_set_valign", {1});
    EXPECT_EQ(Num("draw_get_halign"), 2);
    EXPECT_EQ(Num("draw_get_valign"), 1);
    Call("draw_set_halign", {7});
    EXPECT_EQ(Num("draw_get_halign"), 0);

    // The compiled game's direct entries reach the same state.
    GR_Text_SetHalignFast(1);
    GR_Text_SetValignFast(2);
    GR_Text_SetFontFast(3);
    EXPECT_EQ(Num("draw_get_halign"), 1);
    EXPECT_EQ(Num("draw_get_valign"), 2);
    EXPECT_EQ(RValue_RefIndex(Call("draw_get_font").value.get()), -1);
}

TEST_F(DrawBuiltinsTest, GamePreparationAndGameEndResetColourAndAlpha)
{
    Draw_SetDefaultColour(0xFF00FF00u);  // as the options' draw colour sets it
    EXPECT_EQ(g_DrawState.colour, 0xFF00FF00u);
    GR_Draw_SetAlpha(0.5f);
    GR_Draw_SetColour(0x0000FF);
    GR_Draw_PrepareForGame();
    EXPECT_EQ(g_DrawState.colour, 0xFF00FF00u);
    EXPECT_EQ(g_DrawState.alpha, 127u);  // preparation keeps the alpha

    GR_Draw_SetColour(0x0000FF);
    GR_Text_SetHalign(2);
    GR_Text_ResetState();
    EXPECT_EQ(g_DrawState.colour, 0xFF00FF00u);
    EXPECT_EQ(g_DrawState.alpha, 255u);
    EXPECT_EQ(GR_Text_GetHalign(), 0);

    // A default whose top byte is not opaque comes back whole at game end, as at start.
    Draw_SetDefaultColour(0x8000FF00u);
    GR_Draw_SetColour(0x0000FF);
    GR_Text_ResetState();
    EXPECT_EQ(g_DrawState.colour, 0x8000FF00u);
    EXPECT_EQ(g_DrawState.alpha, 255u);
}

TEST_F(DrawBuiltinsTest, WrongArgumentKindsReportTheGettersMessages)
{
    struct Case {
        const char* name;
        std::vector<Arg> args;
        const char* message;
    };
    const Case cases[] = {
        {"draw_set_alpha", {"half"}, "draw_set_alpha argument 1 incorrect type (string) expecting a Number (OVGF)"},
        {"draw_set_colour",
         {qwl::Value()},
         "draw_set_colour argument 1 incorrect type (undefined) expecting a Number (OVGI32)"},
        {"make_colour_hsv",
         {0, "s", 0},
         "make_colour_hsv argument 2 incorrect type (string) expecting a Number (OVGF)"},
        // Declared with 5 but reading 7: the missing radius reads as undefined.
        {"draw_roundrect_ext",
         {0, 0, 10, 10, 4},
         "draw_roundrect_ext argument 6 incorrect type (undefined) expecting a Number (OVGF)"},
        {"draw_set_font",
         {draw_test::Ref(REFTYPE_SPRITE, 0)},
         "draw_set_font argument 1 incorrect type (sprite) expecting a font"},
        {"draw_rectangle",
         {0, 0, 1, 1, "yes"},
         "draw_rectangle argument 5 incorrect type (string) expecting a Boolean (OVGB)"},
    };
    for (const Case& c : cases) {
        std::vector<Arg> args = c.args;
        EXPECT_EQ(ErrorOf(c.name, args), c.message) << c.name;
    }
}

TEST_F(DrawBuiltinsTest, TheTableHoldsEveryRowInOrderWithItsDeclaredCount)
{
    // Rows that have a routine are registered in table order; open rows are left out.
    int32_t index = -1;
    ASSERT_TRUE(Builtin_Find("display_get_width", &index));
    for (const BuiltinRow& row : BuiltinGroup_Graphic()) {
        if (row.routine == nullptr) continue;
        ASSERT_LT(index, Builtin_Count());
        EXPECT_STREQ(Builtin_Row(index)->name, row.name);
        EXPECT_EQ(Builtin_Row(index)->routine, row.routine) << row.name;
        EXPECT_EQ(Builtin_Row(index)->argumentCount, row.argumentCount) << row.name;
        ++index;
    }
    int32_t id = -1;
    ASSERT_TRUE(Builtin_Find("draw_roundrect_colour_ext", &id));
    EXPECT_EQ(Builtin_Row(id)->argumentCount, 7);
    // A colour name and its color twin share one routine.
    int32_t twin = -1;
    ASSERT_TRUE(Builtin_Find("draw_roundrect_color_ext", &twin));
    EXPECT_EQ(Builtin_Row(id)->routine, Builtin_Row(twin)->routine);
}

}  // namespace
