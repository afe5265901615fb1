// The device's conventions, proved by drawing and reading back: top-left
// origin, clockwise front faces, depth 0..1, and the pixels points and
// outlines on pixel edges light.
#include "tests/platform/render_device_test_support.h"

namespace {

// A right triangle with its right angle at (4, 2), legs along pixel edges and
// a hypotenuse that passes through no pixel centre.
const ColourVertex kA{4, 2, 0.5f, kRed};
// The hypotenuse from here to kC follows x = 20 - 2 * (y - 2). On a row's centre line x is a whole
// number, 19 at y = 2.5, while pixel centres lie at halves, so no pixel depends on a tie rule.
const ColourVertex kB{20, 2, 0.5f, kRed};
const ColourVertex kC{4, 10, 0.5f, kRed};

// The viewport covers only 2 by 2 pixels of the 8 by 4 target, so a clear confined to it would
// leave the other 28 pixels wrong.
TEST_F(GLDeviceTest, ClearFillsTheWholeTargetWhateverTheViewport)
{
    const TextureHandle target = BindTarget(8, 4);
    device->SetViewport(2, 1, 2, 2, 0.0f, 1.0f);
    const float colour[4] = {0.25f, 0.5f, 1.0f, 1.0f};
    device->Clear(CLEAR_COLOUR, colour, 1.0f, 0);
    // Red is in the lowest byte and alpha in the highest: 0.25 * 255 = 63.75 rounds to 0x40, 0.5
    // becomes 0x80, and blue and alpha are 0xFF.
    for (uint32_t pixel : Read(target, 8, 4)) EXPECT_EQ(pixel, 0xFFFF8040u);
}

TEST_F(GLDeviceTest, TriangleLandsOnItsPixelsTheRightWayUp)
{
    const TextureHandle target = BindTarget(24, 12);
    DrawColour(Topology::TriangleList, {kA, kB, kC});
    // Each row ends where its centre line meets the hypotenuse. Row 2 reaches x = 19 and lights
    // columns 4 to 18, fifteen pixels; each row below loses two, down to one pixel in row 9. An
    // upside-down image would put the widest row near the bottom.
    EXPECT_EQ(Mask(Read(target, 24, 12), 24, kRed),
              "........................\n"
              "........................\n"
              "....###############.....\n"
              "....#############.......\n"
              "....###########.........\n"
              "....#########...........\n"
              "....#######.............\n"
              "....#####...............\n"
              "....###.................\n"
              "....#...................\n"
              "........................\n"
              "........................\n");
}

// With y growing downwards, kA, kB, kC run right and then down to the left, which is clockwise;
// swapping the last two reverses the winding over the same area. Both kinds of target are tried
// because a vertical flip on one of them would also swap front and back faces.
TEST_F(GLDeviceTest, ClockwiseOnTheTargetIsTheFrontFace)
{
    struct Case {
        bool clockwise;
        uint8_t cull;
        bool drawn;
    };
    const Case cases[] = {
        {true, CULL_NONE, true},  {true, CULL_BACK, true},   {true, CULL_FRONT, false},
        {false, CULL_NONE, true}, {false, CULL_BACK, false}, {false, CULL_FRONT, true},
    };
    for (const Case& c : cases) {
        for (bool backBuffer : {false, true}) {
            // Left at its default value for the back buffer, which is how ReadPixels is told below
            // to read that instead of a texture.
            TextureHandle target;
            if (backBuffer) {
                device->SetRenderTargets(nullptr, 0, DepthStencilHandle{});
                const float black[4] = {0, 0, 0, 0};
                // The back buffer is shared by the cases. Without this clear, red left by an
                // earlier case could make a culled triangle look drawn.
                device->Clear(CLEAR_COLOUR, black, 1.0f, 0);
                UsePixelSpace(64, 48);
            } else {
                target = BindTarget(24, 12);
            }
            RasterizerDesc desc;
            desc.cull = c.cull;
            const RasterizerStateHandle state = device->CreateRasterizerState(desc);
            device->SetRasterizerState(state);
            DrawColour(Topology::TriangleList,
                       c.clockwise ? std::vector<ColourVertex>{kA, kB, kC} : std::vector<ColourVertex>{kA, kC, kB});
            // The default state is bound again before the destroy, so the device is not left with
            // a destroyed state bound.
            device->SetRasterizerState(RasterizerStateHandle{});
            device->DestroyRasterizerState(state);
            uint32_t pixel = 0;
            // One pixel is enough: the centre of (5, 3) is (5.5, 3.5), well inside the triangle,
            // whose hypotenuse is at x = 17 on that row.
            ASSERT_EQ(device->ReadPixels(target, 5, 3, 1, 1, &pixel, 0), RENDER_OK);
            EXPECT_EQ(pixel == kRed, c.drawn) << "clockwise " << c.clockwise << " cull " << int(c.cull)
                                              << (backBuffer ? " on the back buffer" : " on a texture");
        }
    }
}

TEST_F(GLDeviceTest, DepthRunsFromZeroToOneAndIsClippedThere)
{
    struct Case {
        float clearDepth;
        float z;
        bool drawn;
    };
    // Each z is tested with LESS against the cleared depth. At -0.1 the depth test alone would
    // pass, so only clipping can reject it. At 0.55 against 0.6 the triangle must show, whereas a
    // remapped depth of (0.55 + 1) / 2 = 0.775 would hide it. The last case shows that the
    // comparison does reject a greater depth. 0.999 is used because 1.0 is not less than a clear
    // depth of 1.0.
    const Case cases[] = {
        {1.0f, -0.1f, false},                       // in front of the near plane
        {1.0f, 0.0f, true},                         // on it
        {1.0f, 0.999f, true}, {1.0f, 1.1f, false},  // behind the far plane
        {0.6f, 0.55f, true},                        // the depth written is z itself, not (z + 1) / 2
        {0.6f, 0.65f, false},
    };
    DepthStencilDesc desc;
    desc.depthEnable = true;
    desc.depthWrite = true;
    desc.depthFunc = COMPARISON_LESS;
    for (const Case& c : cases) {
        const TextureHandle target = BindTarget(24, 12, true);
        const float black[4] = {0, 0, 0, 0};
        device->Clear(CLEAR_DEPTH, black, c.clearDepth, 0);
        const DepthStencilStateHandle state = device->CreateDepthStencilState(desc);
        device->SetDepthStencilState(state, 0);
        ColourVertex a = kA, b = kB, cc = kC;
        // The three corners share one z, so the whole triangle has a constant depth and the single
        // pixel read back speaks for all of it.
        a.z = b.z = cc.z = c.z;
        DrawColour(Topology::TriangleList, {a, b, cc});
        device->SetDepthStencilState(DepthStencilStateHandle{}, 0);
        uint32_t pixel = 0;
        ASSERT_EQ(device->ReadPixels(target, 5, 3, 1, 1, &pixel, 0), RENDER_OK);
        EXPECT_EQ(pixel == kRed, c.drawn) << "z " << c.z << " against " << c.clearDepth;
    }
}

TEST_F(GLDeviceTest, PointsAndOutlinesOnPixelEdgesLightThePixelsAboveAndLeft)
{
    const TextureHandle target = BindTarget(16, 12);
    // The first point lies on the corner shared by four pixels and must light (3, 2), the one
    // above and to the left. The second is the centre of pixel (8, 3) and must light just that
    // one, so the rule for edges may not shift centred points.
    DrawColour(Topology::PointList, {{4, 3, 0, kRed}, {8.5f, 3.5f, 0, kRed}});
    DrawColour(Topology::LineStrip,
               {{2, 6, 0, kGreen}, {12, 6, 0, kGreen}, {12, 10, 0, kGreen}, {2, 10, 0, kGreen}, {2, 6, 0, kGreen}});
    const std::vector<uint32_t> pixels = Read(target, 16, 12);
    EXPECT_EQ(Mask(pixels, 16, kRed),
              "................\n"
              "................\n"
              "...#............\n"  // the corner point (4, 3) and the centred (8.5, 3.5)
              "........#.......\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n");
    // The edges at y = 6 and y = 10 light rows 5 and 9, and those at x = 2 and x = 12 light
    // columns 1 and 11. The strip starts and ends at (2, 6), yet its pixel (1, 5) stays dark: the
    // top row begins at column 2 and the left side stops at row 6.
    EXPECT_EQ(Mask(pixels, 16, kGreen),
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "..##########....\n"
              ".#.........#....\n"
              ".#.........#....\n"
              ".#.........#....\n"
              ".###########....\n"
              "................\n"
              "................\n");
}

TEST_F(GLDeviceTest, ViewportCountsFromTheTopLeftOnTexturesAndTheBackBuffer)
{
    // Far larger than the drawing space on every side, so the edges of the blue area come from the
    // viewport and not from the triangle.
    const std::vector<ColourVertex> cover{
        {-100, -100, 0.5f, kBlue}, {300, -100, 0.5f, kBlue}, {-100, 300, 0.5f, kBlue}};
    for (bool backBuffer : {false, true}) {
        TextureHandle target;
        if (backBuffer) {
            device->SetRenderTargets(nullptr, 0, DepthStencilHandle{});
            const float black[4] = {0, 0, 0, 0};
            device->Clear(CLEAR_COLOUR, black, 1.0f, 0);
        } else {
            target = BindTarget(64, 48);
        }
        device->SetViewport(8, 4, 16, 8, 0.0f, 1.0f);
        UsePixelSpace(16, 8);
        DrawColour(Topology::TriangleList, cover);
        std::vector<uint32_t> pixels(64 * 48);
        ASSERT_EQ(device->ReadPixels(target, 0, 0, 64, 48, pixels.data(), 0), RENDER_OK);
        int32_t inside = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                // Columns 8 to 23 and rows 4 to 11. Were the viewport counted from the bottom of
                // the 48 rows, it would fill rows 36 to 43 instead.
                const bool in = x >= 8 && x < 24 && y >= 4 && y < 12;
                inside += in;
                EXPECT_EQ(pixels[static_cast<size_t>(y * 64 + x)] == kBlue, in)
                    << x << "," << y << (backBuffer ? " on the back buffer" : " on a texture");
            }
        EXPECT_EQ(inside, 16 * 8);
    }
}

