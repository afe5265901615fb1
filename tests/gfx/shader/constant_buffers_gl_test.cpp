// The fixed-function constant buffers as the GL programs see them: a program
// declaring the four blocks of constant_buffers.h draws values read from
// each, uploaded by the state manager from the render states.
#include <string>

#include "runner/gfx/matrices.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_block.h"
#include "tests/support/gfx_test_support.h"

namespace {

// Draws one quad with a program whose output colour is built from constant buffer values, then
// reads a pixel back. Fog scale and a point light's range come through the vertex stage, fog red
// and the alpha reference straight from the pixel block, and the matrices block places the quad. A
// field at the wrong offset therefore changes a channel or moves the quad. Render states are set
// and flushed and the matrices chosen before StateManager_ApplyDirty, and the draw comes after it.
TEST_F(GraphicsTest, ConstantBufferLayoutsMatchTheirGlslBlocks)
{
    Start(RenderDeviceKind::OpenGL, 8, 8);
    RenderDevice* device = GR_D3D_Device;
    // Light 7 sits behind seven others in its array, so a wrong element stride shows as well as a
    // wrong start.
    const std::string vertex = std::string("#version 330 core\n") + kGlslMatricesBlock + kGlslFogLightingBlock +
                               kGlslLightsBlock +
                               "in vec3 in_Position;\n"
                               "out vec2 v_Values;\n"
                               "void main()\n"
                               "{\n"
                               "    gl_Position = vec4(in_Position, 1.0) * qw_WorldViewProjection;\n"
                               "    v_Values = vec2(qw_FogScale, qw_Point[7].position.w);\n"
                               "}\n";
    const std::string pixel = std::string("#version 330 core\n") + kGlslPixelBlock +
                              "in vec2 v_Values;\n"
                              "out vec4 out_Colour;\n"
                              "void main() { out_Colour = vec4(qw_FogColourR, qw_AlphaRef, v_Values); }\n";
    const char* const attributes[] = {"in_Position"};
    const ProgramSource source{vertex.c_str(), pixel.c_str(), attributes, 1};
    const char* error = nullptr;
    RenderResult result = RENDER_OK;
    const ProgramHandle program = device->CreateProgram(source, &error, &result);
    ASSERT_TRUE(program) << (error != nullptr ? error : "");

    RenderStateManager& m = g_RenderStateManager;
    m.SetRenderState(RS_FOGENABLE, 1);
    // The low byte is red, so this colour has red 255, green 128 and blue 0; reading the bytes in
    // the other order would give red 0.
    m.SetRenderState(RS_FOGCOLOR, 0xFF0080FFu);
    // Render states are integers, so the float goes in as its bit pattern.
    m.SetRenderState(RS_FOGEND, RenderState_FloatBits(1.25f));
    m.SetRenderState(RS_ALPHATESTREF, 128);
    m.Flush();
    float identity[16];
    Matrix_Identity(identity);
    Graphics::SetMatrices(identity, identity, identity);
    StateManager_ApplyDirty(&g_StateManager, true);

    TextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    desc.renderTarget = true;
    const TextureHandle target = device->CreateTexture(desc, &result);
    ASSERT_TRUE(target);
    device->SetRenderTargets(&target, 1, DepthStencilHandle{});
    device->SetViewport(0, 0, 4, 4, 0.0f, 1.0f);
    // Cleared to zero in all four channels, while each expected value is above zero: a draw that
    // does nothing fails the test.
    const float black[4] = {0, 0, 0, 0};
    device->Clear(CLEAR_COLOUR, black, 1.0f, 0);
    // With identity matrices these are clip-space corners, so the strip covers the whole target
    // and pixel (1, 1) lies inside it.
    const float quad[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
    BufferDesc bufferDesc;
    bufferDesc.size = sizeof quad;
    bufferDesc.initialData = quad;
    const BufferHandle buffer = device->CreateBuffer(bufferDesc, &result);
    VertexLayout layout;
    layout.elements[0] = {0, VertexFormat::Float3, 0};
    layout.count = 1;
    device->SetVertexLayout(layout);
    device->SetVertexBuffer(buffer, sizeof quad[0], 0);
    device->SetProgram(program);
    device->Draw(Topology::TriangleStrip, 4, 0);

    uint8_t pixelBytes[4] = {};
    ASSERT_EQ(device->ReadPixels(target, 1, 1, 1, 1, pixelBytes, 0), RENDER_OK);
    // Red of the fog colour, the alpha reference / 255, 1 / (end - start) and
    // an unused point light's range.
    EXPECT_EQ(pixelBytes[0], 255);
    EXPECT_EQ(pixelBytes[1], 128);
    // The fog start counts as 0 here: 1 / (1.25 - 0) = 0.8, and 0.8 * 255 = 204.
    EXPECT_EQ(pixelBytes[2], 204);
    EXPECT_EQ(pixelBytes[3], 255);

    // The target is unbound before its texture is destroyed.
    device->SetRenderTargets(nullptr, 0, DepthStencilHandle{});
    device->DestroyBuffer(buffer);
    device->DestroyTexture(target);
    device->DestroyProgram(program);
}

}  // namespace
