// The window built-ins on a real (offscreen) SDL window: the size through the
// display reset, the title, and the desktop's size.
#include <SDL.h>
#include <string>

#include "platform/window/game_window.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/value/conversions.h"
#include "runner/display/window_routines.h"
#include "runner/script/builtin_table.h"
#include "tests/gfx/gfx_test_support.h"
#include "tests/support/writer_game.h"

namespace window_sdl_test {

using test_support::CallBuiltin;

// Each test starts a 640 x 480 window on the Null render device, calls built-ins by name and
// compares the outcome with what SDL itself reports, so a value that never reached the window
// would not pass. The built-in table is filled before the window starts and emptied before the
// base class tears down. The size test also drives the reset countdown and the message pump by
// hand.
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
    // Looks the window up by its SDL id on each call, so no pointer is held across a display
    // reset.
    static SDL_Window* Sdl() { return SDL_GetWindowFromID(GameWindow_Id(g_WindowHandle)); }
};

TEST_F(WindowOnSdl, ANewSizeReachesTheWindowThroughTheDisplayReset)
{
    CallBuiltin("window_set_size", nullptr, {800.0, 600.0});
    EXPECT_EQ(g_DisplayReset.countdown, 10);
    int ticks = 0;
    // The limit of 20 ends the loop if the countdown never reaches 0, and the tick check below
    // then fails.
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
    // The loop above left the countdown at 0, so 0 here shows that the second call did not arm it
    // again.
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

}  // namespace window_sdl_test
