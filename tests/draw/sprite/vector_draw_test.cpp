// Vector sprites drawn on the OpenGL device from art the game-data writer
// makes: frame choice, colour transforms, the stencil sequence of clip
// objects, fringes, oversized meshes, textured fills and tiling.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/assets/vector_sprite.h"
#include "runner/draw/sprite/vector_draw.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "tests/draw/shape/shape_test_support.h"
#include "tests/support/capturing_console.h"
#include "tests/support/golden_image.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/vector_block_writer.h"

namespace vector_draw_test {

using gamedata::VectorArtDescription;
using gamedata::VectorItemDescription;
using gamedata::VectorMeshDescription;
using gamedata::VectorObjectDescription;

// Builds small vector sprites in memory, draws them and checks the result by pixels read back from
// the frame, by triangle counts, by staged vertices or by the log of stencil changes. A test fills
// a VectorArtDescription with square shapes and their placements, MakeSprite writes it to a block
// and loads that as a sprite, and Sprite_DrawVector draws it. The counts, the stencil log, the
// antialias switch and the debug console are globals, so a test that changes one puts it back or
// relies on the fixture to reset it. The final test computes a tile layout and needs no fixture.
constexpr uint32_t kRed = 0xFF0000FFu;
// Red sits in the lowest byte, then green, then blue, with alpha on top.
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;

// A full-channel fill on the black frame: 255 x 255 >> 8 gives 254, alpha
// 254 too, and blending that over black leaves 253 in the colour.
constexpr uint32_t Drawn(uint32_t colour)
{
    // Only channels at full strength survive; any other value becomes 0, so this suits the pure
    // colours above and not mixed ones. Drawn(kGreen) is 0xFE00FD00.
    uint32_t out = 0xFE000000u;
    for (int shift = 0; shift < 24; shift += 8)
        if (((colour >> shift) & 255u) == 255u) out |= 0xFDu << shift;
    return out;
}

// A square mesh of `size` pixels with its corner at (x, y), fringed on its four edges.
VectorMeshDescription SquareMesh(float x, float y, float size, int32_t fill)
{
    // Art units are twentieths of a pixel: a 16-pixel square at 0 runs from 0 to 320.
    const float x0 = x * 20, y0 = y * 20, x1 = (x + size) * 20, y1 = (y + size) * 20;
    VectorMeshDescription mesh;
    // An index into the fills of the subshape that holds the mesh, so a caller has to supply at
    // least fill + 1 of them.
    mesh.fillStyle = fill;
    mesh.fillVertices = {x0, y0, x1, y0, x1, y1, x0, y1};
    mesh.fillTriangles = {0, 1, 2, 0, 2, 3};
    // Pairs of vertex indices, one pair an edge, closing the outline from corner 3 back to corner
    // 0.
    mesh.fillFringeEdges = {0, 1, 1, 2, 2, 3, 3, 0};
    // One x, y direction for each corner in vertex order, pointing diagonally away from the square
    // so that the fringe grows outwards.
    mesh.fillFringeOffsets = {-1, -1, 1, -1, 1, 1, -1, 1};
    return mesh;
}

VectorItemDescription SolidSquare(float x, float y, float size, uint32_t colour)
{
    gamedata::VectorSubshapeDescription sub;
    // One default fill, which the mesh below picks with style 0.
    sub.fills = {{}};
    sub.fills[0].colour = colour;
    sub.meshes = {SquareMesh(x, y, size, 0)};
    VectorItemDescription item;
    item.subshapes = {sub};
    return item;
}

// An object with clipDepth 0 is drawn normally; a higher value turns its shape into a mask for the
// depths after its own up to and including clipDepth. The item is a position in art.items, not an
// item's id.
VectorObjectDescription Place(int32_t item, int32_t depth, int32_t clipDepth = 0)
{
    VectorObjectDescription object;
    object.item = item;
    object.depth = depth;
    object.clipDepth = clipDepth;
    return object;
}

std::unique_ptr<CSprite> MakeSprite(VectorArtDescription art)
{
    // Art that leaves its bounds unset gets 32 for both entries.
    if (art.bounds[1] == 0.0f) art.bounds[1] = art.bounds[3] = 32.0f;
    // The block ends with this function while the sprite is drawn later, so loading must leave
    // nothing in the sprite that points into it.
    const std::vector<uint8_t> block = gamedata::WriteVectorBlock(art);
    auto sprite = std::make_unique<CSprite>();
    std::string error;
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so can't be used
    // in a function that returns a sprite.
    EXPECT_TRUE(sprite->LoadVectorFrames(block.data(), block.size(), 0, 0, &error)) << error;
    sprite->kind = SPRITE_KIND_VECTOR;
    return sprite;
}

class VectorDrawTest : public draw_test::ShapeTest {
protected:
    void SetUp() override
    {
        ShapeTest::SetUp();
        // The counts add up over draws, so they start at zero for each test that compares totals.
        g_VectorDrawCounts = {};
    }
    void TearDown() override
    {
        // The log is a local vector of the test that set it; a pointer left behind would dangle in
        // the next draw.
        VectorDraw_SetStencilLog(nullptr);
        ShapeTest::TearDown();
    }

