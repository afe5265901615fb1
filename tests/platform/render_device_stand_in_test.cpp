// The back buffer standing in for a texture: drawing through it, presenting
// in between (whether or not the present keeps the window's picture) and a
// program that reads the pixel position must leave the texture exactly what
// drawing into it would have.
#include "tests/platform/render_device_test_support.h"

namespace {

TEST_F(GLDeviceTest, TheBackBufferStandsInForATextureUntilThePixelPositionIsRead)
{
    if (!device->Info().exactBackBuffer)
        GTEST_SKIP() << "the back buffer cannot stand in for a texture here";
    const char* const attributes[] = {"in_Position"};
    ProgramSource source;
    source.vertex =
        "#version 330 core\n"
        "layout(std140, row_major) uniform vs_cb0 { mat4 w; mat4 wv; mat4 wvp; };\n"
        "in vec3 in_Position;\n"
        "void main() { gl_Position = vec4(in_Position, 1.0) * wvp; }\n";
    source.pixel =
        "#version 330 core\nout vec4 c;\n"
        "void main() { c = vec4(gl_FragCoord.x / 64.0, gl_FragCoord.y / 48.0, 0.5, 1.0); }\n";
    source.attributes = attributes;
    source.attributeCount = 1;
    const ProgramHandle position = device->CreateProgram(source, nullptr, nullptr);
    ASSERT_TRUE(position);

    const std::vector<ColourVertex> first{{2.5f, 2.5f, 0, kRed}, {40, 3, 0, kRed}, {4, 30.5f, 0, kRed}};
    const std::vector<ColourVertex> second{{60, 40, 0, 0x80FF8000u}, {20, 44, 0, 0x80FF8000u}, {50, 5, 0, kBlue}};
    const std::vector<ColourVertex> lowerHalf{{0, 24, 0, kWhite},  {64, 24, 0, kWhite}, {0, 48, 0, kWhite},
                                              {64, 24, 0, kWhite}, {64, 48, 0, kWhite}, {0, 48, 0, kWhite}};
    std::vector<uint32_t> drawn[2];
    for (bool standIn : {false, true}) {
        const TextureHandle target = BindTarget(64, 48);
        if (standIn) {
            ASSERT_TRUE(device->StandInForTexture(target));
        }
        const float grey[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        device->Clear(CLEAR_COLOUR, grey, 1.0f, 0);
        DrawColour(Topology::TriangleList, first);
        // The picture outlives the present: on the window where the present
        // keeps it, else copied into the texture first.
        EXPECT_EQ(device->Present(0), RENDER_OK);
        EXPECT_EQ(device->StandingInFor().id, standIn && device->Info().keptBackBuffer ? target.id : 0u);
        DrawColour(Topology::TriangleList, second);
        DrawColour(Topology::TriangleList, lowerHalf);
        device->SetProgram(position);
        device->Draw(Topology::TriangleList, 6, 0);
        EXPECT_EQ(device->StandingInFor().id, 0u) << "a program that reads the pixel position draws into the texture";
        drawn[standIn] = Read(target, 64, 48);
        device->SetRenderTargets(nullptr, 0, DepthStencilHandle{});
        device->DestroyTexture(target);
    }
    EXPECT_EQ(drawn[1], drawn[0]);
    EXPECT_NE(drawn[0][static_cast<size_t>(25 * 64)], drawn[0][static_cast<size_t>(47 * 64)]);
    device->DestroyProgram(position);
}

}  // namespace
