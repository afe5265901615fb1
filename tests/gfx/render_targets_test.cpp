// The render-target stack, binding textures to stages around it, freeing
// bound targets, multisampled targets and the two default textures.
#include <vector>

#include "runner/core/error/error.h"
#include "runner/gfx/render_targets.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "tests/gfx/texture/texture_test_support.h"

namespace {

// Textures are bound as render targets and to sampling stages, and the bookkeeping in Graphics is
// checked after each change. Tests that compare pixels run on the OpenGL device: ClearTo fills the
// bound target, and ReadBack is compared with the bytes Solid builds. The others use the null
// device, since they only look at bindings, flags, depth and resources. Targets are usually taken
// out of their slots before a test ends, because a texture still bound as a target cannot be
// freed.
std::vector<uint8_t> Solid(uint32_t colour, size_t pixels)
{
    std::vector<uint8_t> out;
    // Bytes go out lowest first, so 0xFF00FF00 becomes 00 FF 00 FF: opaque green.
    for (size_t i = 0; i < pixels; ++i)
        for (int32_t b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(colour >> (8 * b)));
    return out;
}

// Clears whatever target is bound at the time, so the binding before the call decides which
// texture changes.
void ClearTo(const float (&colour)[4]) { GR_D3D_Device->Clear(CLEAR_COLOUR, colour, 1.0f, 0); }

constexpr float kRedF[4] = {1, 0, 0, 1};
constexpr float kGreenF[4] = {0, 1, 0, 1};

// The red clear happens while the inner target is bound and the green one after the pop. Each
// texture must hold only its own colour, which proves that the pop rebinds the outer target on the
// device and not just in the stack.
TEST_F(TextureTest, APushAndPopKeepsTheOuterTarget)
{
    Start(RenderDeviceKind::OpenGL, 64, 48);
    Texture* outer = Own(Graphics::CreateTexture(4, 4, 0, TEXCREATE_RENDER_TARGET, 6));
    Texture* inner = Own(Graphics::CreateTexture(4, 4, 0, TEXCREATE_RENDER_TARGET, 6));
    ASSERT_TRUE(Graphics::SetRenderTarget(0, outer));
    ASSERT_TRUE(Graphics::PushRenderTargets());
    ASSERT_TRUE(Graphics::SetRenderTarget(0, inner));
    ClearTo(kRedF);
    ASSERT_TRUE(Graphics::PopRenderTargets());
    EXPECT_EQ(Graphics::GetRenderTarget(0), outer);
    EXPECT_EQ(Graphics::GetRenderTargetDepth(), 0);
    ClearTo(kGreenF);
    // 4 x 4 pixels of 4 bytes are 64 bytes.
    EXPECT_EQ(ReadBack(outer, 64), Solid(0xFF00FF00u, 16));
    EXPECT_EQ(ReadBack(inner, 64), Solid(0xFF0000FFu, 16));
    Graphics::SetRenderTarget(0, nullptr);
}

TEST_F(TextureTest, TheStackHoldsNineEntriesAndPopStopsAtTheBottom)
{
    Start(RenderDeviceKind::Null, 64, 48);
    // The bottom entry is there from the start, so eight pushes make nine entries and the depth
    // reads 8.
    for (int32_t i = 1; i <= 8; ++i) EXPECT_TRUE(Graphics::PushRenderTargets()) << i;
    EXPECT_FALSE(Graphics::PushRenderTargets()) << "a tenth entry";
    EXPECT_EQ(Graphics::GetRenderTargetDepth(), 8);
    // Two pops more than there were pushes: they still succeed and the depth stays at 0.
    for (int32_t i = 0; i < 10; ++i) EXPECT_TRUE(Graphics::PopRenderTargets());
    EXPECT_EQ(Graphics::GetRenderTargetDepth(), 0);
}

TEST_F(TextureTest, SlotZeroAloneSetsTheDepthTarget)
{
    Start(RenderDeviceKind::Null, 64, 48);
    Texture* a = Own(Graphics::CreateTexture(4, 4, 0, TEXCREATE_RENDER_TARGET | TEXCREATE_DEPTH, 6));
    Texture* b = Own(Graphics::CreateTexture(4, 4, 0, TEXCREATE_RENDER_TARGET, 6));
    ASSERT_TRUE(Graphics::SetRenderTarget(0, a));
    EXPECT_EQ(Graphics::GetDepthTarget(), a);
    // Slots 1 to 3 take a colour target and leave the depth target of slot 0 alone. Slots 4 and -1
    // are outside the range and refused.
    for (int32_t slot : {1, 2, 3}) {
        ASSERT_TRUE(Graphics::SetRenderTarget(slot, b));
        EXPECT_EQ(Graphics::GetDepthTarget(), a) << slot;
    }
    EXPECT_FALSE(Graphics::SetRenderTarget(4, b));
    EXPECT_FALSE(Graphics::SetRenderTarget(-1, b));
    // The depth buffer is made when a draw first needs it.
    EXPECT_EQ(a->resources->depth.id, 0u);
    EXPECT_TRUE(Graphics::EnsureDepthOnDevice(a));
    EXPECT_NE(a->resources->depth.id, 0u);
    // This texture was made without TEXCREATE_DEPTH, so the request fails and no buffer is
    // created.
    EXPECT_FALSE(Graphics::EnsureDepthOnDevice(b));
    EXPECT_EQ(b->resources->depth.id, 0u);
    RenderTargets_SetNone();
    EXPECT_EQ(Graphics::GetDepthTarget(), nullptr);
}

TEST_F(TextureTest, ATargetOfThePushedEntryCannotBeSampled)
{
    Start(RenderDeviceKind::Null, 64, 48);
    Texture* target = Own(Graphics::CreateTexture(4, 4, 0, TEXCREATE_RENDER_TARGET, 6));
    Texture* other = Own(Graphics::CreateTexture(4, 4, 0, TEXCREATE_RENDER_TARGET, 6));
    // At depth 0 binding is allowed, and the target leaves the stage when it
    // becomes a target again.
    Graphics::SetRenderTarget(0, target);
    Graphics::BindTexture(1, target, false);
    EXPECT_EQ(Graphics::GetAppliedTexture(1), target);
    Graphics::SetRenderTarget(0, target);
    EXPECT_EQ(Graphics::GetAppliedTexture(1), nullptr);

    // Above depth 0 a bound target is no longer accepted for sampling. The texture of slot 0 is
    // refused with the depth buffer message, even though it was made without a depth flag, and the
    // one in slot 1 with the surface message. Both stages stay empty.
    ASSERT_TRUE(Graphics::PushRenderTargets());
    Graphics::SetRenderTarget(1, other);
    console.text.clear();
    Graphics::BindTexture(1, target, false);
    EXPECT_EQ(console.text, "Trying to set texture that is also bound as depth buffer - bailing...\n");
    console.text.clear();
    Graphics::BindTexture(2, other, false);
    EXPECT_EQ(console.text, "Trying to set texture that is also bound as surface - bailing...\n");
    EXPECT_EQ(Graphics::GetAppliedTexture(1), nullptr);
    EXPECT_EQ(Graphics::GetAppliedTexture(2), nullptr);
    Graphics::PopRenderTargets();
    RenderTargets_SetNone();
}

TEST_F(TextureTest, FreeingABoundTargetIsRefusedButTheFrameTargetMayGo)
{
    Start(RenderDeviceKind::Null, 64, 48);
    Texture* target = Graphics::CreateTexture(4, 4, 0, TEXCREATE_RENDER_TARGET, 6);
    Graphics::SetRenderTarget(1, target);
    {
        // The scope catches the error raised by the refusal so that it can be checked, and it ends
        // before the calls that must succeed.
        ErrorSuppressScope errors;
        Graphics::FreeTexture(target);
        EXPECT_TRUE(errors.Failed());
    }
    EXPECT_EQ(Graphics::GetRenderTarget(1), target);
    Graphics::SetRenderTarget(1, nullptr);
    // A sampling stage does not hold a texture the way a target slot does: the free goes through
    // and empties the stage.
    Graphics::BindTexture(0, target, false);
    Graphics::FreeTexture(target);
    EXPECT_EQ(Graphics::GetAppliedTexture(0), nullptr);

    FrameTarget_Bind();
    ASSERT_EQ(Graphics::GetRenderTarget(0), Graphics::GetFrameTarget());
    // Making a new frame target replaces the one bound in slot 0. Instead of an error, the slot is
    // left empty.
    FrameTarget_Create(32, 16);
    EXPECT_EQ(Graphics::GetRenderTarget(0), nullptr);
    EXPECT_EQ(Graphics::GetFrameTarget()->width, 32u);
}

TEST_F(TextureTest, TheDefaultTexturesAreMadeWithTheDevice)
{
    Start(RenderDeviceKind::OpenGL, 64, 48);
    Texture* frame = Graphics::GetFrameTarget();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->resources, nullptr) << "the frame target is on the device at once";
    EXPECT_EQ(frame->width, 64u);
    EXPECT_EQ(frame->height, 48u);
    EXPECT_NE(frame->flags & TEXTURE_KEEP_ON_FLUSH, 0u);
    EXPECT_TRUE(Graphics::DepthStillUnmade(frame)) << "its depth buffer waits for a draw that needs it";
    EXPECT_EQ(frame->pixels, nullptr);
    Texture* white = Graphics::GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->width, 16u);
    EXPECT_EQ(white->mipLimit, 1u);

    // A stage without a texture samples white.
    ASSERT_TRUE(GR_D3D_StartFrame());
    // Starting the frame is what binds the frame target to slot 0.
    EXPECT_EQ(Graphics::GetRenderTarget(0), frame);
    Graphics::SetTexture(0, nullptr);
    // The white texture must be on the device before its pixels can be read back.
    Graphics::EnsureTextureOnDevice(white, false, -1, nullptr, 0, 0);
    EXPECT_EQ(ReadBack(white, 16 * 16 * 4), std::vector<uint8_t>(16 * 16 * 4, 0xFF));
    EXPECT_TRUE(GR_D3D_EndFrame(false));
}

