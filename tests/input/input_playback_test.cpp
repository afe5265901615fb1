// The -record and -playback stream: a recorded session played back into a
// game raises the same events on the same steps, whatever the window does.
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "tests/input/input_game_fixture.h"
#include "tests/support/capturing_console.h"

namespace input_game {
namespace {

constexpr size_t kFrameBytes = 5146;

class InputPlayback : public InputGame {
protected:
    void SetUp() override
    {
        m_path = ::testing::TempDir() + "input_stream_" + std::to_string(getpid()) + ".bin";
        InputGame::SetUp();
    }

    void TearDown() override
    {
        InputGame::TearDown();
        Use(false, false);
        std::filesystem::remove(m_path);
    }

    // The options as the command line leaves them, pointing at this test's file.
    void Use(bool recording, bool playback)
    {
        g_RunnerOptions.recording = recording;
        g_RunnerOptions.playback = playback;
        g_RunnerOptions.recordFile = recording ? m_path.data() : nullptr;
        g_RunnerOptions.playbackFile = playback ? m_path.data() : nullptr;
        IO_Init();
    }

    std::string m_path;
};

// The session: the mouse moves onto the button, clicks it, then "hi" is typed.
void Deliver(int32_t step)
{
    switch (step) {
    case 2: IO_SetMousePosition(105, 105); break;
    case 3: IO_MouseDownEvent(1, 105, 105); break;
    case 4: IO_MouseUpEvent(1, 105, 105); break;
    case 5:
        IO_KeyDownEvent('H', 0, false);
        IO_CharEvent('h');
        IO_KeyUpEvent('H', 0);
        break;
    case 6:
        IO_KeyDownEvent('I', 0, false);
        IO_CharEvent('i');
        break;
    case 7: IO_KeyUpEvent('I', 0); break;
    default: break;
    }
}
constexpr int32_t kSessionSteps = 8;

TEST_F(InputPlayback, ARecordedSessionClicksAndTypesOnTheSameSteps)
{
    Use(true, false);
    for (int32_t step = 1; step <= kSessionSteps; ++step) {
        Deliver(step);
        IO_Update();
    }
    IO_Shutdown();
    EXPECT_EQ(std::filesystem::file_size(m_path), kSessionSteps * kFrameBytes);

    // Played back into a fresh state; the window's own input is ignored.
    IO_Clear();
    IO_SetMousePosition(0, 0);
    IO_Update();
    Use(false, true);
    Create(BUTTON, 100.0f, 100.0f);
    Create(TYPIST);
    std::vector<std::string> log;
    for (int32_t step = 1; step <= kSessionSteps + 1; ++step) {
        IO_KeyDownEvent('Z', 0, false);
        IO_MouseDownEvent(2, 0, 0);
        for (const std::string& event : StepEvents())
            if (event.find(":0 typist") == std::string::npos) log.push_back(std::to_string(step) + " " + event);
    }
    const std::vector<std::string> expected = {
        "2 6:3 button",  "3 6:4 button", "3 6:12 button", "3 6:53 button", "3 6:0 button", "3 6:50 button",
        "4 6:3 button",  "4 6:7 button", "4 6:13 button", "4 6:56 button", "5 5:1 typist", "5 9:1 typist",
        "5 10:1 typist", "5 6:3 button",  // H down and up between two steps
        "6 5:1 typist",  "6 9:1 typist", "6 6:3 button",  "7 10:1 typist", "7 6:3 button", "8 6:3 button",
        "9 6:3 button",  // past the end: the last frame stays, its edges cleared
    };
    EXPECT_EQ(log, expected);
    EXPECT_STREQ(IO_GetKeyboardString(), "hi");
    EXPECT_FALSE(IO_KeyDown('Z'));
    EXPECT_FALSE(IO_MouseButtonDown(2, 0));
}

TEST_F(InputPlayback, WithBothOptionsTheFileIsOnlyRead)
{
    std::FILE* empty = std::fopen(m_path.c_str(), "wb");
    ASSERT_NE(empty, nullptr);
    std::fclose(empty);
    g_RunnerOptions.recordFile = m_path.data();
    g_RunnerOptions.recording = true;
    g_RunnerOptions.playbackFile = m_path.data();
    g_RunnerOptions.playback = true;
    IO_Init();
    EXPECT_FALSE(g_RunnerOptions.recording);
    IO_Update();
    IO_Shutdown();
    EXPECT_EQ(std::filesystem::file_size(m_path), 0u);
}

// A playback file that cannot be opened is said so; the window's input stays
// ignored all the same.
TEST_F(InputPlayback, AFileThatCannotBeOpenedStillKeepsTheWindowsInputOut)
{
    test_support::CapturingConsole debug;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &debug;
    Use(false, true);  // the test's file was never written
    g_DebugConsole = saved;
    EXPECT_EQ(debug.text, "Unable to open input playback file " + m_path + ": No such file or directory\n");
    IO_KeyDownEvent('Z', 0, false);
    IO_MouseDownEvent(1, 0, 0);
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('Z'));
    EXPECT_FALSE(IO_MouseButtonDown(1, 0));
}

TEST_F(InputPlayback, AFrameWhoseTextNeverEndsIsCutAtItsLastSlot)
{
    std::vector<uint8_t> frame(kFrameBytes, 0);
    for (size_t unit = 0; unit < 1025; ++unit) frame[4 + unit * 4] = 'x';
    {
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(frame.data(), 1, frame.size(), file);
        std::fclose(file);
    }
    Use(false, true);
    IO_Update();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'x'));
}

}  // namespace
}  // namespace input_game
