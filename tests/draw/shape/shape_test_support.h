// The shape built-ins drawn on the OpenGL device into a frame of pixels
// (y down), with the batch open for inspection and the frame read back.
#pragma once

#include <cstring>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/batcher_internal.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "tests/draw/draw_test_support.h"
#include "tests/support/gfx_test_support.h"

namespace draw_test {

// What one batch holds: its request kind and format and its vertices.
struct OpenBatch {
    int32_t kind = -1;
    int32_t format = 0;
    std::vector<VertexColour> colour;      // format 16
    std::vector<VertexTextured> textured;  // format 24
    size_t Count() const { return colour.size() + textured.size(); }
};

class ShapeTest : public GraphicsTest {
protected:
    static constexpr int32_t kWidth = 128;
    static constexpr int32_t kHeight = 96;

    void SetUp() override
    {
        GraphicsTest::SetUp();
        Start(RenderDeviceKind::OpenGL, kWidth, kHeight);
        ASSERT_TRUE(GR_D3D_StartFrame());
        GR_SetViewport(0, 0, kWidth, kHeight);
        UsePixelSpace();
        Graphics::Clear(0xFF000000u, 1.0f, 0, 3);
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        g_ErrorsThrow = true;
        ResetDrawState();
        GR_Draw_SetColour(0xFFFFFF);
    }

    void TearDown() override
    {
        Builtin_FreeTable();
        ResetDrawState();
        GraphicsTest::TearDown();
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

    // Calls the built-in as DrawBuiltinsTest does.
    static Outcome Call(const char* name, std::vector<Arg> args = {})
    {
        return DrawBuiltinsTest_Call(name, std::move(args));
    }

    static double Num(const char* name, std::vector<Arg> args = {})
    {
        Outcome outcome = Call(name, std::move(args));
        EXPECT_EQ(outcome.error, "") << name;
        return RValue_ToReal(outcome.value.get());
    }

    // Flushes what came before, runs the call, and returns the batch it left open.
    static OpenBatch Record(const char* name, std::vector<Arg> args = {})
    {
        Graphics::Flush();
        const Outcome outcome = Call(name, std::move(args));
        EXPECT_EQ(outcome.error, "") << name;
        OpenBatch batch;
        if (g_Batcher.count == 0) return batch;
        batch.kind = g_Batcher.kind;
        batch.format = g_Batcher.format;
        if (g_Batcher.format == VERTEX_FORMAT_COLOUR) {
            batch.colour.resize(g_Batcher.count);
            std::memcpy(batch.colour.data(), g_Batcher.staging, g_Batcher.count * sizeof(VertexColour));
        } else {
            batch.textured.resize(g_Batcher.count);
            std::memcpy(batch.textured.data(), g_Batcher.staging, g_Batcher.count * sizeof(VertexTextured));
        }
        return batch;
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

}  // namespace draw_test