TEST_F(TextureTest, AMultisampledTargetIsResolvedBeforeItIsRead)
{
    Start(RenderDeviceKind::OpenGL, 64, 48);
    // Sample counts are bits of a mask, the value 4 standing for 4x.
    if ((g_GraphicsDevice.supportedSamples & 4) == 0) GTEST_SKIP() << "the driver has no 4x multisampling";
    // The count is raised before the target is created and bound, and put back once the target has
    // its multisampled resources.
    g_GraphicsDevice.requestedSamples = 4;
    Texture* target = Own(Graphics::CreateTexture(4, 4, 0, TEXCREATE_RENDER_TARGET | TEXCREATE_DEPTH, 6));
    Graphics::SetRenderTarget(0, target);
    g_GraphicsDevice.requestedSamples = 0;
    ASSERT_NE(target->resources, nullptr);
    EXPECT_NE(target->resources->flags & RESOURCES_MULTISAMPLED, 0u);
    EXPECT_NE(target->resources->flags & RESOURCES_RESOLVE_PENDING, 0u);
    ClearTo(kGreenF);
    Graphics::SetRenderTarget(0, nullptr);
    // Preparing the texture for use resolves the samples and clears the pending flag; the pixels
    // are compared only after that.
    Graphics::EnsureTextureOnDevice(target, true, -1, nullptr, 0, 0);
    EXPECT_EQ(target->resources->flags & RESOURCES_RESOLVE_PENDING, 0u);
    EXPECT_EQ(ReadBack(target, 64), Solid(0xFF00FF00u, 16));
}

}  // namespace