    // The colour vertices the draw left in the open batch.
    static std::vector<VertexColour> DrawnVertices(const CSprite& sprite, uint32_t colour, float alpha)
    {
        // Empties the batch first, so that what it holds afterwards comes from this draw alone.
        Graphics::Flush();
        Sprite_DrawVector(sprite, 0, 0, 0, 10, 10, 1, 1, 0, colour, alpha);
        std::vector<VertexColour> vertices;
        // The staging bytes may be read as colour vertices only when the batch has that format.
        // Otherwise the result is empty, and the caller's check on the vertex count fails.
        if (g_Batcher.format != VERTEX_FORMAT_COLOUR) return vertices;
        const auto* staged = reinterpret_cast<const VertexColour*>(g_Batcher.staging);
        vertices.assign(staged, staged + g_Batcher.count);
        return vertices;
    }
};

TEST_F(VectorDrawTest, FramesWrapIntoTheTimeline)
{
    VectorArtDescription art;
    art.items = {SolidSquare(0, 0, 16, kRed), SolidSquare(0, 0, 16, kGreen), SolidSquare(0, 0, 16, kBlue)};
    for (int32_t f = 0; f < 3; ++f) art.frames.push_back({{Place(f, 1)}});
    const std::unique_ptr<CSprite> sprite = MakeSprite(art);
    struct Case {
        int32_t frame;
        float x;
        uint32_t colour;
    };
    // Frames wrap over the three in the timeline: 7 becomes 1 (green), -1 becomes 2 (blue) and 3
    // becomes 0 (red). The x positions lie 26 pixels apart, so the 16-pixel squares don't touch
    // and each can be sampled at its centre.
    const Case cases[] = {{7, 4, kGreen}, {-1, 30, kBlue}, {3, 56, kRed}};
    for (const Case& c : cases) Sprite_DrawVector(*sprite, c.frame, 0, 0, c.x, 4, 1, 1, 0, 0xFFFFFF, 1.0f);
    const std::vector<uint32_t> pixels = ReadFrame();
    for (const Case& c : cases)
        EXPECT_EQ(PixelAt(pixels, static_cast<int32_t>(c.x) + 8, 12), Drawn(c.colour)) << c.frame;

    // A timeline without frames draws nothing.
    VectorArtDescription empty;
    empty.items = {SolidSquare(0, 0, 16, kRed)};
    const std::unique_ptr<CSprite> none = MakeSprite(empty);
    EXPECT_EQ(none->frameCount, 0);
    // Without the flush the squares above could still be in the batch and the count of 0 would say
    // nothing about this draw.
    Graphics::Flush();
    Sprite_DrawVector(*none, 0, 0, 0, 80, 4, 1, 1, 0, 0xFFFFFF, 1.0f);
    EXPECT_EQ(g_Batcher.count, 0u);
}

TEST_F(VectorDrawTest, ColourTransformsAndDrawAlphaClamp)
{
    struct Case {
        const char* what;
        uint32_t fill;
        float alpha;
        // Lanes run red, green, blue, alpha. A multiplier of 256 stands for one; the additions are
        // in plain channel steps.
        int32_t multiply[4];
        int32_t add[4];
        uint32_t expected;
    };
    // The expected values follow the order draw colour, multiply, add, clamp. Fill 0xFF804020 has
    // red 32, green 64 and blue 128, which a white draw colour brings to 31, 63 and 127 (32 x 255
    // >> 8 is 31). In "additions clamp" red 31 + 300 is held at 255, green 63 - 300 at 0, and blue
    // 127 + 10 gives 137, or 0x89. In "multipliers" red is 31 x 128 >> 8 = 15 and blue 127 x 512
    // >> 8 = 254.
    const Case cases[] = {
        {"white on white", 0xFFFFFFFFu, 1.0f, {256, 256, 256, 256}, {0, 0, 0, 0}, 0xFEFEFEFEu},
        {"alpha above 1", 0xFFFFFFFFu, 1.2f, {256, 256, 256, 256}, {0, 0, 0, 0}, 0xFEFEFEFEu},
        {"alpha below 0", 0xFFFFFFFFu, -0.1f, {256, 256, 256, 256}, {0, 0, 0, 0}, 0x00FEFEFEu},
        {"identity", 0xFF804020u, 1.0f, {256, 256, 256, 256}, {0, 0, 0, 0}, 0xFE7F3F1Fu},
        {"additions clamp", 0xFF804020u, 1.0f, {256, 256, 256, 256}, {300, -300, 10, 0}, 0xFE8900FFu},
        {"multipliers", 0xFF804020u, 1.0f, {128, 256, 512, 256}, {0, 0, 0, 0}, 0xFEFE3F0Fu},
        // A file's multipliers may be any 32-bit word: the product is taken whole.
        {"multipliers past 32 bits", 0xFF804020u, 1.0f, {0x40000000, INT32_MIN, 256, 256}, {0, 0, 0, 0}, 0xFE7F00FFu},
        {"additions at the ends", 0xFF804020u, 1.0f, {INT32_MAX, 256, 256, 256}, {INT32_MAX, INT32_MIN, 0, 0},
         0xFE7F00FFu},
    };
    for (const Case& c : cases) {
        VectorArtDescription art;
        art.items = {SolidSquare(0, 0, 8, c.fill)};
        VectorObjectDescription object = Place(0, 1);
        for (int lane = 0; lane < 4; ++lane) {
            object.multiply[lane] = c.multiply[lane];
            object.add[lane] = c.add[lane];
        }
        art.frames = {{{object}}};
        const std::unique_ptr<CSprite> sprite = MakeSprite(art);
        const std::vector<VertexColour> vertices = DrawnVertices(*sprite, 0xFFFFFF, c.alpha);
        // Two triangles of three vertices each, with no fringe. An empty result has to stop here,
        // since the loop below would pass over it without checking anything.
        ASSERT_EQ(vertices.size(), 6u) << c.what;
        for (const VertexColour& vertex : vertices) EXPECT_EQ(vertex.colour, c.expected) << c.what;
    }
}

TEST_F(VectorDrawTest, ClipObjectsMaskTheDepthsUpToTheirClipDepth)
{
    // A 20-pixel clip at depth 2 up to depth 5; red and blue squares at depths
    // 3 and 5 show only inside it; the green one at depth 6 shows whole.
    VectorArtDescription art;
    art.items = {SolidSquare(10, 10, 20, kRed), SolidSquare(0, 0, 60, kRed), SolidSquare(20, 20, 40, kBlue),
                 SolidSquare(70, 10, 40, kGreen)};
    art.frames = {{{Place(0, 2, 5), Place(1, 3), Place(2, 5), Place(3, 6)}}};
    const std::unique_ptr<CSprite> sprite = MakeSprite(art);

    // Read before the draw, because the expected log needs the values to which the draw must
    // return. The index matters: saved[4] is the colour write mask and saved[5] the depth write
    // flag.
    uint32_t saved[6];
    const int32_t states[6] = {RS_STENCILENABLE, RS_STENCILFUNC,      RS_STENCILPASS,
                               RS_STENCILREF,    RS_COLORWRITEENABLE, RS_ZWRITEENABLE};
    for (int k = 0; k < 6; ++k) saved[k] = g_RenderStateManager.GetRenderState(states[k]);
    std::vector<VectorStencilStep> log;
    VectorDraw_SetStencilLog(&log);
    Sprite_DrawVector(*sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f);
    VectorDraw_SetStencilLog(nullptr);

    // While the clip's own shape is drawn, colour and depth writes are off, so it marks the
    // stencil and leaves the picture alone. Taking the clip out draws the same shape again with
    // the opposite stencil step, which brings its area back to level 0 for whatever follows.
    const std::vector<VectorStencilStep> expected = {// The clip is written: the stencil counts its area up.
                                                     {RS_STENCILENABLE, 1},
                                                     {RS_STENCILFUNC, 8},
                                                     {RS_STENCILPASS, 7},
                                                     {RS_COLORWRITEENABLE, 0},
                                                     {RS_ZWRITEENABLE, 0},
                                                     // Depths 3 to 5 test against level 1.
                                                     {RS_STENCILREF, 1},
                                                     {RS_STENCILFUNC, 3},
                                                     {RS_STENCILPASS, 1},
                                                     {RS_COLORWRITEENABLE, saved[4]},
                                                     {RS_ZWRITEENABLE, saved[5]},
                                                     // Depth 6 takes the clip back out, then draws without the stencil.
                                                     {RS_STENCILFUNC, 8},
                                                     {RS_STENCILPASS, 8},
                                                     {RS_COLORWRITEENABLE, 0},
                                                     {RS_ZWRITEENABLE, 0},
                                                     {RS_STENCILREF, 0},
                                                     {RS_STENCILFUNC, 3},
                                                     {RS_STENCILPASS, 1},
                                                     {RS_COLORWRITEENABLE, saved[4]},
                                                     {RS_ZWRITEENABLE, saved[5]},
                                                     {RS_STENCILENABLE, 0},
                                                     // Every saved state back.
                                                     {RS_STENCILENABLE, saved[0]},
                                                     {RS_STENCILFUNC, saved[1]},
                                                     {RS_STENCILPASS, saved[2]},
                                                     {RS_STENCILREF, saved[3]},
                                                     {RS_COLORWRITEENABLE, saved[4]},
                                                     {RS_ZWRITEENABLE, saved[5]}};
    // The sizes must agree before the loop, which indexes both lists by the length of the log.
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].state, expected[i].state) << i;
        EXPECT_EQ(log[i].value, expected[i].value) << i;
    }

    const std::vector<uint32_t> pixels = ReadFrame();
    EXPECT_EQ(PixelAt(pixels, 12, 12), Drawn(kRed));  // red inside the clip
    // Blue over it inside the clip (a trace of the red below shows through).
    EXPECT_EQ(PixelAt(pixels, 27, 27) & 0xFFFF00u, Drawn(kBlue) & 0xFFFF00u);
    // Inside the red square, which starts at 0, but short of the clip's edge at 10.
    EXPECT_EQ(PixelAt(pixels, 5, 5), 0xFF000000u);    // red outside the clip: masked
    EXPECT_EQ(PixelAt(pixels, 50, 50), 0xFF000000u);  // blue outside the clip: masked
    // The green square covers 70 to 110 across, wholly outside the clip, so it shows only if the
    // mask ended after depth 5.
    EXPECT_EQ(PixelAt(pixels, 100, 40), Drawn(kGreen));
    golden::Expect("vector_clip", pixels, kWidth, kHeight);
}

