// Textures, formats, sampling, resolve, the copy onto the back buffer, and
// the null device.
#include "platform/graphics/render_device_null.h"
#include "tests/platform/render_device_test_support.h"

namespace {

// Most of these tests drive a real OpenGL device through its public calls and compare the bytes it
// leaves behind. The usual path is to bind a new target, clear it or draw on it in target pixels,
// then read it back with row 0 at the top. The fixture's device, vertex buffer and matrix buffer
// carry state from one step to the next within a test, so a draw uses whatever layout, program and
// matrices were set last. The final test needs no window and checks the null device's counters and
// scripted results.
TEST_F(GLDeviceTest, TexturesAreSampledWithRowZeroAtTheTop)
{
    const uint32_t texels[4] = {kRed, kGreen, kBlue, kWhite};
    TextureDesc desc;
    desc.width = 2;
    desc.height = 2;
    // The texels are given row by row, so red and green are the top row and blue and white the
    // bottom one.
    desc.initialData = texels;
    const TextureHandle texture = device->CreateTexture(desc, nullptr);
    ASSERT_TRUE(texture);
    const TextureHandle target = BindTarget(4, 4);
    // The expected blocks have hard edges, so this sampler has to pick the nearest texel and not
    // blend neighbours.
    const SamplerHandle point = device->CreateSampler(SamplerDesc{});
    device->SetTexture(0, texture);
    device->SetSampler(0, point);

    BufferDesc bufferDesc;
    bufferDesc.size = 4 * sizeof(TexturedVertex);
    bufferDesc.dynamic = true;
    const BufferHandle buffer = device->CreateBuffer(bufferDesc, nullptr);
    auto* vertices = static_cast<TexturedVertex*>(device->MapBuffer(buffer, MapMode::Discard));
    ASSERT_NE(vertices, nullptr);
    // The strip stretches two texels over four pixels. Pixel centres at x = 0.5 and 1.5 give u =
    // 0.125 and 0.375, in the left texel; 2.5 and 3.5 give 0.625 and 0.875, in the right one. Each
    // texel so becomes a 2 by 2 block, and v works the same way downwards.
    vertices[0] = {0, 0, 0, kWhite, 0, 0};
    vertices[1] = {4, 0, 0, kWhite, 1, 0};
    vertices[2] = {0, 4, 0, kWhite, 0, 1};
    vertices[3] = {4, 4, 0, kWhite, 1, 1};
    device->UnmapBuffer(buffer);
    UseTexturedVertices(buffer);
    device->Draw(Topology::TriangleStrip, 4, 0);

    const std::vector<uint32_t> pixels = Read(target, 4, 4);
    const uint32_t expected[16] = {kRed,  kRed,  kGreen, kGreen, kRed,  kRed,  kGreen, kGreen,
                                   kBlue, kBlue, kWhite, kWhite, kBlue, kBlue, kWhite, kWhite};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pixels[static_cast<size_t>(i)], expected[i]) << "pixel " << i;
}

TEST_F(GLDeviceTest, EachFormatClearsAndReadsBackInItsOwnLayout)
{
    struct Case {
        RenderFormat format;
        std::vector<uint8_t> bytes;  // of one pixel cleared to (1, 0.5, 0, 1)
    };
    // Channels that a format lacks are dropped. Half of 255 is 127.5, stored as 0x80, and half of
    // 15 is 7.5, stored as 8. The float formats hold 1.0 as 0x3F800000 and 0x3C00, low byte first.
    const Case cases[] = {
        {RenderFormat::RGBA8, {0xFF, 0x80, 0x00, 0xFF}},
        {RenderFormat::R8, {0xFF}},
        {RenderFormat::RG8, {0xFF, 0x80}},
        {RenderFormat::RGBA4, {0x80, 0xFF}},  // blue 0, green 8 in the low byte; red F, alpha F
        {RenderFormat::R32F, {0x00, 0x00, 0x80, 0x3F}},
        {RenderFormat::R16F, {0x00, 0x3C}},
    };
    for (const Case& c : cases) {
        const TextureHandle target = BindTarget(2, 2, false, c.format);
        const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        device->Clear(CLEAR_COLOUR, colour, 1.0f, 0);
        // One byte more than the pixel needs, filled with a marker, so that a read writing too
        // much is noticed.
        std::vector<uint8_t> pixel(c.bytes.size() + 1, 0xAA);
        // Reading at (1, 1) and not at the origin also checks that the offset is honoured for each
        // pixel size.
        ASSERT_EQ(device->ReadPixels(target, 1, 1, 1, 1, pixel.data(), 0), RENDER_OK);
        EXPECT_EQ(pixel.back(), 0xAA) << "wrote past one pixel of format " << int(c.format);
        pixel.pop_back();
        EXPECT_EQ(pixel, c.bytes) << "format " << int(c.format);
    }
}

