// The frame bracket on the OpenGL device: a frame cleared, drawn through the
// 2-D view, presented, and read back.
#include <vector>

#include "runner/core/value/value.h"
#include "runner/gfx/matrices.h"
#include "tests/support/gfx_test_support.h"

namespace gr_frame_test {

// Frames are opened with GR_D3D_StartFrame, drawn or cleared, closed with GR_D3D_EndFrame and then
// checked one pixel at a time through ScreenPixel. The drawing test sets its view before
// DrawThroughCurrentMatrices, because that helper copies whatever matrices are current when it is
// called. The counters in g_Frame, g_Present and the shared runner block are compared with the
// number of frames run. The last test never starts a device, so it covers the calls that must fail
// and the sizes that must still be kept.
struct Vertex {
    float x, y, z;
    uint32_t colour;
};

uint32_t ScreenPixel(int32_t x, int32_t y)
{
    // The pixel comes back as a real. 0xFFFF8000 is above the largest int32_t, so the result is
    // cast to an unsigned type.
    RValue value;
    RValue_InitReal(&value, -1.0);
    GR_ReadScreenPixel(x, y, &value);
    return static_cast<uint32_t>(value.real);
}

// Draws with the device's colour program through the current matrices.
void DrawThroughCurrentMatrices(const std::vector<Vertex>& vertices)
{
    // Matrices 2, 3 and 4 fill floats 0 to 15, 16 to 31 and 32 to 47, so one constant buffer
    // carries all three.
    float matrices[48];
    Graphics::GetMatrix(2, matrices);
    Graphics::GetMatrix(3, matrices + 16);
    Graphics::GetMatrix(4, matrices + 32);
    BufferDesc constants;
    constants.kind = BufferKind::Constant;
    constants.size = sizeof matrices;
    constants.initialData = matrices;
    const BufferHandle constantBuffer = GR_D3D_Device->CreateBuffer(constants, nullptr);
    BufferDesc vertexDesc;
    vertexDesc.size = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));
    vertexDesc.initialData = vertices.data();
    const BufferHandle vertexBuffer = GR_D3D_Device->CreateBuffer(vertexDesc, nullptr);
    VertexLayout layout;
    layout.elements[0] = {0, VertexFormat::Float3, 0};
    // The colour follows three 4-byte floats, hence offset 12; with its own 4 bytes the stride is
    // 16.
    layout.elements[1] = {1, VertexFormat::UByte4Norm, 12};
    layout.count = 2;
    GR_D3D_Device->SetConstantBuffer(ShaderStage::Vertex, 0, constantBuffer);
    GR_D3D_Device->SetVertexLayout(layout);
    GR_D3D_Device->SetVertexBuffer(vertexBuffer, sizeof(Vertex), 0);
    GR_D3D_Device->SetProgram(GR_D3D_Device->GetBuiltinProgram(BuiltinProgram::Colour));
    GR_D3D_Device->Draw(Topology::TriangleList, static_cast<uint32_t>(vertices.size()), 0);
    // Both buffers belong to this call, so they are destroyed here once the draw has been issued.
    GR_D3D_Device->DestroyBuffer(vertexBuffer);
    GR_D3D_Device->DestroyBuffer(constantBuffer);
}

TEST_F(GraphicsTest, AFrameIsClearedPresentedAndReadBack)
{
    Start(RenderDeviceKind::OpenGL, 160, 120);
    EXPECT_FALSE(GameWindow_IsShown(g_WindowHandle));
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(GR_D3D_StartFrame());
        EXPECT_EQ(g_Frame.open, 1);
        const float colour[4] = {0.0f, 0.5f, 1.0f, 1.0f};
        GR_D3D_Device->Clear(CLEAR_COLOUR, colour, 1.0f, 0);
        ASSERT_TRUE(GR_D3D_EndFrame(true));
        EXPECT_EQ(g_Frame.open, 0);
        // Red sits in the lowest byte: 0.0 gives 00, 0.5 gives 80, 1.0 gives FF for blue and for
        // alpha, which reads as 0xFFFF8000.
        EXPECT_EQ(ScreenPixel(0, 0), 0xFFFF8000u);
        EXPECT_EQ(ScreenPixel(159, 119), 0xFFFF8000u);
    }
    EXPECT_TRUE(GameWindow_IsShown(g_WindowHandle));  // by the first present
    EXPECT_EQ(g_Frame.frameCount, 2u);
    EXPECT_EQ(g_Present.presentCount, 2u);
    EXPECT_EQ(SharedRunnerBlock_Get()->presentedFrames, 1u);  // counted at the second present
    RValue outside;
    RValue_InitReal(&outside, -1.0);
    // Column 159 is the last one, so 160 is refused, and the -1.0 put in beforehand is overwritten
    // with 0.
    EXPECT_FALSE(GR_ReadScreenPixel(160, 0, &outside));
    EXPECT_EQ(outside.real, 0.0);
}

TEST_F(GraphicsTest, TheTwoDViewPutsRoomPointsOnTheirScreenPixels)
{
    Start(RenderDeviceKind::OpenGL, 160, 120);
    struct Case {
        float viewX, viewY;
        int32_t x, y;  // a screen pixel
        bool inside;
    };
    // A triangle with its right angle at room (40, 30), legs 40 right and 20 down.
    const std::vector<Vertex> triangle{{40, 30, 0, 0xFF0000FFu}, {80, 30, 0, 0xFF0000FFu}, {40, 50, 0, 0xFF0000FFu}};
    // A pixel counts by its centre. Pixel (77, 30) has its centre 37.5 right and 0.5 down from the
    // corner: 37.5 / 40 + 0.5 / 20 = 0.9625, below 1 and so inside. Pixel (41, 49) gives 1.5 / 40
    // + 19.5 / 20 = 1.0125 and is outside.
    const Case cases[] = {
        {0, 0, 40, 30, true},
        {0, 0, 39, 30, false},
        {0, 0, 40, 29, false},
        {0, 0, 77, 30, true},
        {0, 0, 40, 48, true},
        {0, 0, 78, 48, false},
        {0, 0, 40, 49, true},
        {0, 0, 41, 49, false},
        {0, 0, 40, 50, false},
        // The view moved right and down: room (40, 30) is now screen (30, 25).
        {10, 5, 30, 25, true},
        {10, 5, 29, 25, false},
        {10, 5, 30, 24, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(GR_D3D_StartFrame());
        const float black[4] = {0, 0, 0, 0};
        GR_D3D_Device->Clear(CLEAR_COLOUR | CLEAR_DEPTH, black, 1.0f, 0);
        GR_SetViewArea(c.viewX, c.viewY, 160, 120, 0);
        DrawThroughCurrentMatrices(triangle);
        // The frame is closed without being presented; its pixels can still be read.
        ASSERT_TRUE(GR_D3D_EndFrame(false));
        EXPECT_EQ(ScreenPixel(c.x, c.y) == 0xFF0000FFu, c.inside)
            << "view at " << c.viewX << "," << c.viewY << " pixel " << c.x << "," << c.y;
    }
}

TEST_F(GraphicsTest, WithoutADeviceFramesDoNothingButSizesAreKept)
{
    EXPECT_FALSE(GR_D3D_StartFrame());
    EXPECT_FALSE(GR_D3D_EndFrame(true));
    EXPECT_EQ(g_Frame.frameCount, 0u);
    GR_SetScreenSize(320, 200);
    int32_t width = 0;
    int32_t height = 0;
    GR_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(g_View.width, 320.0f);
}

}  // namespace gr_frame_test