// Edges through pixel centres, on pixel corners and half-way rows: the
// window must light the pixels a texture of its size lights, so that drawing
// straight on it can stand in for drawing into a texture copied onto it.
TEST_F(GLDeviceTest, TheBackBufferLightsThePixelsATextureLights)
{
    if (!device->Info().exactBackBuffer) GTEST_SKIP() << "the driver cannot move the clip origin";
    // The first two triangles form a square whose edges and shared diagonal run through pixel
    // centres, where the tie rule alone decides which pixels light. A vertical flip turns top
    // edges into bottom edges, so a target drawn flipped would settle those ties differently.
    const std::vector<ColourVertex> triangles{
        {2.5f, 2.5f, 0, kRed},  {6.5f, 2.5f, 0, kRed},  {2.5f, 6.5f, 0, kRed},  // edges through centres
        {6.5f, 2.5f, 0, kRed},  {6.5f, 6.5f, 0, kRed},  {2.5f, 6.5f, 0, kRed},
        {9, 1, 0, kRed},        {14, 4, 0, kRed},       {9, 9, 0, kRed},  // a shared diagonal row
        {1, 10, 0, kRed},       {5, 10, 0, kRed},       {3, 14.5f, 0, kRed},
        {10, 10.5f, 0, kRed},   {15, 10.5f, 0, kRed},   {10, 15.5f, 0, kRed},
        {20.5f, 3.5f, 0, kRed}, {30.5f, 9.5f, 0, kRed}, {20.5f, 12.5f, 0, kRed},
    };
    // A pixel corner, a pixel centre, and the middle of the edge between rows 20 and 21.
    const std::vector<ColourVertex> points{{4, 20, 0, kGreen}, {8.5f, 20.5f, 0, kGreen}, {12.5f, 21, 0, kGreen}};
    const std::vector<ColourVertex> outline{{2, 24, 0, kBlue}, {12, 24, 0, kBlue}, {12.5f, 28.5f, 0, kBlue},
                                            {2, 30, 0, kBlue}, {2, 24, 0, kBlue},  {20.5f, 26.5f, 0, kBlue}};
    // Indexed by the loop's bool: 0 holds the texture's pixels and 1 the back buffer's.
    std::vector<uint32_t> drawn[2];
    for (bool backBuffer : {false, true}) {
        TextureHandle target;
        if (backBuffer) {
            device->SetRenderTargets(nullptr, 0, DepthStencilHandle{});
            const float black[4] = {0, 0, 0, 0};
            device->Clear(CLEAR_COLOUR, black, 1.0f, 0);
            UsePixelSpace(64, 48);
        } else {
            target = BindTarget(64, 48);
        }
        DrawColour(Topology::TriangleList, triangles);
        DrawColour(Topology::PointList, points);
        DrawColour(Topology::LineStrip, outline);
        drawn[backBuffer] = Read(target, 64, 48);
    }
    // Comparing one colour at a time as text pictures shows in a failure which primitives moved
    // and where: triangles are red, points green and the outline blue.
    for (uint32_t colour : {kRed, kGreen, kBlue})
        EXPECT_EQ(Mask(drawn[1], 64, colour), Mask(drawn[0], 64, colour)) << "back buffer above, texture below";
}

}  // namespace
