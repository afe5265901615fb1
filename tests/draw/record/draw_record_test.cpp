// The recording form of drawing: each primitive kept with the call's own
// geometry, its colours, the draw alpha, the blend mode and its texture,
// while the pixels are drawn as usual; nothing is kept while it is off.
#include "runner/gfx/record/draw_record.h"
#include "tests/draw/shape/shape_test_support.h"

namespace draw_record_test {

using draw_test::ShapeTest;

class DrawRecordTest : public ShapeTest {
protected:
    void TearDown() override
    {
        DrawRecord_Reset();
        ShapeTest::TearDown();
    }
};

TEST_F(DrawRecordTest, EachPrimitiveKeepsItsGeometryColoursAlphaBlendAndTexture)
{
    Call("draw_rectangle", {1, 1, 5, 5, 0});  // before recording: not kept
    DrawRecord_Start();
    Call("draw_set_colour", {0x00FF00});
    Call("draw_set_alpha", {0.4});
    Call("draw_rectangle", {2, 3, 40, 30, 1});
    Call("draw_line_width", {0, 0, 10, 10, 12});
    Call("draw_rectangle_colour", {50, 2, 79, 15, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0});
    Call("gpu_set_blendmode", {1});
    Call("draw_circle_colour", {60, 60, 16, 0x00D7FF, 0x00AFEB, 0});
    Call("draw_triangle", {0, 0, 64, 0, 0, 64, 0});
    Call("gpu_set_blendmode", {0});
    Call("draw_roundrect_colour_ext", {1, 2, 30, 40, 128, 128, 0x111111, 0x222222, 0});
    Call("draw_set_halign", {1});
    Call("draw_text_transformed", {10, 20, "EAX", 2, 3, 0});
    DrawRecord_Stop();
    Call("draw_rectangle", {1, 1, 5, 5, 0});  // after: not kept

    const std::vector<DrawRecord>& r = DrawRecord_List();
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[6].mode, 0);
    EXPECT_EQ(r[0].kind, DRAW_RECORD_RECTANGLE);
    EXPECT_TRUE(r[0].outline);
    EXPECT_EQ(r[0].p[0], 2.0f);
    EXPECT_EQ(r[0].p[3], 30.0f);
    EXPECT_EQ(r[0].colour[0], 0x00FF00u);
    EXPECT_NEAR(r[0].alpha, 0.4, 0.003);
    EXPECT_EQ(r[0].blend, DRAW_BLEND_NORMAL);
    EXPECT_EQ(r[0].texture, -1);
    EXPECT_EQ(r[1].kind, DRAW_RECORD_LINE);
    EXPECT_EQ(r[1].p[4], 12.0f);
    EXPECT_EQ(r[2].colour[2], 0xFF0000u);
    EXPECT_EQ(r[3].kind, DRAW_RECORD_BLEND_MODE);
    EXPECT_EQ(r[3].mode, 1);
    EXPECT_EQ(r[4].kind, DRAW_RECORD_CIRCLE);
    EXPECT_EQ(r[4].p[2], 16.0f);
    EXPECT_EQ(r[4].colour[0], 0x00D7FFu);
    EXPECT_EQ(r[4].colour[1], 0x00AFEBu);
    EXPECT_EQ(r[4].blend, DRAW_BLEND_ADD);
    EXPECT_EQ(r[5].kind, DRAW_RECORD_TRIANGLE);
    EXPECT_EQ(r[5].blend, DRAW_BLEND_ADD);
    EXPECT_EQ(r[7].kind, DRAW_RECORD_ROUNDRECT);
    EXPECT_EQ(r[7].blend, DRAW_BLEND_NORMAL);
    EXPECT_EQ(r[7].p[4], 128.0f);
    EXPECT_EQ(r[8].kind, DRAW_RECORD_TEXT);
    EXPECT_EQ(r[8].text, "EAX");
    EXPECT_EQ(r[8].p[2], 2.0f);
    EXPECT_EQ(r[8].p[3], 3.0f);
    EXPECT_EQ(r[8].halign, 1);
    EXPECT_EQ(r[8].colour[0], 0x00FF00u);
    EXPECT_GE(r[8].texture, 0);  // the built-in font's page
}

}  // namespace draw_record_test
