// Filters around layers on the OpenGL device: whole-target filters in a row,
// a single-layer filter composited onto a view surface of its own size, the
// passes a filter ignores, the temporary surfaces' reuse and ageing, and the
// time modulation of float parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "runner/core/error/error_context.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/held_value.h"
#include "runner/gfx/effects/fx_effects.h"
#include "runner/gfx/effects/fx_manager.h"
#include "runner/gfx/effects/fx_objects.h"
#include "runner/gfx/effects/fx_surfaces.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/room/room_effects.h"
#include "tests/gfx/shader/shader_test_support.h"
#include "tests/support/golden_image.h"

namespace fx_layer_draw_test {

// The source's colours turned round (alpha kept).
constexpr const char* kInvertPixel =
    "#version 330 core\n"
    "uniform sampler2D qw_BaseTexture;\n"
    "in vec2 v_TexCoord;\n"
    "out vec4 out_Colour;\n"
    "void main()\n"
    "{\n"
    "    vec4 c = texture(qw_BaseTexture, v_TexCoord);\n"
    "    out_Colour = vec4(1.0 - c.rgb, c.a);\n"
    "}\n";

// Red and green swapped; the left half of the surface darkened to half,
// found through the surface's size.
constexpr const char* kSwapPixel =
    "#version 330 core\n"
    "uniform sampler2D qw_BaseTexture;\n"
    "uniform vec2 qw_pSurfaceDimensions;\n"
    "in vec2 v_TexCoord;\n"
    "out vec4 out_Colour;\n"
    "void main()\n"
    "{\n"
    "    vec4 c = texture(qw_BaseTexture, v_TexCoord);\n"
    "    float x = v_TexCoord.x * qw_pSurfaceDimensions.x;\n"
    "    float k = x < qw_pSurfaceDimensions.x * 0.5 ? 0.5 : 1.0;\n"
    "    out_Colour = vec4(c.g * k, c.r * k, c.b * k, c.a);\n"
    "}\n";

// The layer's own pixels as they are (premultiplied by the temporary surface).
constexpr const char* kPassPixel =
    "#version 330 core\n"
    "uniform sampler2D qw_BaseTexture;\n"
    "in vec2 v_TexCoord;\n"
    "out vec4 out_Colour;\n"
    "void main() { out_Colour = texture(qw_BaseTexture, v_TexCoord); }\n";

class FxLayerDraw : public ShaderTest {
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        ASSERT_TRUE(Load({ShaderWith("fx_invert_shader", kInvertPixel), ShaderWith("fx_swap_shader", kSwapPixel),
                          ShaderWith("fx_pass_shader", kPassPixel)}));
        m_savedEvent = g_CurrentEvent;
        g_CurrentEvent.type = 8;
        g_CurrentEvent.subtype = 0;
    }
    void TearDown() override
    {
        g_CurrentEvent = m_savedEvent;
        m_effects.clear();
        FX_Reset();
        while (GR_Surface_GetStackDepth() > 0) GR_Surface_ResetTarget();
        GR_Surface_FreeAll();
        ShaderTest::TearDown();
    }

    FilterHost* Filter(const char* name, bool single)
    {
        m_effects.emplace_back(std::make_unique<HeldValue>());
        RValue* effect = m_effects.back()->get();
        EXPECT_TRUE(FX_Create(name, effect)) << name;
        OVObjectBase* host = FX_GetHostObject(effect);
        RValue flag{};
        flag.v32 = single ? 1 : 0;
        flag.kind = VALUE_INT32;
        OVObjectBase_SetMemberValue(host, "qwAffectsSingleLayerOnly", &flag, 0);
        return static_cast<FilterHost*>(host);
    }

    // Drawing in the pixels of a target of that size, y down.
    static void PixelSpaceOf(int32_t width, int32_t height)
    {
        float identity[16];
        Matrix_Identity(identity);
        float projection[16] = {};
        projection[0] = 2.0f / static_cast<float>(width);
        projection[5] = -2.0f / static_cast<float>(height);
        projection[10] = 1.0f;
        projection[12] = -1.0f;
        projection[13] = 1.0f;
        projection[15] = 1.0f;
        Graphics::SetMatrices(identity, identity, projection);
    }

