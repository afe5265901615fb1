// The GUI space and the rectangle the application surface is shown in:
// the GUI-size built-ins against a 1920 x 1080 back buffer, and the GUI
// matrix they rebuild while a Draw GUI event runs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/value/conversions.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/matrices.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/room/room_draw.h"
#include "runner/script/builtin_table.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace gui_size_builtins_test {

using test_support::BuiltinArg;
using test_support::CallBuiltin;

class GuiSize : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        g_GraphicsDevice = GraphicsDeviceState{};
        g_GraphicsDevice.screenWidth = 1920;
        g_GraphicsDevice.screenHeight = 1080;
    }
    void TearDown() override { Builtin_FreeTable(); }

    static double Width() { return RValue_ToReal(CallBuiltin("display_get_gui_width", nullptr, {}).get()); }
    static double Height() { return RValue_ToReal(CallBuiltin("display_get_gui_height", nullptr, {}).get()); }
};

TEST_F(GuiSize, TheBuiltinsSetTheSpaceTheGettersReport)
{
    constexpr float kUnset = 2147483648.0f;
    const double tiny = static_cast<double>(1e-40f);
    struct Case {
        const char* name;
        std::vector<double> args;
        double width, height;
        float scaleX, scaleY, offsetX, offsetY;
    };
    // Without an application surface the space is the back buffer's.
    const Case cases[] = {
        {"display_set_gui_size", {320, 240}, 320, 240, 1, 1, kUnset, kUnset},
        {"display_set_gui_maximise", {2, 2}, 960, 540, 2, 2, kUnset, kUnset},
        {"display_set_gui_maximize", {-1, -1}, 1920, 1080, 1, 1, kUnset, kUnset},
        {"display_set_gui_maximise", {}, 1920, 1080, 1, 1, kUnset, kUnset},
        {"display_set_gui_maximise", {3}, 640, 1080, 3, 1, kUnset, kUnset},
        {"display_set_gui_maximise", {-1, 2}, -1920, 540, -1, 2, kUnset, kUnset},
        {"display_set_gui_maximise", {2, 4, 10, -20}, 960, 270, 2, 4, 10, -20},
        // Past four arguments maximise mode still goes on with the first four.
        {"display_set_gui_maximize", {3, 2, 5, 6, 99}, 640, 540, 3, 2, 5, 6},
        // A scale of 0 counts as 1 when the size is worked out.
        {"display_set_gui_maximise", {0, 0}, 1920, 1080, 0, 0, kUnset, kUnset},
        // A size past every integer is still the truncated quotient, a real.
        {"display_set_gui_maximise", {1e-40, 1e-40}, std::trunc(1920 / tiny), std::trunc(1080 / tiny), 1e-40f, 1e-40f,
         kUnset, kUnset},
        // A set size leaves maximise mode and its scale and offsets.
        {"display_set_gui_size", {100, 50}, 100, 50, 1, 1, kUnset, kUnset},
        {"display_set_gui_size", {-1, -1}, 1920, 1080, 1, 1, kUnset, kUnset},
    };
    for (const Case& c : cases) {
        std::vector<BuiltinArg> args(c.args.begin(), c.args.end());
        CallBuiltin(c.name, nullptr, args);
        SCOPED_TRACE(testing::Message() << c.name << " with " << c.args.size() << " arguments");
        EXPECT_EQ(Width(), c.width);
        EXPECT_EQ(Height(), c.height);
        EXPECT_EQ(g_RoomDraw.guiMaximise, std::string(c.name) != "display_set_gui_size");
        EXPECT_EQ(g_RoomDraw.guiMaximiseScaleX, c.scaleX);
        EXPECT_EQ(g_RoomDraw.guiMaximiseScaleY, c.scaleY);
        EXPECT_EQ(g_RoomDraw.guiMaximiseOffsetX, c.offsetX);
        EXPECT_EQ(g_RoomDraw.guiMaximiseOffsetY, c.offsetY);
    }
    EXPECT_EQ(RValue_ToReal(CallBuiltin("display_set_gui_size", nullptr, {1, 1}).get()), 0.0);
}

TEST_F(GuiSize, TheDrawRectangleLetterboxesOnlyAKeptAspectApplicationSurface)
{
    struct Case {
        bool keepAspect, inUse;
        int32_t surfaceWidth, surfaceHeight, windowWidth, windowHeight;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {true, true, 640, 480, 1920, 1080, 240, 0, 1680, 1080},  // pillars beside a 4:3 surface
        {true, true, 1280, 720, 1000, 1000, 0, 218, 1000, 780},  // bars above and below a 16:9 one
        {true, true, 1280, 720, 1920, 1080, 0, 0, 1920, 1080},   // same aspect: the whole window
        {true, true, 300, 200, 1001, 600, 50, 0, 950, 600},      // odd spare width: the left edge rounds down
        {false, true, 640, 480, 1920, 1080, 0, 0, 1920, 1080},  {true, false, 640, 480, 1920, 1080, 0, 0, 1920, 1080},
    };
    for (const Case& c : cases) {
        g_GraphicsDevice.keepAspect = c.keepAspect;
        g_AppSurface.inUse = c.inUse;
        g_AppSurface.width = c.surfaceWidth;
        g_AppSurface.height = c.surfaceHeight;
        g_GraphicsDevice.screenWidth = c.windowWidth;
        g_GraphicsDevice.screenHeight = c.windowHeight;
        int32_t rect[4] = {-1, -1, -1, -1};
        AppSurface_GetDrawRect(&rect[0], &rect[1], &rect[2], &rect[3]);
        const int32_t expected[4] = {c.left, c.top, c.right, c.bottom};
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(rect[k], expected[k]) << "edge " << k << " of " << c.surfaceWidth << "x" << c.surfaceHeight
                                            << " in " << c.windowWidth << "x" << c.windowHeight;
    }
}

