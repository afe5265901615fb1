// What a stage samples once a texture is bound to it: the texture, white in
// place of none, and a multisampled surface resolved first.
#include <cstring>
#include <vector>

#include "tests/gfx/texture/texture_test_support.h"

namespace {

// Draws a strip of four vertices, textured from stage 0, into a 4 x 4 render target and reads one
// pixel back, so that a test can compare what the stage sampled with a known colour. StartDrawing
// has to run first: it starts the device and creates the buffers and the sampler that DrawQuad
// uses and TearDown destroys. A test then binds a texture and calls Sampled, which clears the
// target, draws and returns the first pixel. The vertex struct's offsets 0, 12 and 16 are repeated
// by hand in the layout DrawQuad sets, so the two must change together.
struct QuadVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

class TextureSamplingTest : public TextureTest {
protected:
    void StartDrawing()
    {
        Start(RenderDeviceKind::OpenGL, 64, 48);
        RenderDevice* device = GR_D3D_Device;
        BufferDesc vertices;
        vertices.size = 4 * sizeof(QuadVertex);
        vertices.dynamic = true;
        m_vertices = device->CreateBuffer(vertices, nullptr);
        BufferDesc constants;
        constants.kind = BufferKind::Constant;
        // Room for three 4 x 4 float matrices, 3 * 16 * 4 bytes, which is the size of the array
        // DrawQuad uploads.
        constants.size = 192;
        m_matrices = device->CreateBuffer(constants, nullptr);
        m_sampler = device->CreateSampler(SamplerDesc{});
        ASSERT_TRUE(m_vertices && m_matrices && m_sampler);
    }

    void TearDown() override
    {
        // A test may end without a device, and destroying the handles needs one, so this comes
        // before the base class tears down.
        if (GR_D3D_Device != nullptr) {
            GR_D3D_Device->DestroyBuffer(m_vertices);
            GR_D3D_Device->DestroyBuffer(m_matrices);
            GR_D3D_Device->DestroySampler(m_sampler);
        }
        TextureTest::TearDown();
    }

    // A quad over the whole 4 x 4 target, sampling stage 0 times white.
    void DrawQuad()
    {
        RenderDevice* device = GR_D3D_Device;
        float m[48] = {};
        // All three matrices start as identity; the lines below then turn the third, from element
        // 32 on, into the projection.
        for (int32_t k = 0; k < 3; ++k) m[k * 16 + 0] = m[k * 16 + 5] = m[k * 16 + 10] = m[k * 16 + 15] = 1.0f;
        m[32] = 0.5f;  // pixels to clip space, y down
        m[37] = -0.5f;
        // With the scales above, x 0 goes to -1 and x 4 to 4 * 0.5 - 1 = 1, while y 0 goes to 1
        // and y 4 to -1.
        m[44] = -1.0f;
        m[45] = 1.0f;
        device->UpdateBuffer(m_matrices, m, sizeof m);
        device->SetConstantBuffer(ShaderStage::Vertex, 0, m_matrices);
        auto* quad = static_cast<QuadVertex*>(device->MapBuffer(m_vertices, MapMode::Discard));
        ASSERT_NE(quad, nullptr);
        quad[0] = {0, 0, 0, 0xFFFFFFFFu, 0, 0};
        quad[1] = {4, 0, 0, 0xFFFFFFFFu, 1, 0};
        quad[2] = {0, 4, 0, 0xFFFFFFFFu, 0, 1};
        quad[3] = {4, 4, 0, 0xFFFFFFFFu, 1, 1};
        device->UnmapBuffer(m_vertices);
        VertexLayout layout;
        layout.elements[0] = {0, VertexFormat::Float3, 0};
        layout.elements[1] = {1, VertexFormat::UByte4Norm, 12};
        layout.elements[2] = {2, VertexFormat::Float2, 16};
        layout.count = 3;
        device->SetVertexLayout(layout);
        device->SetVertexBuffer(m_vertices, sizeof(QuadVertex), 0);
        device->SetSampler(0, m_sampler);
        device->SetProgram(device->GetBuiltinProgram(BuiltinProgram::Textured));
        device->Draw(Topology::TriangleStrip, 4, 0);
    }

    // The first pixel of a 4 x 4 target drawn with what stage 0 holds.
    uint32_t Sampled(Texture* target)
    {
        Graphics::SetRenderTarget(0, target);
        const float clear[4] = {0, 0, 0, 0};
        GR_D3D_Device->Clear(CLEAR_COLOUR, clear, 1.0f, 0);
        DrawQuad();
        Graphics::SetRenderTarget(0, nullptr);
        const std::vector<uint8_t> pixels = ReadBack(target, 64);
        // 0 is also the clear colour and no test expects it, so a failed read or a draw that left
        // nothing fails the comparison.
        if (pixels.empty()) return 0;
        uint32_t first = 0;
        std::memcpy(&first, pixels.data(), 4);
        return first;
    }

private:
    BufferHandle m_vertices;
    BufferHandle m_matrices;
    SamplerHandle m_sampler;
};

TEST_F(TextureSamplingTest, AStageSamplesItsTextureAndWhiteWithoutOne)
{
    StartDrawing();
    Texture* target = Own(Graphics::CreateTexture(4, 4, 0, TEXCREATE_RENDER_TARGET, 6));
    // The lowest byte is red, so this is opaque blue; the single texel makes every texture
    // coordinate sample the same colour.
    const uint32_t blue = 0xFFFF0000u;
    Texture* texture = Own(Graphics::CreateTextureRaw(&blue, 4, 1, 1, nullptr, 6));
    Graphics::SetTexture(0, texture);
    EXPECT_EQ(Sampled(target), blue);
    Graphics::SetTexture(0, nullptr);
    EXPECT_EQ(Sampled(target), 0xFFFFFFFFu);
    // Flushed while bound: the stage falls back to white, and binding the
    // texture again remakes it from its CPU copy.
    Graphics::SetTexture(0, texture);
    Graphics::FlushTexture(texture);
    EXPECT_EQ(Sampled(target), 0xFFFFFFFFu);
    Graphics::SetTexture(0, texture);
    EXPECT_EQ(Sampled(target), blue);
}

TEST_F(TextureSamplingTest, AMultisampledSurfaceIsResolvedWhenItIsBound)
{
    StartDrawing();
    if ((g_GraphicsDevice.supportedSamples & 4) == 0) GTEST_SKIP() << "the driver has no 4x multisampling";
    Texture* target = Own(Graphics::CreateTexture(4, 4, 0, TEXCREATE_RENDER_TARGET, 6));
    // The sample count is read from this global, so it is raised just for the surface: the target
    // is created before, and it is 0 again before anything else is drawn.
    g_GraphicsDevice.requestedSamples = 4;
    Texture* surface = Own(Graphics::CreateTexture(4, 4, 0, TEXCREATE_RENDER_TARGET, 6));
    Graphics::SetRenderTarget(0, surface);
    g_GraphicsDevice.requestedSamples = 0;
    const float red[4] = {1, 0, 0, 1};
    GR_D3D_Device->Clear(CLEAR_COLOUR, red, 1.0f, 0);
    Graphics::SetRenderTarget(0, nullptr);
    Graphics::SetTexture(0, surface);
    // The clear gave every sample the same red, so the resolved pixel is exactly that red.
    EXPECT_EQ(Sampled(target), 0xFF0000FFu);
}

}  // namespace