    // A surface's pixels as 0xAABBGGRR words, rows from the top.
    static std::vector<uint32_t> SurfacePixels(int32_t surface)
    {
        Graphics::Flush();
        const int32_t width = GR_Surface_GetWidth(surface);
        const int32_t height = GR_Surface_GetHeight(surface);
        uint8_t* bytes = GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), 0, 0, width, height);
        std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0);
        if (bytes != nullptr) std::memcpy(pixels.data(), bytes, pixels.size() * 4);
        delete[] bytes;
        return pixels;
    }

    CurrentEventState m_savedEvent;
    std::vector<std::unique_ptr<HeldValue>> m_effects;
};

// Each whole-target filter processes everything drawn on the target so far:
// the second one the first one's result plus the layer drawn between them.
TEST_F(FxLayerDraw, WholeTargetFiltersInARow)
{
    FilterHost* invert = Filter("fx_invert", false);
    FilterHost* swap = Filter("fx_swap", false);
    const int32_t target = GR_Surface_Create(kWidth, kHeight, -1, 6);
    ASSERT_GE(target, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, target));
    UsePixelSpace();
    Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
    ColourQuad(0, 0, 32, 48, kBatcherRed);
    FX_FilterLayerBegin(invert, 0, nullptr);
    FX_FilterLayerEnd(invert, 0, nullptr);
    ColourQuad(8, 8, 56, 24, kBatcherBlue);
    FX_FilterLayerBegin(swap, 0, nullptr);
    FX_FilterLayerEnd(swap, 0, nullptr);
    // The target is bound again, with the drawing set-up it had.
    EXPECT_EQ(GR_Surface_GetTarget(), target);
    const std::vector<uint32_t> pixels = SurfacePixels(target);
    GR_Surface_ResetTarget();

    // Red inverted to cyan, then green and red swapped and halved on the left.
    const uint32_t left = PixelAt(pixels, 4, 40);
    EXPECT_NEAR(static_cast<int>(left & 0xFF), 0x80, 2);
    EXPECT_EQ(left >> 8 & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>(left >> 16 & 0xFF), 0x80, 2);
    // Black inverted to white, swapped, full strength on the right.
    EXPECT_EQ(PixelAt(pixels, 60, 40), kBatcherWhite);
    // The blue layer between them saw only the second filter.
    EXPECT_EQ(PixelAt(pixels, 50, 16), kBatcherBlue);
    golden::Expect("fx_whole_target_in_a_row", pixels, kWidth, kHeight);
    // Both temporary surfaces (one size) went back to the pool as one entry.
    EXPECT_EQ(FX_TempSurfaceCount(), 1);
}

// A single-layer filter draws its layer into a temporary surface of the view
// surface's size, then composites it with premultiplied alpha.
TEST_F(FxLayerDraw, SingleLayerFilterOnAViewSurface)
{
    FilterHost* pass = Filter("fx_pass", true);
    const int32_t view = GR_Surface_Create(40, 30, -1, 6);
    ASSERT_TRUE(GR_Surface_SetTarget(0, view));
    PixelSpaceOf(40, 30);
    Graphics::Clear(kBatcherRed, 1.0f, 0, 3);
    FX_FilterLayerBegin(pass, 0, nullptr);
    ASSERT_GE(pass->m_tempSurface, 0);
    EXPECT_EQ(GR_Surface_GetWidth(pass->m_tempSurface), 40);
    EXPECT_EQ(GR_Surface_GetHeight(pass->m_tempSurface), 30);
    EXPECT_EQ(GR_Surface_GetTarget(), pass->m_tempSurface);
    ColourQuad(0, 0, 20, 30, 0x80FF0000u);  // half-transparent blue
    ColourQuad(20, 0, 40, 15, kBatcherGreen);
    FX_FilterLayerEnd(pass, 0, nullptr);
    EXPECT_EQ(pass->m_tempSurface, -1);
    EXPECT_EQ(GR_Surface_GetTarget(), view);
    const std::vector<uint32_t> pixels = SurfacePixels(view);
    GR_Surface_ResetTarget();

    const uint32_t mixed = pixels[static_cast<size_t>(10 * 40 + 5)];
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 0x7F, 2);        // the red below, half covered
    EXPECT_NEAR(static_cast<int>(mixed >> 16 & 0xFF), 0x80, 2);  // the blue layer, half
    EXPECT_EQ(pixels[static_cast<size_t>(5 * 40 + 30)], kBatcherGreen);
    EXPECT_EQ(pixels[static_cast<size_t>(25 * 40 + 30)], kBatcherRed);  // left alone
    golden::Expect("fx_single_layer_view", pixels, 40, 30);
}

