// A hidden window with the OpenGL device on it, and drawing in target pixels
// through the device's built-in colour program.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/render_device.h"
#include "platform/window/game_window.h"
#include "tests/support/runner_fixture.h"

// Gives tests an OpenGL device on a 64 by 48 window and lets them draw in whole target pixels, y
// down. SetUp builds window, device and two shared buffers; BindTarget then makes a cleared target
// and loads matching matrices, after which DrawColour uploads and draws vertices and Read fetches
// the result. The matrices stay those of the last target bound through BindTarget, so a test that
// binds another size itself has to call UsePixelSpace again.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;  // 0xAABBGGRR: red in the first byte
};

// The colour sits at byte 12 and the texture coordinates at byte 16, for 24 bytes in all.
// UseTexturedVertices states the same offsets, so the two must change together.
struct TexturedVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class GLDeviceTest : public test_support::RunnerTest {
protected:
    // The order matters: the device is made on the window, and the buffers are made by the device.
    // A failed step ends the set-up at once.
    void SetUp() override
    {
        GameWindowSpec spec;
        spec.width = 64;
        spec.height = 48;
        window = GameWindow_Create(spec);
        ASSERT_NE(window, nullptr) << "no window: " << GameWindow_LastError();
        const char* reason = nullptr;
        device = RenderDevice_CreateOpenGL(window, &reason);
        ASSERT_NE(device, nullptr) << "the OpenGL device could not be made: " << (reason != nullptr ? reason : "?");
        device->ResizeSwapChain(64, 48);
        BufferDesc vertices;
        // Room for 64 vertices, the most that one DrawColour call may pass.
        vertices.size = 64 * sizeof(ColourVertex);
        vertices.dynamic = true;
        vertexBuffer = device->CreateBuffer(vertices, nullptr);
        BufferDesc constants;
        constants.kind = BufferKind::Constant;
        // Three 4 by 4 float matrices of 64 bytes each.
        constants.size = 192;
        matrices = device->CreateBuffer(constants, nullptr);
        ASSERT_TRUE(vertexBuffer && matrices);
    }

    void TearDown() override
    {
        // The device goes first because it was made on the window.
        RenderDevice_Destroy(device);
        GameWindow_Destroy(window);
    }

    // A colour target of the size, bound with an optional depth target, and
    // cleared to transparent black.
    TextureHandle BindTarget(int32_t width, int32_t height, bool depth = false,
                             RenderFormat format = RenderFormat::RGBA8)
    {
        TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.renderTarget = true;
        const TextureHandle target = device->CreateTexture(desc, nullptr);
        EXPECT_TRUE(target);
        DepthStencilHandle depthTarget;
        if (depth) depthTarget = device->CreateDepthStencil(width, height, 1, nullptr);
        device->SetRenderTargets(&target, 1, depthTarget);
        const float black[4] = {0, 0, 0, 0};
        // Depth and stencil are named even when no depth target is bound; just the colour is
        // cleared then.
        device->Clear(CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL, black, 1.0f, 0);
        UsePixelSpace(width, height);
        return target;
    }

    // World-view-projection from target pixels (y down) to clip space.
    void UsePixelSpace(int32_t width, int32_t height)
    {
        float m[48] = {};
        // The first two matrices are identities; the third gets its own values below.
        for (int k = 0; k < 2; ++k) m[k * 16 + 0] = m[k * 16 + 5] = m[k * 16 + 10] = m[k * 16 + 15] = 1.0f;
        float* wvp = m + 32;
        // Pixels 0 to width map to -1 to 1, and y is turned over. On a 64 by 48 target, (16, 12)
        // becomes 16 * 2 / 64 - 1 = -0.5 and 1 - 12 * 2 / 48 = 0.5. The offsets are in the last
        // row because positions are multiplied as row vectors.
        wvp[0] = 2.0f / static_cast<float>(width);
        wvp[5] = -2.0f / static_cast<float>(height);
        wvp[10] = 1.0f;
        wvp[12] = -1.0f;
        wvp[13] = 1.0f;
        wvp[15] = 1.0f;
        device->UpdateBuffer(matrices, m, sizeof m);
        device->SetConstantBuffer(ShaderStage::Vertex, 0, matrices);
    }

    void DrawColour(Topology topology, const std::vector<ColourVertex>& vertices)
    {
        void* memory = device->MapBuffer(vertexBuffer, MapMode::Discard);
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_NE(memory, nullptr);
        std::memcpy(memory, vertices.data(), vertices.size() * sizeof(ColourVertex));
        device->UnmapBuffer(vertexBuffer);
        UseColourVertices(vertexBuffer);
        device->Draw(topology, static_cast<uint32_t>(vertices.size()), 0);
    }

    // Draws read ColourVertex records from the buffer through the colour program.
    void UseColourVertices(BufferHandle buffer)
    {
        VertexLayout layout;
        layout.elements[0] = {0, VertexFormat::Float3, 0};
        // Four bytes scaled to 0..1, in memory order, which is why red has to be the first byte.
        layout.elements[1] = {1, VertexFormat::UByte4Norm, 12};
        layout.count = 2;
        device->SetVertexLayout(layout);
        device->SetVertexBuffer(buffer, sizeof(ColourVertex), 0);
        device->SetProgram(device->GetBuiltinProgram(BuiltinProgram::Colour));
    }

    // Draws read TexturedVertex records from the buffer through the textured program.
    void UseTexturedVertices(BufferHandle buffer)
    {
        VertexLayout layout;
        layout.elements[0] = {0, VertexFormat::Float3, 0};
        layout.elements[1] = {1, VertexFormat::UByte4Norm, 12};
        layout.elements[2] = {2, VertexFormat::Float2, 16};
        layout.count = 3;
        device->SetVertexLayout(layout);
        device->SetVertexBuffer(buffer, sizeof(TexturedVertex), 0);
        device->SetProgram(device->GetBuiltinProgram(BuiltinProgram::Textured));
    }

    // The target's pixels as 0xAABBGGRR words, rows from the top.
    std::vector<uint32_t> Read(TextureHandle target, int32_t width, int32_t height)
    {
        // The filler is a colour the tests do not expect, so a pixel the read misses shows up in
        // the comparison.
        std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0xDEADBEEFu);
        EXPECT_EQ(device->ReadPixels(target, 0, 0, width, height, pixels.data(), 0), RENDER_OK);
        return pixels;
    }

    // One character a pixel: '#' where the colour is, '.' elsewhere.
    static std::string Mask(const std::vector<uint32_t>& pixels, int32_t width, uint32_t colour)
    {
        std::string text;
        for (size_t i = 0; i < pixels.size(); ++i) {
            text += pixels[i] == colour ? '#' : '.';
            // Ends a row after its last pixel: with a width of 4, after indices 3, 7 and so on.
            if ((static_cast<int32_t>(i) + 1) % width == 0) text += '\n';
        }
        return text;
    }

    // Both stay null until SetUp makes them. GoogleTest runs TearDown even after a failed SetUp,
    // so it may meet them null.
    GameWindow* window = nullptr;
    RenderDevice* device = nullptr;
    BufferHandle vertexBuffer;
    BufferHandle matrices;
};
