// The window's handlers as the message pump reaches them, through the
// window's hooks: Alt+Enter switches fullscreen as the game's options say,
// which the handlers read through the hook the shell fills.
#include <gtest/gtest.h>

#include "platform/window/virtual_keys.h"
#include "platform/window/window_events.h"
#include "runner/input/io_state.h"
#include "runner/shell/game_options.h"
#include "runner/window_base/window_record.h"
#include "runner/window_base/window_shared_block.h"
#include "tests/support/runner_fixture.h"

namespace window_proc_test {

class WindowProc : public test_support::RunnerTest {};

WindowEvent AltKey(int32_t key, bool repeat)
{
    WindowEvent event{};
    event.kind = WindowEventKind::KeyDown;
    event.key = key;
    event.repeat = repeat;
    event.modifiers = MODIFIER_ALT;
    return event;
}

TEST_F(WindowProc, AltEnterSwitchesFullscreenOnlyAsTheGamesOptionsAllow)
{
    ASSERT_NE(g_WindowHooks.proc, nullptr);
    ASSERT_NE(g_WindowHooks.fullscreenSwitching, nullptr);
    SharedRunnerBlock* block = SharedRunnerBlock_Get();

    g_GameOptions.altEnterTogglesFullscreen = false;
    g_WindowHooks.proc(AltKey(VK_RETURN, false));
    EXPECT_EQ(block->fullscreenWanted, 0);

    g_GameOptions.altEnterTogglesFullscreen = true;
    g_WindowHooks.proc(AltKey(VK_RETURN, true));  // a held key's repeat switches nothing
    EXPECT_EQ(block->fullscreenWanted, 0);
    g_WindowHooks.proc(AltKey(VK_RETURN, false));
    EXPECT_EQ(block->fullscreenWanted, 1);
    g_WindowHooks.proc(AltKey(VK_RETURN, false));
    EXPECT_EQ(block->fullscreenWanted, 0);
}

WindowEvent Contact(WindowEventKind kind, int64_t id, int32_t x, int32_t y)
{
    WindowEvent event{};
    event.kind = kind;
    event.pointerId = id;
    event.x = x;
    event.y = y;
    return event;
}

// Losing the focus frees the contacts' records but leaves their touch flags:
// device 0 goes back to the mouse, while device 1 stays down until a later
// contact at index 1 goes up.
TEST_F(WindowProc, FocusLossFreesTheContactsButLeavesTheirTouchFlags)
{
    IO_Init();
    g_WindowHooks.proc(Contact(WindowEventKind::PointerDown, 5, 30, 40));
    g_WindowHooks.proc(Contact(WindowEventKind::PointerDown, 7, 50, 60));
    IO_Update();
    EXPECT_TRUE(IO_MouseButtonDown(1, 0));
    EXPECT_TRUE(IO_MouseButtonDown(1, 1));
    g_WindowHooks.proc(Contact(WindowEventKind::FocusLost, 0, 0, 0));
    EXPECT_EQ(g_PointerRecords[0].state, 0u);
    EXPECT_EQ(g_PointerRecords[1].state, 0u);
    for (int32_t step = 0; step < 2; ++step) {
        IO_Update();
        EXPECT_FALSE(IO_MouseButtonDown(1, 0)) << "step " << step;
        EXPECT_TRUE(IO_MouseButtonDown(1, 1)) << "step " << step;
        EXPECT_FALSE(IO_MouseButtonReleased(1, 1)) << "step " << step;
    }
    // The lost contact's up finds no record; two new contacts take records 0
    // and 1, and the second one's up lets device 1 go.
    g_WindowHooks.proc(Contact(WindowEventKind::PointerUp, 7, 50, 60));
    IO_Update();
    EXPECT_TRUE(IO_MouseButtonDown(1, 1));
    g_WindowHooks.proc(Contact(WindowEventKind::PointerDown, 8, 10, 10));
    g_WindowHooks.proc(Contact(WindowEventKind::PointerDown, 9, 20, 20));
    g_WindowHooks.proc(Contact(WindowEventKind::PointerUp, 9, 20, 20));
    IO_Update();
    EXPECT_FALSE(IO_MouseButtonDown(1, 1));
    EXPECT_TRUE(IO_MouseButtonReleased(1, 1));
    IO_Shutdown();
}

}  // namespace window_proc_test
