// Textures made, put on the device and read back; encoded data; mip chains
// as the device copy is made and remade.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window/message_box_null.h"
#include "runner/core/error/error_settings.h"
#include "tests/gfx/texture/texture_test_support.h"

namespace {

// Textures are made from raw pixels, blank or from encoded data, and EnsureTextureOnDevice then
// builds the device copy, whose bytes or description the tests check. Tests that compare pixels
// start the OpenGL device; those that look only at sizes, levels, flags and messages start the
// Null one. Start comes first in a test, and textures go through Own so that teardown frees them
// while the device still exists. Bytes lays out the pixel words lowest byte first, wordSize bytes
// each, so 0x3C00 with size 2 becomes 00 3C.
std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words, size_t wordSize)
{
    std::vector<uint8_t> out;
    for (uint32_t word : words)
        for (size_t i = 0; i < wordSize; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
    return out;
}

TEST_F(TextureTest, EachFormatRoundTripsThroughTheDevice)
{
    Start(RenderDeviceKind::OpenGL, 64, 48);
    struct Case {
        uint32_t format;
        std::vector<uint8_t> pixels;  // a 2 x 2 image; one 4 x 4 block for the compressed formats
        // How much to read back. The comparison covers length as well as content, so it has to
        // equal the size of pixels: 2 x 2 at 4 bytes a pixel gives 16, at 16 bytes a pixel 64.
        size_t deviceBytes;
    };
    const std::vector<Case> cases = {
        {6, Bytes({0x11223344, 0xFF00FF00, 0x00000000, 0x80C0E0F0}, 4), 16},
        {9, Bytes({0x3C00, 0x3800, 0xC000, 0x0000}, 2), 8},  // 1.0, 0.5, -2.0, 0.0 as halves
        {10, Bytes({0x3F800000, 0xBF000000, 0x40490FDB, 0x00000000}, 4), 16},
        {11, Bytes({0xF00F, 0x1234, 0xABCD, 0x0000}, 2), 8},
        {12, {0x00, 0x7F, 0x80, 0xFF}, 4},
        {13, {0x00, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, 8},
        {14,
         Bytes({0x3C00, 0x3800, 0xC000, 0x0000, 0x4000, 0x3400, 0xBC00, 0x3C00, 0x0000, 0x0000, 0x3C00, 0x3C00, 0x3800,
                0x3800, 0x3800, 0x3800},
               2),
         32},
        {15,
         Bytes({0x3F800000, 0, 0x3F000000, 0x40000000, 0xC0000000, 0x3E800000, 0x3F800000, 0x3F800000, 0, 0, 0, 0,
                0x41200000, 0x42C80000, 0x447A0000, 0x3F800000},
               4),
         64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Texture* texture = Own(Graphics::CreateTextureRaw(c.pixels.data(), static_cast<int32_t>(c.pixels.size()), 2, 2,
                                                          nullptr, c.format));
        // Mip mode 0 asks for a single level, so the device copy is just the pixels given.
        Graphics::EnsureTextureOnDevice(texture, false, 0, nullptr, 0, 0);
        ASSERT_NE(texture->resources, nullptr) << console.text;
        // ReadBack prefills its buffer with 0xCD and returns an empty vector when the read fails,
        // so both a partial and a failed read show up as a mismatch.
        EXPECT_EQ(ReadBack(texture, c.deviceBytes), c.pixels);
        EXPECT_NE(texture->flags & TEXTURE_ON_DEVICE, 0u);
    }

    // The skip leaves the test here, after the uncompressed formats have been checked; the
    // small-texture check at the end needs block formats too and is skipped with the rest.
    if (!GR_D3D_Device->Info().compressedFormats) GTEST_SKIP() << "the driver has no block-compressed formats";
    // One block each: its bytes come back as they went in.
    for (uint32_t format : {1u, 3u, 5u}) {
        SCOPED_TRACE(format);
        std::vector<uint8_t> block(16);
        // Sixteen different bytes, so a shifted or swapped part of a block would show. For format
        // 3 they run 03, 13, 23 up to F3; the largest value used, 0xF0 + 5, still fits a byte.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(0x10 * i + format);
        Texture* texture = Own(Graphics::CreateTextureRaw(block.data(), 16, 4, 4, nullptr, format));
        Graphics::EnsureTextureOnDevice(texture, false, 0, nullptr, 0, 0);
        ASSERT_NE(texture->resources, nullptr) << console.text;
        // A 4 x 4 block takes 8 bytes in format 1 and 16 in formats 3 and 5. Sixteen are passed in
        // each time, so for format 1 just the first eight are expected back.
        const size_t blockBytes = format == 1 ? 8 : 16;
        EXPECT_EQ(ReadBack(texture, blockBytes), std::vector<uint8_t>(block.begin(), block.begin() + blockBytes));
    }
    // Smaller than a block: its copy is a whole block, pixels first, the rest zero.
    const uint8_t corner[4] = {1, 2, 3, 4};
    Texture* small = Own(Graphics::CreateTextureRaw(corner, 4, 2, 2, nullptr, 5));
    Graphics::EnsureTextureOnDevice(small, false, 0, nullptr, 0, 0);
    std::vector<uint8_t> expected(16, 0);
    std::copy(corner, corner + 4, expected.begin());
    EXPECT_EQ(ReadBack(small, 16), expected);
}

// Format 12 has one byte a pixel, so in this 2 x 2 texture index 1 is column 1 of row 0 and index
// 2 is column 0 of row 1.
TEST_F(TextureTest, CopiedPixelsReachTheDeviceAndRegionsUpdateOnlyTheirRectangle)
{
    Start(RenderDeviceKind::OpenGL, 64, 48);
    Texture* texture = Own(Graphics::CreateTexture(2, 2, 0, 0, 12));
    Graphics::EnsureTextureOnDevice(texture, false, 0, nullptr, 0, 0);
    // A texture made without data reaches the device as zeros.
    EXPECT_EQ(ReadBack(texture, 4), std::vector<uint8_t>(4, 0));
    const uint8_t pixels[4] = {1, 2, 3, 4};
    // CopySurface must update the existing device copy itself: nothing calls EnsureTextureOnDevice
    // again before the read below.
    ASSERT_TRUE(Graphics::CopySurface(texture, 0, 2, 2, pixels, 4, 12));
    EXPECT_EQ(ReadBack(texture, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    // The CPU copy changes alone until a region is sent, clipped to the texture.
    texture->pixels[1] = 20;
    // Changed as well but outside the region sent next, which starts at column 1. The device
    // therefore still has 3 here while 20 arrives at index 1.
    texture->pixels[2] = 30;
    EXPECT_TRUE(Graphics::UpdateTextureRegion(texture, 1, -5, 9, 6));
    EXPECT_EQ(ReadBack(texture, 4), (std::vector<uint8_t>{1, 20, 3, 4}));
    // A region wholly outside the texture leaves nothing to send and counts as success; a null
    // texture is what returns false.
    EXPECT_TRUE(Graphics::UpdateTextureRegion(texture, 5, 5, 1, 1));
    EXPECT_FALSE(Graphics::UpdateTextureRegion(nullptr, 0, 0, 1, 1));
}

TEST_F(TextureTest, EncodedDataIsSizedFromItsHeaderAndDecodedOnlyOnTheDevice)
{
    Start(RenderDeviceKind::Null, 64, 48);
    // "RAW " pixels: the format word 1 picks 16-bit pixels.
    auto* raw = new uint8_t[16 + 3 * 2 * 2]();
    std::memcpy(raw, "RAW ", 4);
    // Width, height and format are little-endian words at offsets 4, 8 and 12. The buffer starts
    // zeroed, so writing the lowest byte of each is enough.
    raw[4] = 3;
    raw[8] = 2;
    raw[12] = 1;
    TextureInfo info;
    Texture* texture = Own(Graphics::CreateTextureFromData(raw, 16 + 12, &info, 6, true));
    ASSERT_NE(texture, nullptr);
    // The format follows the format word in the data, not the 6 passed to the call.
    EXPECT_EQ(texture->format, 11u);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.bitsPerPixel, 16);
    // Creation has read just the header: no CPU pixels and no device copy exist until
    // EnsureTextureOnDevice decodes the data.
    EXPECT_EQ(texture->pixels, nullptr);
    EXPECT_EQ(texture->resources, nullptr);
    Graphics::EnsureTextureOnDevice(texture, false, 0, nullptr, 0, 0);
    ASSERT_NE(texture->resources, nullptr);
    EXPECT_FALSE(texture->resources->desc.renderTarget);

    // A header that cannot be read still gives a 1 x 1 texture with the
    // data; its failed decode makes a 1 x 1 device texture, not a target.
    auto* png = new uint8_t[8]{0x89, 'P', 'N', 'G', 0, 0, 0, 0};
    // The console text is compared whole below, so anything logged earlier in the test has to go
    // first.
    console.text.clear();
    Texture* broken = Own(Graphics::CreateTextureFromData(png, 8, &info, 6, false));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(console.text, "Not a PNG\nan error occured");
    EXPECT_EQ(broken->width, 1u);
    EXPECT_EQ(broken->flags & TEXTURE_UNSCALED, TEXTURE_UNSCALED);
    // The texture holds the caller's own pointer, not a copy, so the buffer has to stay alive
    // until it is decoded. That is why it is allocated with new and not deleted here.
    EXPECT_EQ(broken->pendingData, png);
    Graphics::EnsureTextureOnDevice(broken, false, 0, nullptr, 0, 0);
    ASSERT_NE(broken->resources, nullptr);
    EXPECT_EQ(broken->resources->desc.width, 1);
    EXPECT_FALSE(broken->resources->desc.renderTarget);

    // Refused data stays with the caller: this array is on the stack, so a refusal must not free
    // it. The second call passes two bytes, too few for even a four-byte signature.
    const uint8_t unknown[8] = {'B', 'M', 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Graphics::CreateTextureFromData(unknown, 8, &info, 6, true), nullptr);
    EXPECT_EQ(Graphics::CreateTextureFromData(unknown, 2, &info, 6, true), nullptr);
}

TEST_F(TextureTest, RawDataShorterThanItsHeaderSaysUploadsNoPixels)
{
    Start(RenderDeviceKind::Null, 64, 48);
    // The header claims 1000 x 1000 pixels that are not there.
    auto* raw = new uint8_t[20]();
    std::memcpy(raw, "RAW ", 4);
    // 0xE8 then 0x03 is 0x03E8, or 1000, lowest byte first. After the 16-byte header just 4 bytes
    // of the buffer are left for pixels.
    raw[4] = 0xE8;
    raw[5] = 0x03;
    raw[8] = 0xE8;
    raw[9] = 0x03;
    Texture* texture = Own(Graphics::CreateTextureFromData(raw, 20, nullptr, 6, true));
    Graphics::EnsureTextureOnDevice(texture, false, 1, nullptr, 0, 0);
    ASSERT_NE(texture->resources, nullptr);
    // The device texture takes the claimed size although the pixels are missing. It has one level
    // even though mode 1 otherwise asks for a whole chain.
    EXPECT_EQ(texture->resources->desc.width, 1000);
    EXPECT_EQ(texture->resources->desc.mipLevels, 1);

    // Words whose pixels pass what 64 bits count: no texture that size goes on.
    auto* huge = new uint8_t[20]();
    std::memcpy(huge, "RAW ", 4);
    // The largest positive 32-bit value. Squared it is just under 2^62 pixels, and at four bytes a
    // pixel just under 2^64 bytes, about twice what a signed 64-bit count holds.
    const uint32_t most = 0x7FFFFFFFu;
    std::memcpy(huge + 4, &most, 4);
    std::memcpy(huge + 8, &most, 4);
    Texture* unheld = Own(Graphics::CreateTextureFromData(huge, 20, nullptr, 6, true));
    Graphics::EnsureTextureOnDevice(unheld, false, 1, nullptr, 0, 0);
    EXPECT_EQ(unheld->resources, nullptr);
}

TEST_F(TextureTest, AnOversizeTextureStaysOffTheDeviceWithALineNotADialog)
{
    Start(RenderDeviceKind::Null, 64, 48);
    NullMessageBoxScope boxes;
    // The settings are global, so they are copied here and put back after the loop.
    const ErrorSettings saved = g_ErrorSettings;
    const std::string message =
        "Attempting to create a texture of size 20000 x 8 in SetupD3DTexture, this is bigger than the maximum "
        "allowable dimension (16384)\n";
    Texture* texture = Own(Graphics::CreateTexture(20000, 8, 0, TEXCREATE_RENDER_TARGET, 6));
    struct Case {
        bool headless;
        bool dialogs;
        bool boxShown;
    };
    // A box appears only when the run is not headless and dialogs are enabled; the first row shows
    // that headless wins over enabled dialogs.
    for (const Case& c : {Case{true, true, false}, Case{false, false, false}, Case{false, true, true}}) {
        boxes.form.shown.clear();
        console.text.clear();
        g_ErrorSettings.headless = c.headless;
        g_ErrorSettings.dialogEnabled = c.dialogs;
        // The same texture is tried in each round. A failed attempt must leave it without
        // resources and must not silence the message for the next one.
        Graphics::EnsureTextureOnDevice(texture, false, -1, nullptr, 0, 0);
        EXPECT_EQ(texture->resources, nullptr);
        ASSERT_EQ(boxes.form.shown.size(), c.boxShown ? 1u : 0u);
        EXPECT_EQ(c.boxShown ? boxes.form.shown[0].text : console.text, message);
    }
    g_ErrorSettings = saved;
    // Without a device copy it binds as white.
    Graphics::BindTexture(3, texture, false);
    EXPECT_EQ(Graphics::GetAppliedTexture(3), nullptr);
}

TEST_F(TextureTest, TheMipChainFollowsTheMipMode)
{
    Start(RenderDeviceKind::Null, 64, 48);
    Texture* plain = Own(Graphics::CreateTexture(16, 4, 0, 0, 6));
    Texture* marked = Own(Graphics::CreateTexture(16, 4, 0, TEXCREATE_MIPMAPS, 6));
    // The limit counts levels below the first: 2 gives 16 x 4, 8 x 2 and 4 x 1, three levels in
    // all.
    Texture* limited = Own(Graphics::CreateTexture(16, 4, 2, TEXCREATE_MIPMAPS, 6));
    Texture* single = Own(Graphics::CreateTexture(16, 4, 0, 0, 12));
    struct Case {
        Texture* texture;
        int32_t mode;
        int32_t levels;
    };
    // A whole chain for 16 x 4 is 16, 8, 4, 2, 1 wide, with the height stopping at 1: five levels.
    // Mode 2 gives it to marked textures, mode 1 to unmarked ones as well, and mode 0 to neither.
    // Format 12 stays at one level even in mode 1.
    for (const Case& c : {Case{plain, 2, 1}, Case{marked, 2, 5}, Case{limited, 2, 3}, Case{plain, 1, 5},
                          Case{marked, 0, 1}, Case{single, 1, 1}, Case{plain, -1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.texture->flags << " mode " << c.mode);
        // Textures come up in several rows, so the copy from an earlier row is dropped first.
        // Flushing one that has no device copy yet, as in the first row, has to work too.
        Graphics::FlushTexture(c.texture);
        Graphics::EnsureTextureOnDevice(c.texture, false, c.mode, nullptr, 0, 0);
        ASSERT_NE(c.texture->resources, nullptr);
        EXPECT_EQ(c.texture->resources->desc.mipLevels, c.levels);
    }
    // An unmarked texture made with mode 2 has one level; asked with mode 1 at
    // its next binding it is remade with the whole chain, and mode 0 takes it
    // back to one level.
    Graphics::FlushTexture(plain);
    Graphics::EnsureTextureOnDevice(plain, false, 2, nullptr, 0, 0);
    // An equal pointer shows that the copy was kept. A remade copy could land at the same address,
    // so the remakes below are recognised by their level count instead.
    const TextureResources* before = plain->resources;
    Graphics::EnsureTextureOnDevice(plain, false, 2, nullptr, 0, 0);
    EXPECT_EQ(plain->resources, before) << "an agreeing mode keeps the device copy";
    Graphics::EnsureTextureOnDevice(plain, false, 1, nullptr, 0, 0);
    EXPECT_EQ(plain->resources->desc.mipLevels, 5);
    EXPECT_NE(plain->resources->flags & RESOURCES_MIPS_GENERATED, 0u);
    Graphics::EnsureTextureOnDevice(plain, false, 0, nullptr, 0, 0);
    EXPECT_EQ(plain->resources->desc.mipLevels, 1);
}

TEST_F(TextureTest, FlushedTexturesAreRemadeAndAForcedFlushTakesTheKeptOnes)
{
    Start(RenderDeviceKind::Null, 64, 48);
    Texture* kept = Own(Graphics::CreateTexture(4, 4, 0, TEXCREATE_KEEP, 6));
    Texture* dropped = Own(Graphics::CreateTexture(4, 4, 0, 0, 6));
    // Prefetching makes the device copy without binding the texture to a stage.
    Graphics::PrefetchTexture(kept);
    Graphics::BindTexture(0, dropped, false);
    Graphics::FlushAllTextures(false);
    // Without this the stage would go on naming a texture whose device copy is gone.
    EXPECT_EQ(Graphics::GetAppliedTexture(0), nullptr) << "a flushed texture leaves its stage";
    EXPECT_NE(kept->resources, nullptr);
    EXPECT_EQ(dropped->resources, nullptr);
    EXPECT_EQ(dropped->flags & TEXTURE_ON_DEVICE, 0u);
    EXPECT_NE(dropped->pixels, nullptr) << "the CPU copy stays for remaking";
    Graphics::FlushAllTextures(true);
    EXPECT_EQ(kept->resources, nullptr);
    // Binding is enough to remake the device copy from the CPU pixels; no separate
    // EnsureTextureOnDevice call is needed.
    Graphics::BindTexture(0, dropped, false);
    EXPECT_NE(dropped->resources, nullptr);
    EXPECT_EQ(Graphics::GetAppliedTexture(0), dropped);
}

}  // namespace