TEST_F(VectorDrawTest, FringesFollowTheAntialiasSwitch)
{
    VectorArtDescription art;
    art.items = {SolidSquare(4, 4, 24, kRed)};
    art.frames = {{{Place(0, 1)}}};
    const std::unique_ptr<CSprite> sprite = MakeSprite(art);
    // The plain square is drawn at 0 and the fringed one 40 pixels to the right, so one frame
    // holds both for the samples below.
    for (const bool on : {false, true}) {
        g_DrawSwitches.vectorAntialias = on;
        // Reset for each pass, so that the second doesn't include the first one's triangles.
        g_VectorDrawCounts = {};
        Sprite_DrawVector(*sprite, 0, 0, 0, on ? 40 : 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f);
        // Two triangles for each of the four edges.
        EXPECT_EQ(g_VectorDrawCounts.fringeTriangles, on ? 8u : 0u) << on;
        EXPECT_EQ(g_VectorDrawCounts.fillTriangles, 2u) << on;
    }
    // The switch is global and other tests here count vertices without a fringe, so it goes back
    // off.
    g_DrawSwitches.vectorAntialias = false;
    // The fringe fades out past the square's edge by about one pixel.
    const std::vector<uint32_t> pixels = ReadFrame();
    EXPECT_EQ(PixelAt(pixels, 40 + 16, 16), Drawn(kRed));
    // The square's left edge is at 44, and pixel 43 has its centre at 43.5.
    EXPECT_NE(PixelAt(pixels, 40 + 3, 16), 0xFF000000u);  // fringe half a pixel out
    EXPECT_EQ(PixelAt(pixels, 3, 16), 0xFF000000u);       // none without
}

