// The window's handlers as the message pump reaches them, through the
// window's hooks: Alt+Enter switches fullscreen as the game's options say,
// which the handlers read through the hook the shell fills.
#include <gtest/gtest.h>

#include "platform/window/virtual_keys.h"
#include "platform/window/window_events.h"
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

}  // namespace window_proc_test
