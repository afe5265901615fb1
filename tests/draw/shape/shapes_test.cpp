// The shape built-ins' vertices as the batcher receives them: positions,
// counts, kinds and formats, and the primitive list.
#include <cmath>

#include "runner/draw/shape/shapes.h"
#include "runner/gfx/texture/texture_pages.h"
#include "tests/draw/shape/shape_test_support.h"

namespace {

using draw_test::Arg;
using draw_test::OpenBatch;
using draw_test::ShapeTest;

// The bounding box of a batch's positions.
struct Box {
    // Screen coordinates with y growing downwards, so top is the smaller y. The tests use it for
    // measured and expected boxes alike.
    float left, top, right, bottom;
};
// Both vertex lists are read, so a caller need not know which format the shape was sent in. A
// batch without vertices gives back the inverted starting box, left 1e9 and right -1e9, which
// matches no expected box.
Box BoxOf(const OpenBatch& batch)
{
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    auto take = [&](float x, float y) {
        box.left = std::fmin(box.left, x);
        box.top = std::fmin(box.top, y);
        box.right = std::fmax(box.right, x);
        box.bottom = std::fmax(box.bottom, y);
    };
    for (const VertexColour& v : batch.colour) take(v.x, v.y);
    for (const VertexTextured& v : batch.textured) take(v.x, v.y);
    return box;
}

TEST_F(ShapeTest, RectanglesOffsetOnlyTheirSecondCornerThenNudgeWholeEdges)
{
    struct Case {
        const char* what;
        std::vector<Arg> args;
        Box box;
    };
    // The second corner moves by 1, the corners are then sorted, and a right or bottom edge on a
    // whole number gains 0.01. Reversed (10, 10)-(0, 0) becomes (10, 10)-(1, 1), sorts to 1..10
    // and ends at 10.01. In the third case 0.5 moves to 1.5 and becomes the left edge, while 10.5
    // is fractional and stays; the bottom goes from 4 to 5 to 5.01.
    const Case cases[] = {
        {"forward", {0, 0, 10, 10, 0}, {0, 0, 11.01f, 11.01f}},
        {"reversed: the offset goes to the second corner before the swap", {10, 10, 0, 0, 0}, {1, 1, 10.01f, 10.01f}},
        {"a fractional right edge is left alone", {10.5, 0, 0.5, 4, 0}, {1.5f, 0, 10.5f, 5.01f}},
        {"an outline 0.3 fills (a boolean above 0.5 is true)", {2, 3, 4, 5, 0.3}, {2, 3, 5.01f, 6.01f}},
    };
    for (const Case& c : cases) {
        const OpenBatch batch = Record("draw_rectangle", c.args);
        ASSERT_EQ(batch.kind, PRIMITIVE_TRIANGLE_LIST) << c.what;
        ASSERT_EQ(batch.format, VERTEX_FORMAT_TEXTURED) << c.what;
        // Two triangles of three vertices: a filled rectangle. The 0.3 case reaches this too,
        // which shows it was not taken for an outline.
        ASSERT_EQ(batch.Count(), 6u) << c.what;
        const Box box = BoxOf(batch);
        EXPECT_FLOAT_EQ(box.left, c.box.left) << c.what;
        EXPECT_FLOAT_EQ(box.top, c.box.top) << c.what;
        EXPECT_FLOAT_EQ(box.right, c.box.right) << c.what;
        EXPECT_FLOAT_EQ(box.bottom, c.box.bottom) << c.what;
    }
}

TEST_F(ShapeTest, ColourFormsTakeTheDrawAlphaAndTheCornerOrder)
{
    // An alpha of 0.5 is 127.5 of 255 and is cut to 127, hence the 0x7F in the top byte of the
    // colours below.
    Call("draw_set_alpha", {0.5});
    // The fourth colour has its top byte set to show that it is replaced by the draw alpha:
    // 0xFFFFFFFF comes out as 0x7FFFFFFF.
    const OpenBatch rect = Record("draw_rectangle_colour", {0, 0, 10, 10, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFFFF, 0});
    ASSERT_EQ(rect.textured.size(), 6u);
    // top-left, top-right, bottom-right, bottom-right, bottom-left, top-left
    const uint32_t expected[6] = {0x7F0000FF, 0x7F00FF00, 0x7FFF0000, 0x7FFF0000, 0x7FFFFFFF, 0x7F0000FF};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(rect.textured[i].colour, expected[i]) << i;

    const OpenBatch line = Record("draw_line_colour", {0, 0, 4, 4, 0xAA123456, 0x654321});
    ASSERT_EQ(line.colour.size(), 2u);
    EXPECT_EQ(line.colour[0].colour, 0x7F123456u);
    EXPECT_EQ(line.colour[1].colour, 0x7F654321u);
    // Both ends of a line move by 1 in x and y, unlike a rectangle, where the first corner stays:
    // x goes from 0 to 1 here and y from 4 to 5 at the far end.
    EXPECT_FLOAT_EQ(line.colour[0].x, 1.0f);
    EXPECT_FLOAT_EQ(line.colour[1].y, 5.0f);

    // The plain forms use the packed draw colour as it is.
    Call("draw_set_colour", {0x00FF00});
    const OpenBatch point = Record("draw_point", {3, 4});
    ASSERT_EQ(point.colour.size(), 1u);
    EXPECT_EQ(point.colour[0].colour, 0x7F00FF00u);
    EXPECT_FLOAT_EQ(point.colour[0].x, 4.0f);
    EXPECT_FLOAT_EQ(point.colour[0].y, 5.0f);
}

TEST_F(ShapeTest, VertexCountsOfEachShape)
{
    // The expected cost of one call: requests is how many times the shape asks the batcher for
    // room, vertices the total over those requests.
    struct Case {
        const char* what;
        const char* name;
        std::vector<Arg> args;
        int32_t precision;
        uint32_t requests;
        uint32_t vertices;
    };
    // At precision n a filled ellipse takes 3n vertices and its outline n + 1, the last closing
    // the ring: 24 and 9 at 8. Round rectangles have four segments more, so 28 * 3 = 84 and 28 + 1
    // = 29 at 24. An outlined rectangle is a strip of 5 plus 4 corner points. The health bar's
    // back and border are therefore 6 + 9 = 15 vertices in 1 + 2 requests, and a visible bar
    // doubles both.
    const Case cases[] = {
        {"outline rectangle: a strip, then a point on each corner", "draw_rectangle", {0, 0, 9, 9, 1}, 24, 2, 9},
        {"circle of radius 0 still sends its triangles", "draw_circle", {5, 5, 0, 0}, 24, 1, 72},
        {"filled ellipse at precision 8", "draw_ellipse", {0, 0, 20, 10, 0}, 8, 1, 24},
        {"outline ellipse at precision 8", "draw_ellipse", {0, 0, 20, 10, 1}, 8, 1, 9},
        {"filled round rectangle", "draw_roundrect", {0, 0, 40, 30, 0}, 24, 1, 84},
        {"outline round rectangle", "draw_roundrect", {0, 0, 40, 30, 1}, 24, 1, 29},
        {"filled triangle", "draw_triangle", {0, 0, 10, 0, 0, 10, 0}, 24, 1, 3},
        {"triangle outline 0.3 (a number above 0)", "draw_triangle", {0, 0, 10, 0, 0, 10, 0.3}, 24, 1, 4},
        {"wide line", "draw_line_width", {0, 0, 10, 10, 3}, 24, 1, 6},
        {"zero-length wide line", "draw_line_width", {5, 5, 5, 5, 3}, 24, 0, 0},
        {"arrow: shaft and head", "draw_arrow", {0, 0, 20, 0, 8}, 24, 2, 5},
        {"zero-length arrow", "draw_arrow", {3, 3, 3, 3, 8}, 24, 0, 0},
        {"button: two triangles and the face", "draw_button", {0, 0, 20, 20, 1}, 24, 3, 12},
        {"health bar at 0: back and border only",
         "draw_healthbar",
         {0, 0, 50, 8, 0, 0x333333, 0xFF, 0xFF00, 0, 1, 1},
         24,
         3,
         15},
        {"health bar: back, border, bar and its border",
         "draw_healthbar",
         {0, 0, 50, 8, 40, 0x333333, 0xFF, 0xFF00, 0, 1, 1},
         24,
         6,
         30},
    };
    for (const Case& c : cases) {
        // Set for every row, so no row depends on the precision its predecessor left.
        GR_Draw_SetCirclePrecision(c.precision);
        // Vertices still waiting from an earlier row are sent before the counter is cleared, so
        // they cannot be counted for this one. The vertex counter is reset, while the request
        // counter keeps running and is compared by difference.
        Graphics::Flush();
        g_BatcherStats.frameVertices = 0;
        const uint32_t before = g_BatcherStats.allocRequests;
        const draw_test::Outcome outcome = Call(c.name, c.args);
        EXPECT_EQ(outcome.error, "") << c.what;
        // The shape's own vertices may still be waiting in the batch, so they are sent before the
        // totals are read.
        Graphics::Flush();
        EXPECT_EQ(g_BatcherStats.allocRequests - before, c.requests) << c.what;
        EXPECT_EQ(g_BatcherStats.frameVertices, c.vertices) << c.what;
    }
}

TEST_F(ShapeTest, RoundRectangleRadiiAreCutToTheBox)
{
    // Radii 100 on a 20 x 10 box act as 20 and 10: the ring stays inside the box.
    const OpenBatch batch = Record("draw_roundrect_ext", {0, 0, 20, 10, 100, 100, 1});
    ASSERT_EQ(batch.kind, PRIMITIVE_LINE_STRIP);
    // An outline has its first corner moved by 1 as well, so 0..20 becomes 1..21.01. The tolerance
    // of 1e-4 is finer than the 0.01 nudge, so losing the nudge would still fail.
    const Box box = BoxOf(batch);
    EXPECT_NEAR(box.left, 1.0f, 1e-4f);
    EXPECT_NEAR(box.right, 21.01f, 1e-4f);
    EXPECT_NEAR(box.top, 1.0f, 1e-4f);
    EXPECT_NEAR(box.bottom, 11.01f, 1e-4f);
}

TEST_F(ShapeTest, OneAndTwoColourWideLinesShareTheirGeometry)
{
    const OpenBatch plain = Record("draw_line_width", {2, 3, 30, 17, 4});
    const OpenBatch coloured = Record("draw_line_width_colour", {2, 3, 30, 17, 4, 0xFF, 0xFF00});
    ASSERT_EQ(plain.colour.size(), 6u);
    ASSERT_EQ(coloured.colour.size(), 6u);
    // Compared exactly, not within a tolerance: the two forms have to compute their corners by the
    // same arithmetic, down to the last bit.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(plain.colour[i].x, coloured.colour[i].x) << i;
        EXPECT_EQ(plain.colour[i].y, coloured.colour[i].y) << i;
    }
    // colour1 at A, D and the closing A; colour2 at B and both Cs.
    const uint32_t ends[6] = {0xFF0000FF, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(coloured.colour[i].colour, ends[i]) << i;
}

// The amount is a percentage of the box, cut to 100, and the direction picks the edge that stays
// put. For the box (10, 20)-(110, 30), half is 50 wide or 5 high: direction 0 ends at 60,
// direction 1 starts there, direction 2 ends at 25 and direction 3 starts there. Right and bottom
// then gain the rectangle's usual 1.01, giving 61.01 or 26.01. The merged colour rounds 127.5 up
// to 0x80 in both channels.
TEST_F(ShapeTest, HealthBarGrowsFromItsDirectionAndClampsItsAmount)
{
    // The bar's box is written as drawn, with the rectangle offset and nudge already added.
    struct Case {
        double amount;
        double direction;
        Box bar;
    };
    const Case
        cases[] =
            {
                {150, 0, {10, 20, 111.01f, 31.01f}},  // drawn full
                {50, 0, {10, 20, 61.01f, 31.01f}},
                {50, 7, {10, 20, 61.01f, 31.01f}},  // any other direction grows from the left
                {50, 1, {60, 20, 111.01f, 31.01f}},
                {50, 2, {10, 20, 111.01f, 26.01f}},
                {50, 3, {10, 25, 111.01f, 31.01f}},
            };
    for (const Case& c : cases) {
        // Without the back and border only the bar is drawn.
        const OpenBatch batch =
            Record("draw_healthbar", {10, 20, 110, 30, c.amount, 0, 0xFF, 0xFF00, c.direction, 0, 0});
        const Box box = BoxOf(batch);
        EXPECT_FLOAT_EQ(box.left, c.bar.left) << c.amount << " " << c.direction;
        EXPECT_FLOAT_EQ(box.top, c.bar.top) << c.amount << " " << c.direction;
        EXPECT_FLOAT_EQ(box.right, c.bar.right) << c.amount << " " << c.direction;
        EXPECT_FLOAT_EQ(box.bottom, c.bar.bottom) << c.amount << " " << c.direction;
    }
    // Half way the colour is the merge of min and max at one half; full is max.
    EXPECT_EQ(Record("draw_healthbar", {0, 0, 10, 10, 50, 0, 0x0000FF, 0x00FF00, 0, 0, 0}).textured[0].colour,
              0xFF008080u);
    EXPECT_EQ(Record("draw_healthbar", {0, 0, 10, 10, 100, 0, 0x0000FF, 0x00FF00, 0, 0, 0}).textured[0].colour,
              0xFF00FF00u);
}

TEST_F(ShapeTest, ClearsPackTheirAlpha)
{
    // The given colour has a zero top byte, so the 0xFF expected next can come only from the clear
    // itself.
    Call("draw_clear", {0x00123456});
    EXPECT_EQ(g_LastClearColour, 0xFF123456u);  // always opaque
    Call("draw_clear_alpha", {0x123456, 0.5});
    EXPECT_EQ(g_LastClearColour, 0x7F123456u);
    Call("draw_clear_alpha", {0x123456, 0});
    EXPECT_EQ(g_LastClearColour, 0x00123456u);
}

TEST_F(ShapeTest, PrimitiveListsKeepTheirVerticesUntilTheNextBegin)
{
    Call("draw_primitive_begin", {4});
    // The y values alternate between 0 and 5, so the first three vertices form a real triangle.
    for (int32_t i = 0; i < 4; ++i) Call("draw_vertex_colour", {i * 10.0, 5.0 * (i % 2), 0x0000FF, 1});
    OpenBatch batch = Record("draw_primitive_end");
    // One whole triangle: all four vertices are passed on, the fourth included.
    ASSERT_EQ(batch.kind, PRIMITIVE_TRIANGLE_LIST);
    ASSERT_EQ(batch.textured.size(), 4u);
    EXPECT_EQ(batch.textured[3].x, 30.0f);  // no shape offset
    EXPECT_EQ(batch.textured[0].colour, 0xFF0000FFu);
    // Ending again draws the same list again.
    EXPECT_EQ(Record("draw_primitive_end").textured.size(), 4u);

    // A kind outside 1..6, or too few vertices for one primitive, draws nothing.
    Call("draw_primitive_begin", {9});
    // Six vertices would be enough for two triangles, which leaves the kind 9 as the sole reason
    // nothing is drawn.
    for (int32_t i = 0; i < 6; ++i) Call("draw_vertex", {i, i});
    EXPECT_EQ(Record("draw_primitive_end").Count(), 0u);
    // Kind 3 is a line strip and needs two vertices; it gets one.
    Call("draw_primitive_begin", {3});
    Call("draw_vertex", {1, 1});
    EXPECT_EQ(Record("draw_primitive_end").Count(), 0u);

    // A full list drops further vertices silently.
    Call("draw_primitive_begin", {1});
    // The loop must run past PRIMITIVE_LIST_CAPACITY to test the dropping, so it has to grow if
    // the capacity is raised above 1002.
    for (int32_t i = 0; i < 1002; ++i) Call("draw_vertex", {i % 100, i / 100});
    EXPECT_EQ(GR_Draw_PrimitiveCount(), PRIMITIVE_LIST_CAPACITY);
}

TEST_F(ShapeTest, PrimitiveTexturesMustBeAPageMinusOneOrAnEntryHandle)
{
    const uint32_t pixels[4] = {0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    const int32_t page = GR_Texture_Create(2, 2, 6, pixels, sizeof pixels);
    ASSERT_GE(page, 0);
    struct Case {
        double texture;
        bool legal;
    };
    // The ids are passed as doubles, as a script would. The last case would turn into the page's
    // own id if the value were cut to 32 bits before the check, so the check has to look at the
    // full number.
    const Case cases[] = {
        {static_cast<double>(page), true},
        {-1, true},
        {page + 100.0, false},  // an id with no page
        {-5, false},
        {5e9, false},                  // above every id, but no entry handle
        {4294967296.0 + page, false},  // a page's id in the low bits is no page
    };
    for (const Case& c : cases) {
        const std::string error = Call("draw_primitive_begin_texture", {4, c.texture}).error;
        EXPECT_EQ(error, c.legal ? "" : "Illegal texture supplied.") << c.texture;
    }
    // The page's own texture draws the list, its coordinates unchanged.
    Call("draw_primitive_begin_texture", {4, page});
    // The last two numbers are the texture coordinates, fractions of the page here because the
    // list was begun with a page id.
    Call("draw_vertex_texture", {0, 0, 0.5, 0.25});
    Call("draw_vertex_texture", {8, 0, 1, 0});
    Call("draw_vertex_texture", {0, 8, 0, 1});
    const OpenBatch batch = Record("draw_primitive_end");
    ASSERT_EQ(batch.textured.size(), 3u);
    // Read after Record, when the batcher still holds the texture of the batch just taken.
    EXPECT_EQ(g_Batcher.texture, GR_Texture_GetDeviceTexture(page));
    EXPECT_EQ(batch.textured[0].u, 0.5f);
    EXPECT_EQ(batch.textured[0].v, 0.25f);

    // An entry handle maps 0..1 onto the entry's image on its page, not the whole page.
    TexturePageEntry entry{1, 0, 1, 2, 0, 0, 1, 2, 1, 2, static_cast<int16_t>(page)};
    // The image is 1 wide and 2 high at (1, 0) on the 2 x 2 page. A u of 0.5 therefore becomes (1
    // + 0.5 * 1) / 2 = 0.75 and 0 becomes 0.5, while v keeps its value because the image is as
    // high as the page.
    const int64_t handle = TexturePageEntry_Register(&entry);
    EXPECT_EQ(Call("draw_primitive_begin_texture", {4, static_cast<double>(handle)}).error, "");
    Call("draw_vertex_texture_colour", {0, 0, 0.5, 0.5, 0x0000FF, 0.5});
    Call("draw_vertex_texture", {8, 0, 1, 1});
    Call("draw_vertex_texture", {0, 8, 0, 0});
    const OpenBatch mapped = Record("draw_primitive_end");
    ASSERT_EQ(mapped.textured.size(), 3u);
    EXPECT_EQ(g_Batcher.texture, GR_Texture_GetDeviceTexture(page));
    EXPECT_FLOAT_EQ(mapped.textured[0].u, 0.75f);
    EXPECT_FLOAT_EQ(mapped.textured[0].v, 0.5f);
    EXPECT_EQ(mapped.textured[0].colour, 0x7F0000FFu);
    EXPECT_FLOAT_EQ(mapped.textured[1].u, 1.0f);
    EXPECT_FLOAT_EQ(mapped.textured[2].u, 0.5f);
    // The entry lives on this test's stack, so it has to leave the register before the test ends.
    // Its old handle is refused from then on.
    TexturePageEntry_Unregister(&entry);
    EXPECT_EQ(Call("draw_primitive_begin_texture", {4, static_cast<double>(handle)}).error,
              "Illegal texture supplied.");
    GR_Texture_Release(page);
}

TEST_F(ShapeTest, PathsAndPixels)
{
    EXPECT_EQ(Call("draw_path", {0, 10, 10, 0}).error, "Trying to drawn non-existing path.");

    Call("draw_set_colour", {0x123456});
    Call("draw_rectangle", {4, 4, 8, 8, 0});
    EXPECT_EQ(Num("draw_getpixel", {5, 5}), 0x123456);  // the colour without its alpha
    EXPECT_EQ(Num("draw_getpixel_ext", {5, 5}), 0xFF123456u);
    // Nothing was drawn at (20, 20), so this reads the cleared background; the plain form leaves
    // alpha out, and black is 0.
    EXPECT_EQ(Num("draw_getpixel", {20, 20}), 0);
}

TEST_F(ShapeTest, PathsDrawAQuarterOfTheirLengthInVerticesShortOfTheirEnd)
{
    const double path = Num("path_add");
    // Open, so the length is just the 14 between the two points, with no way back added.
    Call("path_set_closed", {path, 0});
    Call("path_add_point", {path, 0, 0, 100});
    Call("path_add_point", {path, 14, 0, 100});
    // 14 * 0.25 = 3.5 rounds to 4: fractions 0, 1/4, 2/4 and 3/4, moved to start at (20, 30).
    const OpenBatch strip = Record("draw_path", {path, 20, 30, 0});
    ASSERT_EQ(strip.kind, PRIMITIVE_LINE_STRIP);
    ASSERT_EQ(strip.colour.size(), 4u);
    // The step is 14 / 4 = 3.5, which puts the last vertex at 20 + 10.5 = 30.5, short of the
    // path's end at 34.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(strip.colour[k].x, 20.0f + 3.5f * static_cast<float>(k)) << k;
        EXPECT_EQ(strip.colour[k].y, 30.0f) << k;
        EXPECT_EQ(strip.colour[k].colour, 0xFFFFFFFFu) << k;
    }
    // Moving the second point cuts the length to 10. Its 2.5 goes down to 2 while 3.5 went up to
    // 4, so halves round to the even number. The last argument 1 of draw_path keeps the path at
    // its own coordinates.
    Call("path_change_point", {path, 1, 10, 0, 100});
    EXPECT_EQ(Record("draw_path", {path, 0, 0, 1}).colour.size(), 2u);  // 2.5 rounds to 2

    // Two cells of 8 x 8 side by side from the origin; the pixels read below, (4, 4) and (12, 4),
    // are their centres.
    const double grid = Num("mp_grid_create", {0, 0, 2, 1, 8, 8});
    Call("mp_grid_add_cell", {grid, 1, 0});
    Call("mp_grid_draw", {grid});
    const std::vector<uint32_t> pixels = ReadFrame();
    EXPECT_EQ(PixelAt(pixels, 4, 4), 0xFF008000u);   // free: green
    EXPECT_EQ(PixelAt(pixels, 12, 4), 0xFF0000FFu);  // blocked: red
}

}  // namespace