TEST_F(GLDeviceTest, MultisampledTargetResolvesIntoASingleSampledOne)
{
    // Colour and depth are attached together and need the same sample count, so both formats must
    // support four samples.
    if (device->MultisampleQualityLevels(RenderFormat::RGBA8, 4) == 0 ||
        device->MultisampleQualityLevels(RenderFormat::D24S8, 4) == 0)
        GTEST_SKIP() << "the driver has no 4x multisampling";
    TextureDesc desc;
    desc.width = 8;
    desc.height = 8;
    desc.renderTarget = true;
    desc.samples = 4;
    const TextureHandle multisampled = device->CreateTexture(desc, nullptr);
    // Only the sample count changes: a resolve needs source and destination alike in size and
    // format.
    desc.samples = 1;
    const TextureHandle resolved = device->CreateTexture(desc, nullptr);
    ASSERT_TRUE(multisampled && resolved);
    const DepthStencilHandle depth = device->CreateDepthStencil(8, 8, 4, nullptr);
    device->SetRenderTargets(&multisampled, 1, depth);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(CLEAR_COLOUR | CLEAR_DEPTH, black, 1.0f, 0);
    UsePixelSpace(8, 8);
    // The slanted edge runs from (8, 0) to (0, 8). Pixel 0 lies wholly inside it, pixel 63 wholly
    // outside, and pixel 7, at (7, 0), is cut from corner to corner.
    DrawColour(Topology::TriangleList, {{0, 0, 0, kGreen}, {8, 0, 0, kGreen}, {0, 8, 0, kGreen}});
    uint32_t pixel = 0;
    // A multisampled target has no single value per pixel, so a direct read is refused and the
    // resolve has to come first.
    EXPECT_EQ(device->ReadPixels(multisampled, 0, 0, 1, 1, &pixel, 0), RENDER_ERROR_INVALID_CALL);
    device->ResolveTexture(resolved, multisampled);
    const std::vector<uint32_t> pixels = Read(resolved, 8, 8);
    EXPECT_EQ(pixels[0], kGreen);
    EXPECT_EQ(pixels[63], 0xFF000000u);
    // The diagonal's pixels are partly covered: their samples average.
    const uint32_t edge = pixels[7];
    EXPECT_NE(edge, kGreen);
    EXPECT_NE(edge, 0xFF000000u);
}

TEST_F(GLDeviceTest, CopyToBackBufferKeepsTheTopAtTheTop)
{
    const TextureHandle frame = BindTarget(64, 48);
    // Two triangles fill rows 0 to 23 and leave the lower half at the transparent black that
    // BindTarget cleared it to.
    DrawColour(
        Topology::TriangleList,
        {{0, 0, 0, kRed}, {64, 0, 0, kRed}, {0, 24, 0, kRed}, {64, 0, 0, kRed}, {64, 24, 0, kRed}, {0, 24, 0, kRed}});
    device->SetRenderTargets(nullptr, 0, DepthStencilHandle{});
    device->CopyToBackBuffer(frame);
    uint32_t top = 0;
    uint32_t bottom = 0;
    // An empty handle names the back buffer. Row 2 lies in the red half and row 40 in the cleared
    // one, so a copy that turned the picture upside down would swap the two results.
    ASSERT_EQ(device->ReadPixels(TextureHandle{}, 10, 2, 1, 1, &top, 0), RENDER_OK);
    ASSERT_EQ(device->ReadPixels(TextureHandle{}, 10, 40, 1, 1, &bottom, 0), RENDER_OK);
    EXPECT_EQ(top, kRed);
    EXPECT_EQ(bottom, 0u);
    EXPECT_EQ(device->Present(1), RENDER_OK);
    EXPECT_EQ(device->WaitForVerticalBlank(), RENDER_ERROR_UNSUPPORTED);
}