TEST_F(VectorDrawTest, AMeshWithTooManyVerticesIsSkippedWithAMessage)
{
    VectorItemDescription item = SolidSquare(0, 0, 10, kRed);
    VectorMeshDescription huge = SquareMesh(20, 0, 10, 0);
    // Two floats a vertex, so this makes 70000 vertices. The triangles still use only the first
    // four; the count alone gets the mesh refused.
    huge.fillVertices.resize(2 * 70000, 0.0f);
    // Placed in front of the good mesh, to show that skipping one doesn't end the subshape.
    item.subshapes[0].meshes.insert(item.subshapes[0].meshes.begin(), huge);
    VectorArtDescription art;
    art.items = {item};
    art.frames = {{{Place(0, 1)}}};
    const std::unique_ptr<CSprite> sprite = MakeSprite(art);
    test_support::CapturingConsole console;
    // The capturing console is a local, so the global pointer goes back right after the draw,
    // before any check.
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    Sprite_DrawVector(*sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f);
    g_DebugConsole = saved;
    EXPECT_EQ(console.text, "SWF subshape has too many verts!!");
    EXPECT_EQ(g_VectorDrawCounts.fillTriangles, 2u);  // the next mesh still draws
    const std::vector<uint32_t> pixels = ReadFrame();
    EXPECT_EQ(PixelAt(pixels, 5, 5), Drawn(kRed));
    // Here the oversized mesh's square, 20 to 30 across, would have appeared.
    EXPECT_EQ(PixelAt(pixels, 25, 5), 0xFF000000u);
}

