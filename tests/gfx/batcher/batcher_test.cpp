// The batcher on the OpenGL device: batches and their draw calls, fans, the
// staging memory, the ring of device buffers, and the clear.
#include <cmath>

#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/golden_image.h"

namespace {

// A fan around (cx, cy) with `count` vertices: the centre and count - 1 rim
// points, the last rim point closing on the first.
void ColourFan(float cx, float cy, float radius, int32_t count, uint32_t colour)
{
    auto* v =
        static_cast<VertexColour*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_FAN, nullptr, VERTEX_FORMAT_COLOUR, count));
    v[0] = {cx, cy, 0, colour};
    for (int32_t i = 1; i < count; ++i) {
        const float angle = static_cast<float>(i - 1) * 6.2831853f / static_cast<float>(count - 2);
        v[i] = {cx + radius * std::cos(angle), cy + radius * std::sin(angle), 0, colour};
    }
}

TEST_F(BatcherTest, ColouredQuadsStripsAndFansMatchTheirGoldenImage)
{
    ColourQuad(4, 4, 28, 20, kBatcherRed);
    ColourFan(44, 16, 12, 8, kBatcherGreen);  // a hexagon: 6 triangles
    auto* strip =
        static_cast<VertexColour*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_STRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
    strip[0] = {4, 30, 0, kBatcherBlue};
    strip[1] = {60, 30, 0, kBatcherBlue};
    strip[2] = {4, 44, 0, kBatcherWhite};
    strip[3] = {60, 44, 0, kBatcherWhite};
    golden::Expect("batcher_colour", ReadFrame(), kWidth, kHeight);
}

TEST_F(BatcherTest, AFanIsDrawnAsTrianglesFromItsFirstVertex)
{
    // 6 vertices: 4 triangles, 12 vertices, all sharing the first.
    ColourFan(32, 24, 20, 6, kBatcherGreen);
    Graphics::Flush();
    EXPECT_EQ(g_BatcherStats.frameVertices, 12u);
    EXPECT_EQ(g_BatcherStats.drawCalls, 1u);

    // Fewer than three vertices make no triangle: nothing is drawn, and the
    // next batch is unharmed.
    for (int32_t count : {0, 1, 2}) {
        g_BatcherStats.drawCalls = 0;
        g_BatcherStats.frameVertices = 0;
        ColourFan(10, 10, 5, count, kBatcherRed);
        Graphics::Flush();
        EXPECT_EQ(g_BatcherStats.drawCalls, 0u) << count;
        EXPECT_EQ(g_BatcherStats.frameVertices, 0u) << count;
    }
    ColourQuad(0, 0, 4, 4, kBatcherRed);
    const std::vector<uint32_t> pixels = ReadFrame();
    EXPECT_EQ(PixelAt(pixels, 1, 1), kBatcherRed);
    EXPECT_EQ(PixelAt(pixels, 32, 24), kBatcherGreen);
}

// Requests in a row, and how many draw calls they make.
TEST_F(BatcherTest, CompatibleRequestsMergeAndStripsAndFansNeverDo)
{
    struct Request {
        int32_t kind;
        int32_t format;
        int32_t count;
    };
    struct Case {
        const char* what;
        std::vector<Request> requests;
        uint32_t drawCalls;
    };
    const Case cases[] = {
        {"two lists", {{4, 16, 6}, {4, 16, 6}}, 1},
        {"list then other format", {{4, 16, 6}, {4, 24, 6}}, 2},
        {"list then other kind", {{4, 16, 6}, {2, 16, 2}}, 2},
        {"two strips", {{5, 16, 4}, {5, 16, 4}}, 2},
        {"two fans", {{6, 16, 4}, {6, 16, 4}}, 2},
        {"two line strips", {{3, 16, 3}, {3, 16, 3}}, 2},
        {"strip then list then list", {{5, 16, 4}, {4, 16, 3}, {4, 16, 3}}, 2},
        {"points", {{1, 16, 1}, {1, 16, 5}, {1, 16, 2}}, 1},
    };
    for (const Case& c : cases) {
        g_BatcherStats.drawCalls = 0;
        for (const Request& r : c.requests) {
            auto* bytes = static_cast<uint8_t*>(Graphics::AllocVerts(r.kind, nullptr, r.format, r.count));
            std::memset(bytes, 0, static_cast<size_t>(r.count * r.format));
        }
        Graphics::Flush();
        EXPECT_EQ(g_BatcherStats.drawCalls, c.drawCalls) << c.what;
    }
}