namespace {

// Losing the device drops the texture's resources and empties its stage, but the Texture itself
// survives. The frame target is rebuilt at once, while an ordinary texture waits for the next
// SetTexture. The generation number differs afterwards, which tells resources of the new device
// from the old ones.
TEST_F(TextureTest, TexturesOfALostDeviceAreRemadeOnTheNewOne)
{
    Start(RenderDeviceKind::Null, 64, 48);
    Texture* texture = Own(Graphics::CreateTexture(4, 4, 0, 0, 6));
    Graphics::SetTexture(2, texture);
    ASSERT_NE(texture->resources, nullptr);
    const uint32_t generation = texture->resources->generation;
    GR_D3D_RecreateDevice();
    EXPECT_EQ(texture->resources, nullptr);
    EXPECT_EQ(Graphics::GetAppliedTexture(2), nullptr);
    ASSERT_NE(Graphics::GetFrameTarget(), nullptr);
    EXPECT_NE(Graphics::GetFrameTarget()->resources, nullptr);
    Graphics::SetTexture(2, texture);
    ASSERT_NE(texture->resources, nullptr);
    EXPECT_NE(texture->resources->generation, generation);
    EXPECT_EQ(Graphics::GetAppliedTexture(2), texture);
}

TEST_F(TextureTest, TheViewportIsRememberedAndTheScissorNarrowsAlone)
{
    Start(RenderDeviceKind::Null, 64, 48);
    // Setting the viewport also sets the scissor to the same rectangle, so a narrower scissor has
    // to be set after it.
    GR_SetViewport(1, 2, 30, 20);
    int32_t viewport[4] = {};
    Graphics::GetViewport(viewport);
    EXPECT_EQ(std::vector<int32_t>(viewport, viewport + 4), (std::vector<int32_t>{1, 2, 30, 20}));
    EXPECT_EQ(std::vector<int32_t>(Null()->scissor, Null()->scissor + 4), (std::vector<int32_t>{1, 2, 30, 20}));
    Graphics::SetScissor(5, 6, 7, 8);
    EXPECT_EQ(std::vector<int32_t>(Null()->scissor, Null()->scissor + 4), (std::vector<int32_t>{5, 6, 7, 8}));
    EXPECT_EQ(std::vector<int32_t>(Null()->viewport, Null()->viewport + 4), (std::vector<int32_t>{1, 2, 30, 20}));
}

}  // namespace
