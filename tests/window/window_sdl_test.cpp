// The window built-ins on a real (offscreen) SDL window: the size through the
// display reset, the title, and the desktop's size.
#include <SDL.h>
#include <string>

#include "platform/window/game_window.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/value/conversions.h"
#include "runner/script/builtin_table.h"
#include "runner/window/window_routines.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/writer_game.h"

namespace window_sdl_test {

using test_support::CallBuiltin;

class WindowOnSdl : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        Start(RenderDeviceKind::Null, 640, 480);
    }
    void TearDown() override
    {
        Window_SetCaption("");
        Builtin_FreeTable();
        GraphicsTest::TearDown();
    }

    static double Get(const char* name) { return RValue_ToReal(CallBuiltin(name, nullptr, {}).get()); }
    static SDL_Window* Sdl() { return SDL_GetWindowFromID(GameWindow_Id(g_WindowHandle)); }
};

TEST_F(WindowOnSdl, ANewSizeReachesTheWindowThroughTheDisplayReset)
{
    CallBuiltin("window_set_size", nullptr, {800.0, 600.0});
    EXPECT_EQ(g_DisplayReset.countdown, 10);
    int ticks = 0;
    while (g_DisplayReset.countdown != 0 && ticks < 20) {
        GR_D3D_TickDisplayReset();
        Runner_ProcessMessages();
        ++ticks;
    }
    EXPECT_EQ(ticks, 10);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(Sdl(), &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(Get("window_get_width"), 800);
    EXPECT_EQ(Get("window_get_height"), 600);
    EXPECT_EQ(g_GraphicsDevice.backBufferWidth, 800);

    // The size it has already starts no reset.
    CallBuiltin("window_set_size", nullptr, {800.0, 600.0});
    EXPECT_EQ(g_DisplayReset.countdown, 0);
}

TEST_F(WindowOnSdl, TheCaptionTitlesTheWindow)
{
    CallBuiltin("window_set_caption", nullptr, {qwl::Value("Corvellan")});
    EXPECT_EQ(std::string(SDL_GetWindowTitle(Sdl())), "Corvellan");
    EXPECT_EQ(std::string(RValue_GetStringOrEmpty(CallBuiltin("window_get_caption", nullptr, {}).get())), "Corvellan");
}

TEST_F(WindowOnSdl, TheDisplaySizeIsTheDesktopMode)
{
    SDL_DisplayMode mode{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(Sdl()), &mode), 0) << SDL_GetError();
    EXPECT_EQ(Get("display_get_width"), mode.w);
    EXPECT_EQ(Get("display_get_height"), mode.h);
}

// The vsync option comes from a second argument; a call with the declared
// one keeps it. Either way the reset is due on the next tick.
TEST_F(WindowOnSdl, DisplayResetTakesVsyncOnlyWhenGiven)
{
    CallBuiltin("display_reset", nullptr, {0.0, 1.0});
    EXPECT_TRUE(g_GraphicsDevice.vsync);
    EXPECT_EQ(g_DisplayReset.countdown, 1);
    CallBuiltin("display_reset", nullptr, {0.0});
    EXPECT_TRUE(g_GraphicsDevice.vsync);
    CallBuiltin("display_reset", nullptr, {0.0, 0.0});
    EXPECT_FALSE(g_GraphicsDevice.vsync);
    EXPECT_TRUE(GR_D3D_TickDisplayReset());
    EXPECT_EQ(g_DisplayReset.countdown, 0);
}

// The position given is where the client area's top-left lands.
TEST_F(WindowOnSdl, APositionPlacesTheClientArea)
{
    CallBuiltin("window_set_position", nullptr, {100.0, 120.0});
    Runner_ProcessMessages();
    EXPECT_EQ(Get("window_get_x"), 100);
    EXPECT_EQ(Get("window_get_y"), 120);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(Sdl(), &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 120);
}

// The limits a game sets hold for every later sizing of the window: by the
// player, and by a size the game asks for.
TEST_F(WindowOnSdl, SizeLimitsBoundTheWindow)
{
    CallBuiltin("window_set_min_width", nullptr, {300.0});
    CallBuiltin("window_set_min_height", nullptr, {200.0});
    CallBuiltin("window_set_max_width", nullptr, {1000.0});
    CallBuiltin("window_set_max_height", nullptr, {-1.0});
    int width = 0;
    int height = 0;
    SDL_GetWindowMinimumSize(Sdl(), &width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    SDL_GetWindowMaximumSize(Sdl(), &width, &height);
    EXPECT_EQ(width, 1000);
    EXPECT_GE(height, 1 << 24) << "-1 is no limit";

    CallBuiltin("window_set_size", nullptr, {1200.0, 100.0});
    Runner_ProcessMessages();
    SDL_GetWindowSize(Sdl(), &width, &height);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 200);

    for (const char* name : {"window_set_min_width", "window_set_min_height", "window_set_max_width"})
        CallBuiltin(name, nullptr, {0.0});
    SDL_GetWindowMinimumSize(Sdl(), &width, &height);
    EXPECT_EQ(width, 1) << "0 is no limit";
    EXPECT_EQ(height, 1);
    SDL_GetWindowMaximumSize(Sdl(), &width, &height);
    EXPECT_GE(width, 1 << 24);
}

// A limit the window's present size breaks leaves the window as it is: it is
// held to it the next time it is sized.
TEST_F(WindowOnSdl, ALimitTheWindowBreaksHoldsFromItsNextSizing)
{
    CallBuiltin("window_set_min_width", nullptr, {800.0});
    CallBuiltin("window_set_max_height", nullptr, {400.0});
    Runner_ProcessMessages();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(Sdl(), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    CallBuiltin("window_set_size", nullptr, {700.0, 450.0});
    Runner_ProcessMessages();
    SDL_GetWindowSize(Sdl(), &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 400);
}

}  // namespace window_sdl_test
