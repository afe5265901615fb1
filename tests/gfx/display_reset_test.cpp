// A window resize travels from the window's handlers through the display
// reset countdown to a swap chain and frame of the new size.
#include <SDL.h>

#include "platform/window/game_window.h"
#include "runner/core/value/value.h"
#include "tests/support/gfx_test_support.h"

namespace {

void UserResizes(int32_t width, int32_t height)
{
    SDL_Window* window = SDL_GetWindowFromID(GameWindow_Id(g_WindowHandle));
    SDL_SetWindowSize(window, width, height);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = GameWindow_Id(g_WindowHandle);
    event.window.event = SDL_WINDOWEVENT_RESIZED;
    event.window.data1 = width;
    event.window.data2 = height;
    SDL_PushEvent(&event);
    Runner_ProcessMessages();
}

TEST_F(GraphicsTest, AUserResizeResetsTheDisplayOnTheTenthTick)
{
    Start(RenderDeviceKind::OpenGL, 200, 150);
    // Growing past the size the window was made at raises the largest size
    // only at the reset; until then the screen stays within the old one.
    UserResizes(180, 120);
    ASSERT_EQ(g_DisplayReset.countdown, 10);
    for (int tick = 1; tick <= 9; ++tick) {
        EXPECT_FALSE(GR_D3D_TickDisplayReset()) << "tick " << tick;
        Runner_ProcessMessages();  // the size the tick applies is not a new request
        EXPECT_EQ(g_DisplayReset.countdown, 10 - tick);
    }
    int32_t width = 0;
    int32_t height = 0;
    GR_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 180);
    EXPECT_EQ(height, 120);
    EXPECT_EQ(g_GraphicsDevice.backBufferWidth, 200);  // the swap chain waits for the reset

    EXPECT_TRUE(GR_D3D_TickDisplayReset());
    EXPECT_EQ(g_DisplayReset.countdown, 0);
    EXPECT_EQ(g_GraphicsDevice.backBufferWidth, 180);
    EXPECT_EQ(g_GraphicsDevice.backBufferHeight, 120);
    EXPECT_EQ(SharedRunnerBlock_Get()->clientWidth, 180u);
    EXPECT_EQ(SharedRunnerBlock_Get()->clientHeight, 120u);
    EXPECT_EQ(g_DisplayReset.requestedWidth, -1);
    EXPECT_FALSE(g_DisplayReset.sizeAlreadyApplied);
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    GameWindow_GetClientSize(g_WindowHandle, &clientWidth, &clientHeight);
    EXPECT_EQ(clientWidth, 180);
    EXPECT_EQ(clientHeight, 120);

    // The next frame is the new size.
    ASSERT_TRUE(GR_D3D_StartFrame());
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GR_D3D_Device->Clear(CLEAR_COLOUR, colour, 1.0f, 0);
    ASSERT_TRUE(GR_D3D_EndFrame(true));
    RValue pixel;
    RValue_InitReal(&pixel, 0.0);
    EXPECT_TRUE(GR_ReadScreenPixel(179, 119, &pixel));
    EXPECT_EQ(pixel.real, 4294967295.0);
    EXPECT_FALSE(GR_ReadScreenPixel(180, 0, &pixel));
}

TEST_F(GraphicsTest, AResetDueThisTickSkipsThePresentAndRunsAtOnce)
{
    Start(RenderDeviceKind::Null, 200, 150);
    g_DisplayReset.countdown = 1;  // as display_reset asks
    ASSERT_TRUE(GR_D3D_StartFrame());
    ASSERT_TRUE(GR_D3D_EndFrame(true));
    EXPECT_EQ(Null()->presents, 0);
    EXPECT_TRUE(GR_D3D_TickDisplayReset());
    EXPECT_EQ(g_DisplayReset.countdown, 0);
    ASSERT_TRUE(GR_D3D_StartFrame());
    ASSERT_TRUE(GR_D3D_EndFrame(true));
    EXPECT_EQ(Null()->presents, 1);
}

TEST_F(GraphicsTest, FocusBackWhileFullscreenIsWantedButInactiveAsksForAReset)
{
    Start(RenderDeviceKind::Null, 200, 150);
    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    block->fullscreenWanted = 1;
    block->fullscreenActive = 0;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = GameWindow_Id(g_WindowHandle);
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&event);
    Runner_ProcessMessages();
    EXPECT_EQ(g_DisplayReset.countdown, 10);
    EXPECT_NE(console.text.find("Trying to reset display as we're not in fullscreen\n"), std::string::npos);
    // A size change while fullscreen is wanted is not a request.
    g_DisplayReset.countdown = 0;
    Runner_HandleThreadMessage(THREAD_MESSAGE_SIZE_CHANGED, 0, 0);
    EXPECT_EQ(g_DisplayReset.countdown, 0);
}

}  // namespace
