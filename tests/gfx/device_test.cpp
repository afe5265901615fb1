// Device start-up and shut-down, the failure report, and multisampling.
#include "platform/window/message_box_null.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/gfx/gr_display.h"
#include "runner/gfx/texture/texture.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_variables.h"
#include "tests/support/gfx_test_support.h"

namespace {

// Starts the graphics device, drives frames through it and shuts it down, checking the global
// device state along the way. The null device serves where a result has to be staged, such as a
// failed present, and the OpenGL device where the driver's own sample counts matter. Sizes are
// followed from the request to the screen, the swap chain and the frame target, which need not
// agree. The failure report is fed result codes directly and observed through the console and
// captured message boxes.
TEST_F(GraphicsTest, WithoutAWindowTheNullDeviceDrawsAndSizesAreClamped)
{
    // Larger than the window was ever made: the block's largest size wins.
    EXPECT_TRUE(GR_D3D_Init(nullptr, 800, 600, 0));
    ASSERT_NE(GR_D3D_Device, nullptr);
    EXPECT_STREQ(GR_D3D_Device->Info().name, "null");
    int32_t width = 0;
    int32_t height = 0;
    GR_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_TRUE(g_GraphicsDevice.deviceReady);
    EXPECT_GE(GR_GetWhiteTexture(), 0);
    EXPECT_TRUE(GR_D3D_StartFrame());
    EXPECT_TRUE(GR_D3D_EndFrame(true));
    GR_D3D_Shutdown();
    EXPECT_EQ(GR_D3D_Device, nullptr);
    EXPECT_FALSE(g_GraphicsDevice.deviceReady);
    EXPECT_EQ(GR_GetWhiteTexture(), -1);
    EXPECT_FALSE(GR_D3D_StartFrame());
}

// The frame is drawn at the back buffer's size: at a fullscreen start that
// is the monitor, while the screen keeps the size the game asked for, and a
// device rebuilt or a display reset keeps it so.
TEST_F(GraphicsTest, TheFrameTargetTakesTheBackBuffersSize)
{
    Start(RenderDeviceKind::Null, 64, 48, GRAPHICS_FLAG_FULLSCREEN);
    int32_t monitorWidth = 0;
    int32_t monitorHeight = 0;
    GR_Display_GetMonitorSize(&monitorWidth, &monitorHeight);
    // The test needs a monitor wider than the 64 asked for; at equal widths a frame of the wrong
    // size would go unnoticed.
    ASSERT_GT(monitorWidth, 64);
    int32_t width = 0;
    int32_t height = 0;
    GR_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(g_GraphicsDevice.backBufferWidth, monitorWidth);
    const auto expectFrameAtTheBackBuffer = [](const char* when) {
        const Texture* frame = Graphics::GetFrameTarget();
        ASSERT_NE(frame, nullptr) << when;
        EXPECT_EQ(frame->width, static_cast<uint32_t>(g_GraphicsDevice.backBufferWidth)) << when;
        EXPECT_EQ(frame->height, static_cast<uint32_t>(g_GraphicsDevice.backBufferHeight)) << when;
    };
    expectFrameAtTheBackBuffer("at the start");
    GR_D3D_RecreateDevice();
    expectFrameAtTheBackBuffer("on a rebuilt device");
    // An invalid present while the window is active rebuilds the swap chain.
    SharedRunnerBlock_Get()->windowActive = 1;
    // The null device answers the next present with this error; EndFrame then rebuilds the swap
    // chain and still returns true.
    Null()->presentResults = {RENDER_ERROR_INVALID_CALL};
    g_GraphicsDevice.backBufferWidth = 80;  // as if the swap chain had been resized meanwhile
    // Two different widths tell the sources apart: the rebuild must take 100 from swapWidth and
    // overwrite the 80, and the frame target must follow.
    g_GraphicsDevice.swapWidth = 100;
    ASSERT_TRUE(GR_D3D_StartFrame());
    ASSERT_TRUE(GR_D3D_EndFrame(true));
    EXPECT_EQ(g_GraphicsDevice.backBufferWidth, 100);
    expectFrameAtTheBackBuffer("after an invalid present");
    GR_D3D_ApplyDisplayMode();
    expectFrameAtTheBackBuffer("after a display reset");
}

TEST_F(GraphicsTest, FailedCallsAreReportedOnceAndNeverAsADialogWithoutDialogs)
{
    NullMessageBoxScope boxes;
    // The settings are global, so they are put back after the loop for the tests that run later.
    const ErrorSettings saved = g_ErrorSettings;
    struct Case {
        bool headless;
        bool dialogs;
        int32_t boxesShown;
    };
    // A dialog needs dialogs enabled and a runner that is not headless; in the first case headless
    // wins over the enabled dialogs.
    for (const Case& c : {Case{true, true, 0}, Case{false, false, 0}, Case{false, true, 1}}) {
        boxes.form.shown.clear();
        console.text.clear();
        g_ErrorSettings.headless = c.headless;
        g_ErrorSettings.dialogEnabled = c.dialogs;
        GR_D3D_CheckHResult(RENDER_ERROR_INVALID_ARG, "GR_D3D_Device->CreateBuffer", "/src/gfx/Graphics_DisplayM.cpp",
                            42);
        // The path is cut at its last separator, which is itself kept:
        // /src/gfx/Graphics_DisplayM.cpp becomes /Graphics_DisplayM.cpp. Backslashes count too, as
        // the removed-device report below shows.
        const std::string expected =
            "Win32 function failed: HRESULT: 0x80070057\n\nCall: GR_D3D_Device->CreateBuffer at line 42 in file "
            "/Graphics_DisplayM.cpp";
        EXPECT_EQ(static_cast<int32_t>(boxes.form.shown.size()), c.boxesShown);
        if (c.boxesShown == 0) {
            EXPECT_EQ(console.text, expected + "\n");
        } else {
            EXPECT_EQ(boxes.form.shown[0].text, expected);
        }
    }
    g_ErrorSettings = saved;

    // A removed device is a console line, and silences everything after it.
    boxes.form.shown.clear();
    console.text.clear();
    GR_D3D_CheckHResult(RENDER_ERROR_DEVICE_REMOVED, "", "a\\b.cpp", 7);
    EXPECT_NE(console.text.find("\nDevice lost - reason: 0x887a0005\n"), std::string::npos) << console.text;
    EXPECT_NE(console.text.find("in file \\b.cpp"), std::string::npos);
    console.text.clear();
    // The removal is remembered, so this ordinary failure prints nothing. The removed-device part
    // therefore has to come after the loop, whose reports it would have silenced.
    GR_D3D_CheckHResult(RENDER_ERROR_FAIL, "", "x.cpp", 1);
    EXPECT_EQ(console.text, "");
    EXPECT_TRUE(boxes.form.shown.empty());
    GR_D3D_CheckHResult(RENDER_OK, "", "x.cpp", 1);
}

TEST_F(GraphicsTest, AntialiasingIsOnlyWhatTheDeviceSupports)
{
    Start(RenderDeviceKind::OpenGL, 64, 48);
    const uint32_t supported = g_GraphicsDevice.supportedSamples;
    for (int32_t level : {0, 2, 4, 8, 16, 3, 32}) {
        GR_Display_SetAntialias(level);
        // The sample count is itself the bit in the mask: with a mask of 14 (2 + 4 + 8), level 4
        // is kept, while 32 has no bit there and leaves the request at 0.
        const bool usable = level != 0 && (static_cast<uint32_t>(level) & supported) != 0;
        EXPECT_EQ(g_GraphicsDevice.requestedSamples, usable ? level : 0) << level << " of mask " << supported;
    }
    // Each level in the mask works for colour and depth targets alike.
    for (int32_t count : {2, 4, 8, 16}) {
        if ((supported & static_cast<uint32_t>(count)) != 0) {
            EXPECT_TRUE(GR_D3D_Device->CreateDepthStencil(8, 8, count, nullptr)) << count;
        }
    }
}

TEST_F(GraphicsTest, DisplayAaReadsTheLevelsTheDeviceSupports)
{
    Start(RenderDeviceKind::OpenGL, 64, 48);
    const uint32_t supported = g_GraphicsDevice.supportedSamples;
    if (supported == 0) GTEST_SKIP() << "the driver has no multisampling";
    BuiltinVar_Clear();
    BuiltinVar_RegisterInstanceVariables();
    RValue value;
    RValue_InitUndefined(&value);
    EXPECT_TRUE(BuiltinVar_Get(nullptr, BuiltinVar_Find("display_aa"), ARRAY_INDEX_NO_INDEX, &value));
    // Cleared before the ASSERT, which returns from the test on failure and would leave the
    // variable table filled.
    BuiltinVar_Clear();
    ASSERT_EQ(RValue_Kind(&value), VALUE_REAL);
    // The variable gives the whole mask as a real, not the highest level: 2, 4 and 8 together read
    // 14.
    EXPECT_EQ(value.real, static_cast<double>(supported));
}

}  // namespace
