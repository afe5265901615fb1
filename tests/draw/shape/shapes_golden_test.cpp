// Golden images of the shape built-ins at known coordinates, one image per
// group: each case sets the draw colour and alpha, then makes one call.
#include "tests/draw/shape/shape_test_support.h"
#include "tests/support/golden_image.h"

namespace shapes_golden_test {

using draw_test::Arg;
using draw_test::ShapeTest;

// One call with the state it is drawn under. The args reach the built-in in the order written, so
// a misplaced number shows up as an error text or a changed image, not as a compile error.
struct ShapeCase {
    uint32_t colour;  // the draw colour
    double alpha;
    const char* name;
    std::vector<Arg> args;
};

class ShapeGoldenTest : public ShapeTest {
protected:
    // Colour and alpha are set ahead of the call, so a case inherits neither from the one before.
    // Cases land on the same frame in list order, which matters where a half-transparent shape
    // overlaps an earlier one. The last case's colour and alpha stay set afterwards. A failing
    // call is reported under its name and the remaining cases still draw.
    void DrawCases(const std::vector<ShapeCase>& cases)
    {
        for (const ShapeCase& c : cases) {
            Call("draw_set_colour", {c.colour});
            Call("draw_set_alpha", {c.alpha});
            EXPECT_EQ(Call(c.name, c.args).error, "") << c.name;
        }
    }
};

// Red sits in the low byte and blue in the third, so 0x00FFFF, red plus green, is yellow.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;

TEST_F(ShapeGoldenTest, PointsLinesWideLinesAndArrows)
{
    // The half-transparent line from (70, 30) to (124, 44) comes after the yellow-to-blue one
    // along y = 34, which it crosses, so the image also holds the blend of the two.
    DrawCases({
        {kWhite, 1, "draw_point", {2, 2}},
        {kWhite, 1, "draw_point_colour", {6, 2, kRed}},
        {kWhite, 1, "draw_line", {2, 8, 60, 8}},
        {kWhite, 1, "draw_line", {2, 12, 60, 30}},
        {kWhite, 1, "draw_line_colour", {2, 36, 60, 36, kRed, kBlue}},
        {kGreen, 1, "draw_line_width", {70, 4, 124, 24, 6}},
        {kWhite, 1, "draw_line_width_colour", {70, 34, 124, 34, 8, kYellow, kBlue}},
        {kWhite, 0.5, "draw_line_width", {70, 30, 124, 44, 4}},
        {kYellow, 1, "draw_arrow", {4, 50, 60, 50, 12}},
        {kYellow, 1, "draw_arrow", {30, 90, 30, 60, 10}},
        {kRed, 1, "draw_arrow", {70, 90, 120, 60, 100}},  // a head larger than the shaft is cut to it
    });
    golden::Expect("shapes_lines", ReadFrame(), kWidth, kHeight);
}

TEST_F(ShapeGoldenTest, RectanglesTrianglesButtonsAndHealthBars)
{
    // The last argument of the rectangles and triangles fills at 0 and outlines at 1. The health
    // bars run through directions 0 to 3, and the last two leave out the border and the back in
    // turn.
    DrawCases({
        {kRed, 1, "draw_rectangle", {2, 2, 21, 15, 0}},
        {kRed, 1, "draw_rectangle", {26, 2, 45, 15, 1}},
        {kWhite, 1, "draw_rectangle_colour", {50, 2, 79, 15, kRed, kGreen, kBlue, kWhite, 0}},
        {kWhite, 1, "draw_rectangle_colour", {84, 2, 113, 15, kRed, kGreen, kBlue, kWhite, 1}},
        {kGreen, 1, "draw_triangle", {2, 40, 20, 20, 38, 40, 0}},
        {kGreen, 1, "draw_triangle", {42, 40, 60, 20, 78, 40, 1}},
        {kWhite, 1, "draw_triangle_colour", {82, 40, 100, 20, 118, 40, kRed, kGreen, kBlue, 0}},
        {kWhite, 1, "draw_triangle_colour", {82, 44, 100, 64, 118, 44, kRed, kGreen, kBlue, 1}},
        {kGrey, 1, "draw_button", {2, 46, 30, 62, 1}},
        {kGrey, 1, "draw_button", {36, 46, 64, 62, 0}},
        {kWhite, 1, "draw_healthbar", {2, 68, 60, 74, 30, 0x404040, kRed, kGreen, 0, 1, 1}},
        {kWhite, 1, "draw_healthbar", {2, 78, 60, 84, 80, 0x404040, kRed, kGreen, 1, 1, 1}},
        {kWhite, 1, "draw_healthbar", {66, 68, 76, 92, 50, 0x404040, kRed, kGreen, 2, 1, 0}},
        {kWhite, 1, "draw_healthbar", {82, 68, 92, 92, 100, 0x404040, kRed, kGreen, 3, 0, 1}},
        {kBlue, 0.5, "draw_rectangle", {96, 70, 124, 92, 0}},
    });
    golden::Expect("shapes_boxes", ReadFrame(), kWidth, kHeight);
}

TEST_F(ShapeGoldenTest, CirclesEllipsesAndRoundedRectangles)
{
    // The two half-transparent circles of radius 12 have centres 8 apart, so red blends over blue
    // where they overlap; swapping them changes the image.
    DrawCases({
        {kWhite, 1, "draw_circle", {14, 14, 10, 0}},
        {kWhite, 1, "draw_circle", {40, 14, 10, 1}},
        {kWhite, 1, "draw_circle_colour", {66, 14, 10, kRed, kBlue, 0}},
        {kWhite, 1, "draw_circle_colour", {92, 14, 10, kRed, kYellow, 1}},
        {kGreen, 1, "draw_ellipse", {2, 30, 40, 46, 0}},
        {kGreen, 1, "draw_ellipse", {44, 30, 82, 46, 1}},
        {kWhite, 1, "draw_ellipse_colour", {86, 30, 124, 46, kWhite, kBlue, 0}},
        {kYellow, 1, "draw_roundrect", {2, 52, 40, 70, 0}},
        {kYellow, 1, "draw_roundrect", {44, 52, 82, 70, 1}},
        {kWhite, 1, "draw_roundrect_colour", {86, 52, 124, 70, kWhite, kRed, 0}},
        {kRed, 1, "draw_roundrect_ext", {2, 74, 40, 92, 30, 12, 0}},
        {kWhite, 1, "draw_roundrect_colour_ext", {44, 74, 82, 92, 6, 6, kGreen, kBlue, 1}},
        {kBlue, 0.5, "draw_circle", {104, 83, 12, 0}},
        {kRed, 0.5, "draw_circle", {112, 83, 12, 0}},
    });
    golden::Expect("shapes_round", ReadFrame(), kWidth, kHeight);
}

TEST_F(ShapeGoldenTest, PrimitiveListsAndPrecision)
{
    // DrawCases sets colour and alpha but not the precision, so 8 holds for the first pair of
    // circles and 64 for the second.
    Call("draw_set_circle_precision", {8});
    DrawCases({{kWhite, 1, "draw_circle", {14, 14, 12, 0}}, {kWhite, 1, "draw_circle", {44, 14, 12, 1}}});
    Call("draw_set_circle_precision", {64});
    DrawCases({{kWhite, 1, "draw_circle", {74, 14, 12, 0}}, {kWhite, 1, "draw_circle", {104, 14, 12, 1}}});
    // A gradient strip with per-vertex alpha, and a fan in the draw colour.
    Call("draw_primitive_begin", {5});
    // The strip needs its corners in zigzag order: top-left, bottom-left, top-right, bottom-right.
    // Its two triangles then cover the whole 56 x 24 rectangle.
    Call("draw_vertex_colour", {4, 36, kRed, 1});
    Call("draw_vertex_colour", {4, 60, kRed, 0.25});
    Call("draw_vertex_colour", {60, 36, kBlue, 1});
    Call("draw_vertex_colour", {60, 60, kBlue, 0.25});
    Call("draw_primitive_end");
    Call("draw_set_colour", {kGreen});
    Call("draw_primitive_begin", {6});
    Call("draw_vertex", {94, 48});
    // Seven rim points for six triangles: the last repeats the first, since a fan does not close
    // itself. With the centre that makes eight vertices.
    for (int32_t i = 0; i <= 6; ++i) {
        static const double kRim[7][2] = {{114, 48}, {104, 65}, {84, 65}, {74, 48}, {84, 31}, {104, 31}, {114, 48}};
        Call("draw_vertex", {kRim[i][0], kRim[i][1]});
    }
    Call("draw_primitive_end");
    // A line list in two colours below.
    Call("draw_primitive_begin", {2});
    // Vertices pair up two by two, so this is one yellow-to-red diagonal and one white one,
    // crossing at (64, 80).
    Call("draw_vertex_colour", {4, 70, kYellow, 1});
    Call("draw_vertex_colour", {124, 90, kRed, 1});
    Call("draw_vertex_colour", {4, 90, kWhite, 1});
    Call("draw_vertex_colour", {124, 70, kWhite, 1});
    Call("draw_primitive_end");
    golden::Expect("shapes_primitives", ReadFrame(), kWidth, kHeight);
}

}  // namespace shapes_golden_test