TEST_F(BatcherTest, StagingGrowsForLargeRequestsAndGivesBackUnusedVertices)
{
    // Beyond the largest usual request: the memory is still there, whole.
    const int32_t count = BATCHER_MAX_VERTS * 2 + 3;
    EXPECT_EQ(Graphics::GetMaxVerts(), BATCHER_MAX_VERTS);
    auto* v =
        static_cast<VertexColour*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_COLOUR, count));
    for (int32_t i = 0; i < count; ++i) v[i] = {0, 0, 0, kBatcherRed};
    Graphics::Flush();
    EXPECT_EQ(g_BatcherStats.frameVertices, static_cast<uint32_t>(count));

    // A caller that wrote fewer vertices gives the rest back.
    g_BatcherStats.frameVertices = 0;
    ColourQuad(0, 0, 8, 8, kBatcherRed);
    Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_COLOUR, 6);
    Graphics::UnallocVerts(6);
    Graphics::Flush();
    EXPECT_EQ(g_BatcherStats.frameVertices, 6u);
}

TEST_F(BatcherTest, RingBuffersAreReusedOnlyInALaterFrame)
{
    // Each flush fills more than half a buffer, so every second flush of a
    // frame needs another one; from the next frame on the first ones return.
    const int32_t count = static_cast<int32_t>(BATCHER_MIN_RING_BYTES / VERTEX_FORMAT_COLOUR / 2) + 16;
    uint32_t afterFirstFrame = 0;
    for (int32_t frame = 0; frame < 12; ++frame) {
        for (int32_t flush = 0; flush < 3; ++flush) {
            auto* v = static_cast<VertexColour*>(
                Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_COLOUR, count - count % 3));
            for (int32_t i = 0; i < count - count % 3; ++i) v[i] = {0, 0, 0, kBatcherRed};
            Graphics::Flush();
        }
        if (frame == 0) afterFirstFrame = g_BatcherStats.ringBuffers;
        ReadFrame();  // waits for the frame's drawing, as a present would
        ASSERT_TRUE(GR_D3D_EndFrame(false));
        ASSERT_TRUE(GR_D3D_StartFrame());
    }
    EXPECT_EQ(afterFirstFrame, 3u);
    // Never more than the frame in flight and the one being filled need.
    EXPECT_LE(g_BatcherStats.ringBuffers, 6u);
}

TEST_F(BatcherTest, AnUnknownCustomFormatIsReportedAndDrawsWithinItsBuffer)
{
    // Stride 1, drawn through the format-36 layout with the colour-only set:
    // meaningless, but read from inside the ring buffer.
    auto* bytes =
        static_cast<uint8_t*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_CUSTOM_BIT + 5, 3));
    bytes[0] = bytes[1] = bytes[2] = 0;
    Graphics::Flush();
    EXPECT_NE(console.text.find("Invalid vertex format: 0x1000005\n"), std::string::npos) << console.text;
    EXPECT_EQ(g_BatcherStats.drawCalls, 1u);
    // A batch of a built-in format after it starts on its own stride.
    ColourQuad(0, 0, 4, 4, kBatcherRed);
    EXPECT_EQ(PixelAt(ReadFrame(), 1, 1), kBatcherRed);
}

TEST_F(BatcherTest, AClearInsideASmallerClipRectangleLeavesTheRestAlone)
{
    ColourQuad(0, 0, kWidth, kHeight, kBatcherRed);
    float projection[16];
    Graphics::GetMatrix(1, projection);
    GR_SetViewport(8, 8, 16, 8);
    Graphics::Clear(0xFF336699u, 1.0f, 0, 3);
    GR_SetViewport(0, 0, kWidth, kHeight);
    // The matrices are back: a quad drawn now lands in pixel space.
    ColourQuad(40, 30, 44, 34, kBatcherGreen);
    float after[16];
    Graphics::GetMatrix(1, after);
    EXPECT_EQ(std::memcmp(projection, after, sizeof after), 0);
    const std::vector<uint32_t> pixels = ReadFrame();
    EXPECT_EQ(PixelAt(pixels, 8, 8), 0xFF336699u);
    EXPECT_EQ(PixelAt(pixels, 23, 15), 0xFF336699u);
    EXPECT_EQ(PixelAt(pixels, 7, 8), kBatcherRed);
    EXPECT_EQ(PixelAt(pixels, 24, 15), kBatcherRed);
    EXPECT_EQ(PixelAt(pixels, 8, 16), kBatcherRed);
    EXPECT_EQ(PixelAt(pixels, 41, 31), kBatcherGreen);

    // A whole-target clear is the device's own and records its colour.
    Graphics::Clear(0xFF102030u, 1.0f, 0, 1);
    EXPECT_EQ(g_LastClearColour, 0xFF102030u);
    EXPECT_EQ(PixelAt(ReadFrame(), 40, 40), 0xFF102030u);
}

}  // namespace