// A target's storage may wait for its first use; whatever that use is, it
// finds the target as a new one is, all zero, and what it writes stays.
TEST_F(GLDeviceTest, ATargetsFirstUseOfAnyKindFindsItZero)
{
    TextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    desc.renderTarget = true;
    // Only creates the target. BindTarget would not do here, because its clear would itself be the
    // first use.
    const auto fresh = [&] {
        const TextureHandle target = device->CreateTexture(desc, nullptr);
        EXPECT_TRUE(target);
        return target;
    };
    std::vector<uint32_t> zeroWithRedCorner(16, 0u);
    zeroWithRedCorner[0] = kRed;
    // The top-left pixel drawn red on the bound target.
    const std::vector<ColourVertex> corner = {{0, 0, 0, kRed}, {2, 0, 0, kRed}, {0, 2, 0, kRed}};
    const std::vector<uint32_t> zero(16, 0u);

    EXPECT_EQ(Read(fresh(), 4, 4), zero) << "read back first";

    const TextureHandle written = fresh();
    // The last argument is the length of a source row in bytes: one pixel of four bytes.
    device->UpdateTexture(written, 0, 0, 0, 1, 1, &kRed, 4);
    EXPECT_EQ(Read(written, 4, 4), zeroWithRedCorner) << "written in part first";

    const TextureHandle drawn = fresh();
    device->SetRenderTargets(&drawn, 1, DepthStencilHandle{});
    // The matrices depend on the target's size, and BindTarget, which normally sets them, was not
    // used.
    UsePixelSpace(4, 4);
    DrawColour(Topology::TriangleList, corner);
    EXPECT_EQ(Read(drawn, 4, 4), zeroWithRedCorner) << "drawn on in part first";

    // Sampled first: drawn whole, unblended, over a red target. A texture
    // without storage would sample as opaque black.
    const TextureHandle sampled = fresh();
    const TextureHandle red = BindTarget(4, 4);
    const float redColour[4] = {1, 0, 0, 1};
    // The target starts red so that zeros read back later can only have come from the sampled
    // texture. Opaque black would read as 0xFF000000 and fail too.
    device->Clear(CLEAR_COLOUR, redColour, 1.0f, 0);
    device->SetTexture(0, sampled);
    device->SetSampler(0, device->CreateSampler(SamplerDesc{}));
    BufferDesc bufferDesc;
    bufferDesc.size = 4 * sizeof(TexturedVertex);
    const BufferHandle buffer = device->CreateBuffer(bufferDesc, nullptr);
    const TexturedVertex quad[4] = {
        {0, 0, 0, kWhite, 0, 0}, {4, 0, 0, kWhite, 1, 0}, {0, 4, 0, kWhite, 0, 1}, {4, 4, 0, kWhite, 1, 1}};
    device->UpdateBuffer(buffer, quad, sizeof quad);
    UseTexturedVertices(buffer);
    device->Draw(Topology::TriangleStrip, 4, 0);
    EXPECT_EQ(Read(red, 4, 4), zero) << "sampled first";

    const TextureHandle copiedInto = fresh();
    // Both textures are single-sampled here, so the resolve acts as a plain copy.
    device->ResolveTexture(copiedInto, written);
    EXPECT_EQ(Read(copiedInto, 4, 4), zeroWithRedCorner) << "copied into first";
    // The target called red is still bound and was left all zero by the draw above. Making it red
    // again lets the next check tell a copy of zeros from no copy at all.
    device->Clear(CLEAR_COLOUR, redColour, 1.0f, 0);
    device->ResolveTexture(red, fresh());
    EXPECT_EQ(Read(red, 4, 4), zero) << "copied from first";

    const TextureHandle clearedUnbound = fresh();
    device->ClearTexture(clearedUnbound, redColour);
    EXPECT_EQ(Read(clearedUnbound, 4, 4), std::vector<uint32_t>(16, kRed)) << "cleared unbound first";
}

