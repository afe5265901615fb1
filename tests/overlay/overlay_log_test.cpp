// The log text the console's lines are copied into, and its limit.
#include <gtest/gtest.h>

#include <imgui.h>
#include <string>

#include "runner/overlay/overlay.h"

namespace overlay_log_test {

std::string Log()
{
    std::lock_guard lock(Overlay_LogMutex());
    return std::string(Overlay_LogText().begin(), Overlay_LogText().end());
}

class OverlayLog : public testing::Test {
protected:
    void SetUp() override { Overlay_ClearLog(); }
    void TearDown() override { Overlay_ClearLog(); }
};

TEST_F(OverlayLog, PastTheLimitWholeLinesGoFromTheFront)
{
    const std::string first(6000, 'a');
    const std::string second(4000, 'b');
    DebugOverlay_AppendLog((first + "\r\n").c_str());
    DebugOverlay_AppendLog((second + "\n\r").c_str());
    EXPECT_EQ(Log().size(), 10004u);
    // 10004 + 501 is past the limit by 265: the first line goes, its CR LF with it.
    DebugOverlay_AppendLog((std::string(500, 'c') + "\n").c_str());
    EXPECT_EQ(Log(), second + "\n\r" + std::string(500, 'c') + "\n");
}

TEST_F(OverlayLog, ATailWithoutALineBreakKeepsTheTextGrowing)
{
    DebugOverlay_AppendLog("first\n");
    std::string expected = "first\n";
    for (int i = 0; i < 30; ++i) {
        const std::string piece(1000, static_cast<char>('a' + i % 26));
        DebugOverlay_AppendLog(piece.c_str());
        expected += piece;
    }
    EXPECT_EQ(Log(), expected) << "nothing removed, no line cut";
    // The next break past the cut lets the text shrink to whole lines again.
    DebugOverlay_AppendLog("\nlast\n");
    EXPECT_EQ(Log(), "last\n");
}

}  // namespace overlay_log_test