TEST_F(VectorDrawTest, GradientAndBitmapFillsAreTextured)
{
    VectorArtDescription art;
    art.version = 6;
    VectorItemDescription bitmap;
    bitmap.type = 2;
    bitmap.id = 9;
    bitmap.bitmapKind = 6;  // 4-byte pixels stored blue, green, red, alpha
    bitmap.width = bitmap.height = 2;
    // Red and green in the first row, blue and white in the second.
    bitmap.data = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    gamedata::VectorSubshapeDescription sub;
    gamedata::VectorFillDescription gradient;
    gradient.type = 2;
    // Art units 0..800 (40 pixels) onto the gradient square.
    const float toSquare = 32768.0f / 800.0f;
    gradient.transform[0] = toSquare;
    gradient.transform[2] = -16384.0f;
    gradient.transform[4] = toSquare;
    gradient.transform[5] = -16384.0f;
    gradient.stops = {{0, kRed}, {255, kBlue}};
    gamedata::VectorFillDescription tiles;
    tiles.type = 3;
    tiles.kind = 0;  // repeats
    tiles.bitmapId = 9;
    // 100 units are 5 pixels, and the bitmap is 2 pixels wide, hence a repeat every 10.
    tiles.transform[0] = tiles.transform[4] = 1.0f / 100.0f;  // one bitmap pixel every 5 pixels
    sub.fills = {gradient, tiles};
    sub.meshes = {SquareMesh(0, 0, 40, 0), SquareMesh(50, 0, 40, 1)};
    VectorItemDescription shape;
    shape.id = 1;
    shape.subshapes = {sub};
    art.items = {bitmap, shape};
    // Item 1 is the shape. The bitmap before it is never placed; the fill finds it by its id, 9.
    art.frames = {{{Place(1, 1)}}};
    const std::unique_ptr<CSprite> sprite = MakeSprite(art);
    Sprite_DrawVector(*sprite, 0, 0, 0, 4, 4, 1, 1, 0, 0xFFFFFF, 1.0f);
    EXPECT_EQ(g_VectorDrawCounts.texturedTriangles, 4u);
    const std::vector<uint32_t> pixels = ReadFrame();
    golden::Expect("vector_fills", pixels, kWidth, kHeight);
    // The ramp runs red to blue from left to right.
    const uint32_t left = PixelAt(pixels, 6, 20), right = PixelAt(pixels, 41, 20);
    EXPECT_GT(left & 0xFFu, 200u);
    EXPECT_GT((right >> 16) & 0xFFu, 200u);
    // The bitmap repeats every 10 pixels.
    EXPECT_EQ(PixelAt(pixels, 56, 6), PixelAt(pixels, 66, 6));
    // The square starts at (54, 4), so these points lie (2, 22) and (22, 12) into it, both (2, 2)
    // after taking out whole repeats.
    EXPECT_EQ(PixelAt(pixels, 56, 26), PixelAt(pixels, 76, 16));
    // Seven pixels in is the second bitmap pixel, green where the first is red.
    EXPECT_NE(PixelAt(pixels, 56, 6), PixelAt(pixels, 61, 6));
}

