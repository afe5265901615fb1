// Losing the activation to another program pauses exactly one frame: the
// window's focus loss registers it, the frame's input block turns it into
// the paused frame and the next frame ends it.
#include <string>

#include "platform/window/window_events.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"
#include "runner/input/pause_event.h"
#include "runner/shell/frame.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/capturing_console.h"
#include "tests/support/writer_game.h"

namespace {

class PauseEventTest : public GameWindowTest {
protected:
    static void SetUpTestSuite() { BuiltinRegistry_RegisterGroups(); }
    void SetUp() override
    {
        GameWindowTest::SetUp();
        m_savedDebug = g_DebugConsole;
        g_DebugConsole = &debug;
    }
    void TearDown() override
    {
        g_DebugConsole = m_savedDebug;
        GameWindowTest::TearDown();
    }
    // One frame's messages and input block; what os_is_paused then reads.
    double Frame()
    {
        Runner_ProcessMessages();
        Run_FrameInput();
        qwl::Value paused = test_support::CallBuiltin("os_is_paused", nullptr, {});
        return RValue_ToReal(paused.get());
    }
    test_support::CapturingConsole debug;

private:
    tagIConsole* m_savedDebug = nullptr;
};

TEST_F(PauseEventTest, FocusLossPausesExactlyTheNextFrame)
{
    EXPECT_EQ(Frame(), 0.0);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(Frame(), 1.0);
    EXPECT_EQ(debug.text, "Pause event has been registered for this frame\n");
    const std::string both = "Pause event has been registered for this frame\nPause event has been unregistered\n";
    EXPECT_EQ(Frame(), 0.0);
    EXPECT_EQ(debug.text, both);
    EXPECT_EQ(Frame(), 0.0);
    EXPECT_EQ(debug.text, both);  // a frame with nothing to end prints nothing
}

TEST_F(PauseEventTest, ANewLossDuringAPausedFrameKeepsItOneFrameLonger)
{
    PauseEvent_Register();
    EXPECT_EQ(Frame(), 1.0);
    PauseEvent_Register();
    EXPECT_EQ(Frame(), 1.0);
    EXPECT_EQ(Frame(), 0.0);
    EXPECT_EQ(debug.text,
              "Pause event has been registered for this frame\n"
              "Pause event has been registered for this frame\n"
              "Pause event has been unregistered\n");
}

// The game's own message box takes the focus while it is shown; its loss
// reaches the queue only when the box has closed, and pauses nothing. The
// next loss, to another program, pauses again.
TEST_F(PauseEventTest, FocusLostToTheGamesOwnMessageBoxDoesNotPause)
{
    WindowEvents_OwnWindowOpened();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvents_OwnWindowClosed();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(Frame(), 0.0);
    EXPECT_EQ(Frame(), 0.0);
    EXPECT_EQ(debug.text, "");

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(Frame(), 1.0);
}

TEST_F(PauseEventTest, OnlyAnActivationLostToAnotherProgramRegisters)
{
    struct Case {
        uint64_t state;       // low word 0: deactivated
        int64_t otherWindow;  // the window taking the activation, 0 when not ours
        bool pauses;
    };
    const Case cases[] = {{0, 0, true}, {0, 0x1234, false}, {1, 0, false}, {0x10000, 0, true}};
    for (const Case& c : cases) {
        Runner_HandleThreadMessage(THREAD_MESSAGE_ACTIVATE, c.state, c.otherWindow);
        EXPECT_EQ(Frame(), c.pauses ? 1.0 : 0.0) << c.state << " " << c.otherWindow;
        Frame();
    }
}

}  // namespace