TEST_F(GuiSize, AChangeDuringTheGuiPassRebuildsTheViewAtOnce)
{
    // A 4:3 application surface pillar-boxed in the window: the GUI spans the drawn 1440 pixels.
    g_GraphicsDevice.keepAspect = true;
    g_AppSurface.inUse = true;
    g_AppSurface.width = 640;
    g_AppSurface.height = 480;
    float identity[16];
    Matrix_Identity(identity);
    Graphics::SetMatrix(MATRIX_VIEW, identity);

    CallBuiltin("display_set_gui_size", nullptr, {320, 240});
    float view[16];
    Graphics::GetMatrix(MATRIX_VIEW, view);
    EXPECT_EQ(view[0], 1.0f) << "outside the GUI pass the view waits for the next frame";

    g_RoomDraw.drawingGui = true;
    CallBuiltin("display_set_gui_size", nullptr, {320, 240});
    Graphics::GetMatrix(MATRIX_VIEW, view);
    EXPECT_FLOAT_EQ(view[0], 1440.0f / 320.0f);
    EXPECT_FLOAT_EQ(view[5], 1080.0f / 240.0f);
    EXPECT_FLOAT_EQ(view[12], -720.0f);
    // The inverse takes the window's left pillar edge to GUI x 0.
    const float* inverse = g_RoomDraw.guiInverse;
    EXPECT_FLOAT_EQ(240.0f * inverse[0] + inverse[12], 0.0f);

    CallBuiltin("display_set_gui_maximise", nullptr, {2, 2, 100, 50});
    Graphics::GetMatrix(MATRIX_VIEW, view);
    EXPECT_FLOAT_EQ(view[0], 2.0f);
    EXPECT_FLOAT_EQ(view[12], -960.0f + 100.0f);
    EXPECT_FLOAT_EQ(view[13], -540.0f + 50.0f);
    // (-1, -1) only resets the settings: the pass goes on with the view it has.
    CallBuiltin("display_set_gui_maximise", nullptr, {-1, -1});
    Graphics::GetMatrix(MATRIX_VIEW, view);
    EXPECT_FLOAT_EQ(view[0], 2.0f);
    EXPECT_EQ(g_RoomDraw.guiMaximiseScaleX, 1.0f);
    CallBuiltin("display_set_gui_maximise", nullptr, {-1, -2});
    Graphics::GetMatrix(MATRIX_VIEW, view);
    EXPECT_FLOAT_EQ(view[0], -1.0f);
    g_RoomDraw.drawingGui = false;
    Graphics::SetMatrix(MATRIX_VIEW, identity);
}

// A 320 x 240 GUI over a 4:3 surface shown at x 240..1680 of a 1920 x 1080
// window: mouse positions map into it, floored, the pillars outside 0..320.
TEST_F(GuiSize, TheMouseMapsIntoASetGuiSize)
{
    g_GraphicsDevice.keepAspect = true;
    g_AppSurface.inUse = true;
    g_AppSurface.width = 640;
    g_AppSurface.height = 480;
    g_RoomDraw.drawingGui = true;  // builds the window-to-GUI mapping at once
    CallBuiltin("display_set_gui_size", nullptr, {320, 240});
    g_RoomDraw.drawingGui = false;
    const struct {
        int32_t wx, wy;
        double gx, gy;
    } cases[] = {
        {240, 0, 0, 0}, {960, 540, 160, 120},   {1680, 1080, 320, 240},
        {250, 4, 2, 0}, {1679, 1079, 319, 239}, {100, 540, -32, 120},  // in the left pillar: left of the GUI
    };
    for (const auto& c : cases) {
        IO_SetMousePosition(c.wx, c.wy);
        IO_Update();
        EXPECT_EQ(RValue_ToReal(CallBuiltin("device_mouse_x_to_gui", nullptr, {0}).get()), c.gx) << c.wx;
        EXPECT_EQ(RValue_ToReal(CallBuiltin("device_mouse_y_to_gui", nullptr, {0}).get()), c.gy) << c.wy;
    }
    Graphics::SetMatrix(MATRIX_VIEW, std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}.data());
}

}  // namespace gui_size_builtins_test
