// The graphics layer on the OpenGL device with a frame open, drawing through
// the batcher in target pixels (y down), and the frame read back.
#pragma once

#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/script/builtin_table.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/gfx_test_support.h"

constexpr uint32_t kBatcherBlack = 0xFF000000u;
constexpr uint32_t kBatcherRed = 0xFF0000FFu;
constexpr uint32_t kBatcherGreen = 0xFF00FF00u;
constexpr uint32_t kBatcherBlue = 0xFFFF0000u;
constexpr uint32_t kBatcherWhite = 0xFFFFFFFFu;

class BatcherTest : public GraphicsTest {
protected:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;

    void SetUp() override
    {
        GraphicsTest::SetUp();
        Start(RenderDeviceKind::OpenGL, kWidth, kHeight);
        ASSERT_TRUE(GR_D3D_StartFrame());
        GR_SetViewport(0, 0, kWidth, kHeight);
        UsePixelSpace();
        Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
        g_BatcherStats.drawCalls = 0;
        g_BatcherStats.frameVertices = 0;
    }

    static void UsePixelSpace()
    {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        float projection[16] = {};
        projection[0] = 2.0f / kWidth;
        projection[5] = -2.0f / kHeight;
        projection[10] = 1.0f;
        projection[12] = -1.0f;
        projection[13] = 1.0f;
        projection[15] = 1.0f;
        Graphics::SetMatrix(0, identity);
        Graphics::SetMatrix(2, identity);
        Graphics::SetMatrix(1, projection);
    }

    // Two triangles of format 16 over [x0, x1) x [y0, y1).
    static void ColourQuad(float x0, float y0, float x1, float y1, uint32_t colour)
    {
        auto* v =
            static_cast<VertexColour*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_COLOUR, 6));
        const VertexColour corners[4] = {
            {x0, y0, 0, colour}, {x1, y0, 0, colour}, {x0, y1, 0, colour}, {x1, y1, 0, colour}};
        const int order[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 6; ++i) v[i] = corners[order[i]];
    }

    // Two triangles of format 24 over the rectangle, covering the whole texture.
    static void TexturedQuad(Texture* texture, float x0, float y0, float x1, float y1, uint32_t colour)
    {
        auto* v = static_cast<VertexTextured*>(
            Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, texture, VERTEX_FORMAT_TEXTURED, 6));
        const VertexTextured corners[4] = {
            {0, 0, colour, x0, y0, 0}, {1, 0, colour, x1, y0, 0}, {0, 1, colour, x0, y1, 0}, {1, 1, colour, x1, y1, 0}};
        const int order[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 6; ++i) v[i] = corners[order[i]];
    }

    // The frame as 0xAABBGGRR words, rows from the top, the batch drawn first.
    static std::vector<uint32_t> ReadFrame()
    {
        Graphics::Flush();
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight), 0xDEADBEEFu);
        EXPECT_EQ(GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, kWidth, kHeight, pixels.data(), 0), RENDER_OK);
        return pixels;
    }

    static uint32_t PixelAt(const std::vector<uint32_t>& pixels, int32_t x, int32_t y)
    {
        return pixels[static_cast<size_t>(y * kWidth + x)];
    }
};

// The same, with the built-ins registered for drawing as game code calls them.
class BatcherBuiltinsTest : public BatcherTest, public test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
    }
    void TearDown() override
    {
        Builtin_FreeTable();
        BatcherTest::TearDown();
    }
};