TEST_F(VectorDrawTest, EntriesOfTheRecordTextureFillsAndAPagelessEntryEndsItsSubshape)
{
    std::vector<uint32_t> white(64, 0xFFFFFFFFu);
    // 256 is the data size in bytes: 64 pixels of 4 bytes.
    const int32_t page = GR_Texture_Create(8, 8, 6, white.data(), 256);
    ASSERT_GE(page, 0);
    const TexturePageEntry onPage{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
    // The same rectangle as onPage, with -1 in place of a texture page.
    const TexturePageEntry noPage{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, -1};

    gamedata::VectorFillDescription atlas;
    atlas.type = 3;
    atlas.bitmapId = 5;
    atlas.transform[0] = atlas.transform[4] = 1.0f / 20.0f;
    gamedata::VectorFillDescription ramp;
    ramp.type = 2;
    ramp.rampEntry = 0;
    ramp.stops = {{0, kRed}};
    gamedata::VectorFillDescription lost = ramp;
    // Entry 1 of the list given to the sprite below, the one without a page.
    lost.rampEntry = 1;
    gamedata::VectorFillDescription solid;
    solid.colour = kGreen;
    VectorItemDescription bitmap;
    bitmap.type = 2;
    bitmap.id = 5;
    bitmap.atlasEntry = 0;
    gamedata::VectorSubshapeDescription textured, ended, after;
    textured.fills = {atlas, ramp};
    textured.meshes = {SquareMesh(0, 0, 10, 0), SquareMesh(12, 0, 10, 1)};
    // A ramp on an entry without a page: this mesh and the next of its subshape go.
    ended.fills = {lost, solid};
    // The second mesh has a plain green fill that could be drawn by itself; it is lost only
    // because the mesh before it ends the subshape.
    ended.meshes = {SquareMesh(24, 0, 10, 0), SquareMesh(36, 0, 10, 1)};
    after.fills = {solid};
    after.meshes = {SquareMesh(48, 0, 10, 0)};
    VectorItemDescription shape;
    shape.subshapes = {textured, ended, after};
    VectorArtDescription art;
    art.version = 8;
    art.items = {bitmap, shape};
    art.frames = {{{Place(1, 1)}}};
    const std::unique_ptr<CSprite> sprite = MakeSprite(art);
    // Set after loading and before the draw, since fills name their entries by position in this
    // list. The sprite holds plain pointers to the two locals above, which outlive it.
    sprite->vectorArt->entries = {&onPage, &noPage};
    Sprite_DrawVector(*sprite, 0, 0, 0, 2, 2, 1, 1, 0, 0xFFFFFF, 1.0f);
    EXPECT_EQ(g_VectorDrawCounts.texturedTriangles, 4u);
    // Textured triangles count as fill triangles too: 4 from the first subshape and 2 from the
    // last.
    EXPECT_EQ(g_VectorDrawCounts.fillTriangles, 6u);
    const std::vector<uint32_t> pixels = ReadFrame();
    EXPECT_NE(PixelAt(pixels, 7, 7), 0xFF000000u);
    EXPECT_NE(PixelAt(pixels, 19, 7), 0xFF000000u);
    // Drawn at 2, the squares start at 2, 14, 26, 38 and 50, and each sample is 5 pixels in. The
    // third and fourth belong to the subshape that ended.
    EXPECT_EQ(PixelAt(pixels, 31, 7), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 43, 7), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 55, 7), Drawn(kGreen));
    // Released only after the frame has been read, as the draw uses this page.
    GR_Texture_Release(page);
}

TEST(VectorDrawTiles, ATileStartsLeftOfTheViewAndCoversIt)
{
    CSprite sprite;
    sprite.width = sprite.height = 32;
    VectorTileLayout tiles{};
    ASSERT_TRUE(VectorDraw_TileLayout(sprite, 40, 0, 1, 1, true, false, 0, 0, 100, 100, &tiles));
    // Tiles are 32 wide, so stepping left from 40 gives 8, then -24, the first start left of the
    // view's edge at 0.
    EXPECT_FLOAT_EQ(tiles.startX, -24.0f);
    // Five tiles reach from -24 to 136, past the right edge at 100.
    EXPECT_EQ(tiles.columns, 5);
    EXPECT_EQ(tiles.rows, 1);
    // A horizontal scale of 0 makes the tile 0 wide; no number of those covers the view, so there
    // is no layout.
    EXPECT_FALSE(VectorDraw_TileLayout(sprite, 40, 0, 0, 1, true, true, 0, 0, 100, 100, &tiles));
}

}  // namespace vector_draw_test