TEST_F(GLDeviceTest, AProgramCompiledOnFirstUseReflectsTakesUniformsAndDraws)
{
    const char* const attributes[] = {"in_Position"};
    ProgramSource source;
    // The block matches the fixture's constant buffer: three row-major matrices of 64 bytes, the
    // third being the one that UsePixelSpace fills for pixel coordinates.
    source.vertex =
        "#version 330 core\n"
        "layout(std140, row_major) uniform vs_cb0 { mat4 w; mat4 wv; mat4 wvp; };\n"
        "in vec3 in_Position;\n"
        "void main() { gl_Position = vec4(in_Position, 1.0) * wvp; }\n";
    source.pixel = "#version 330 core\nuniform vec4 u_Tint;\nout vec4 c;\nvoid main() { c = u_Tint; }\n";
    source.attributes = attributes;
    source.attributeCount = 1;
    source.onFirstUse = true;
    RenderResult result = RENDER_ERROR_FAIL;
    const ProgramHandle program = device->CreateProgram(source, nullptr, &result);
    // Creation succeeds before anything is compiled, so this result says nothing yet about the
    // shader text.
    ASSERT_TRUE(program);
    EXPECT_EQ(result, RENDER_OK);
    // Asked about before it is ever set: it compiles then.
    UniformInfo uniforms[4];
    // Just the tint is listed; the matrices live in a uniform block and are not counted.
    ASSERT_EQ(device->GetProgramUniforms(program, uniforms, 4), 1);
    EXPECT_STREQ(uniforms[0].name, "u_Tint");
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The value is set while another program may be current, and must still be there when this one
    // draws below.
    device->SetProgramUniform(program, uniforms[0], 1, blue);

    const TextureHandle target = BindTarget(4, 4);
    // The triangle reaches twice the target's size, so it covers all sixteen pixels. It also
    // leaves its vertices, layout and matrices set, and the second draw reuses them with only the
    // program changed.
    DrawColour(Topology::TriangleList,
               {{0, 0, 0, kRed}, {8, 0, 0, kRed}, {0, 8, 0, kRed}});  // the built-in, on first use
    EXPECT_EQ(Read(target, 4, 4)[0], kRed);
    device->SetProgram(program);
    device->Draw(Topology::TriangleList, 3, 0);
    EXPECT_EQ(Read(target, 4, 4)[0], kBlue);
    device->DestroyProgram(program);
}

TEST_F(GLDeviceTest, BadRequestsAreRefusedWithAResult)
{
    RenderResult result = RENDER_OK;
    TextureDesc tooBig;
    // One past the reported limit is the smallest width that must be refused.
    tooBig.width = device->Info().maxTextureSize + 1;
    tooBig.height = 1;
    EXPECT_FALSE(device->CreateTexture(tooBig, &result));
    EXPECT_EQ(result, RENDER_ERROR_INVALID_ARG);
    EXPECT_FALSE(device->CreateBuffer(BufferDesc{}, &result));
    EXPECT_EQ(result, RENDER_ERROR_INVALID_ARG);
    const char* error = nullptr;
    // The undeclared name stands on the second line of the vertex shader. Compilation is not put
    // off here, so the error comes back from the creation call itself.
    const ProgramSource broken{"#version 330 core\nvoid main() { gl_Position = nope; }\n",
                               "#version 330 core\nout vec4 c; void main() { c = vec4(1); }\n", nullptr, 0};
    EXPECT_FALSE(device->CreateProgram(broken, &error, &result));
    EXPECT_EQ(result, RENDER_ERROR_FAIL);
    ASSERT_NE(error, nullptr);
    // The message counts lines as the caller wrote them.
    EXPECT_NE(std::string(error).find(":2("), std::string::npos) << error;
    // A texture destroyed while bound leaves the back buffer bound, not a dead target.
    const TextureHandle target = BindTarget(4, 4);
    // The handle is dead from here on, and reading through it must be refused rather than reach
    // the back buffer.
    device->DestroyTexture(target);
    uint32_t pixel = 0;
    EXPECT_EQ(device->ReadPixels(target, 0, 0, 1, 1, &pixel, 0), RENDER_ERROR_INVALID_CALL);
}

// The null device counts calls instead of drawing, so code using a renderer can be tested without
// a window.
TEST(NullRenderDevice, DrawsNothingAndRemembersWhatItWasAsked)
{
    NullRenderDevice device;
    TextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    const TextureHandle texture = device.CreateTexture(desc, nullptr);
    EXPECT_TRUE(texture);
    const float colour[4] = {1, 0, 0, 1};
    device.Clear(CLEAR_COLOUR, colour, 1.0f, 0);
    device.Draw(Topology::TriangleList, 3, 0);
    // Starts as all ones, so the zero checked below proves that the read wrote something.
    uint32_t pixel = 0xFFFFFFFFu;
    EXPECT_EQ(device.ReadPixels(texture, 0, 0, 1, 1, &pixel, 0), RENDER_OK);
    EXPECT_EQ(pixel, 0u);
    EXPECT_EQ(device.clears, 1);
    EXPECT_EQ(device.draws, 1);
    // Queued results are handed out one per present. The first call takes the error, and the
    // second finds the queue empty and succeeds.
    device.presentResults = {RENDER_ERROR_DEVICE_REMOVED};
    EXPECT_EQ(device.Present(2), RENDER_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(device.Present(0), RENDER_OK);
    EXPECT_EQ(device.presents, 2);
    // The interval kept is that of the latest present, 0, not the earlier 2.
    EXPECT_EQ(device.lastInterval, 0);
}

}  // namespace