TEST_F(FxLayerDraw, PassesOtherThanTheDrawEventAndUnboundTargetsDoNothing)
{
    FilterHost* invert = Filter("fx_invert", false);
    FilterHost* pass = Filter("fx_pass", true);
    const int32_t target = GR_Surface_Create(kWidth, kHeight, -1, 6);
    ASSERT_TRUE(GR_Surface_SetTarget(0, target));
    Graphics::Clear(kBatcherRed, 1.0f, 0, 3);
    g_CurrentEvent.subtype = 72;  // draw begin
    FX_FilterLayerBegin(pass, 0, nullptr);
    EXPECT_EQ(pass->m_tempSurface, -1);
    FX_FilterLayerEnd(invert, 0, nullptr);
    EXPECT_EQ(SurfacePixels(target)[0], kBatcherRed);
    GR_Surface_ResetTarget();
    // A whole-target filter straight onto the window is not applied.
    g_CurrentEvent.subtype = 0;
    FX_FilterLayerEnd(invert, 0, nullptr);
    EXPECT_EQ(FX_TempSurfaceCount(), 0);
}

// Reused by exact size; idle for more than one frame, freed.
TEST_F(FxLayerDraw, TemporarySurfacesAreReusedBySizeAndAgeOut)
{
    const int32_t first = FX_AcquireTempSurface(32, 16);
    const int32_t second = FX_AcquireTempSurface(32, 16);
    ASSERT_GE(first, 0);
    EXPECT_NE(first, second);
    FX_ReleaseTempSurface(first);
    EXPECT_NE(FX_AcquireTempSurface(16, 16), first);
    EXPECT_EQ(FX_AcquireTempSurface(32, 16), first);
    FX_ReleaseTempSurface(first);
    FX_ReleaseTempSurface(second);
    LineConsole debug;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &debug;
    FX_ReleaseTempSurface(first);  // not in use: only reported
    g_DebugConsole = saved;
    EXPECT_NE(debug.text.find("not in use"), std::string::npos);
    EXPECT_EQ(FX_TempSurfaceCount(), 3);

    FX_AgeTempSurfaces();  // released this frame
    FX_AgeTempSurfaces();  // one frame idle
    EXPECT_TRUE(GR_Surface_Exists(first));
    FX_AgeTempSurfaces();  // more than one
    EXPECT_FALSE(GR_Surface_Exists(first));
    EXPECT_FALSE(GR_Surface_Exists(second));
    EXPECT_EQ(FX_TempSurfaceCount(), 1);  // the 16 x 16 one is still in use

    // Game end frees every pooled surface, in use or idle, and empties the pool.
    const int32_t idle = FX_AcquireTempSurface(8, 8);
    FX_ReleaseTempSurface(idle);
    FX_ShutdownRooms();
    EXPECT_EQ(FX_TempSurfaceCount(), 0);
    EXPECT_FALSE(GR_Surface_Exists(idle));
    EXPECT_EQ(GR_Surface_Count(), 0);
}

TEST(FxModulation, FloatParametersRiseAsASawtooth)
{
    const struct {
        float value, modulation;
        double seconds;
        float sent;
    } cases[] = {
        {0.5f, 2.0f, 0.0, 0.0f},    {0.5f, 2.0f, 1.0, 0.25f},  {0.5f, 2.0f, 3.0, 0.75f},
        {0.5f, 2.0f, 4.0, 0.0f},    {0.5f, 2.0f, 5.0, 0.25f},  {-0.5f, 2.0f, 1.0, -0.25f},
        {-0.5f, 2.0f, 3.0, -0.75f}, {0.5f, 0.0f, 3.0, 0.5f},   {0.0f, 2.0f, 3.0, 0.0f},
        {0.5f, -1.0f, 3.0, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(FX_ModulatedValue(c.value, c.modulation, c.seconds), c.sent, 1e-6)
            << c.value << " " << c.modulation << " " << c.seconds;
}

}  // namespace fx_layer_draw_test
