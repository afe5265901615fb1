// The video player over clips encoded by the test: its states and events,
// the refusals and messages of the built-ins, looping, seeking, and the
// conversion of the decoded frames.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/core/array/array_access.h"
#include "runner/core/console.h"
#include "runner/core/value/value.h"
#include "runner/video/video_draw.h"
#include "runner/video/video_player.h"
#include "runner/video/video_yuy2.h"
#include "tests/support/runner_fixture.h"
#include "tests/video/video_clip.h"

namespace video_player_test {

// The tests here drive the global player from outside: Video_Open starts a clip, Pump repeats
// Video_Update until a state or position is reached, and the outcome is read from the status, the
// posted events and the console text. This console gathers that text by appending, so a test
// clears it before checking what one call prints. The two conversion tests need no player and run
// without the fixture. Opening a second clip requires the first player to have finished, which is
// why tests pump to VIDEO_FINISHED after Video_Close.
class TextConsole final : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        char line[1024];
        va_list args;
        va_start(args, format);
        // Output longer than 1023 characters is cut here, as vsnprintf keeps one byte for the
        // terminator.
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    std::string text;
};

TEST(VideoYuy2, TheFormulaOnATableOfVectors)
{
    struct Case {
        int32_t y, u, v;
        VideoRgb rgb;
    };
    // Luma outside 16 to 235 is not treated as plain black or white: chroma still counts, so 0, 0,
    // 0 gives green 135 and 255, 255, 255 gives green 125, while red and blue clamp.
    const Case cases[] = {
        {16, 128, 128, {0, 0, 0}},        // black
        {235, 128, 128, {255, 255, 255}}, // white (255.4 rounds down)
        {126, 128, 128, {128, 128, 128}}, // mid grey: (298 * 110 + 128) >> 8
        {82, 90, 240, {255, 1, 0}},       // red: R clamps from 256
        {145, 54, 34, {0, 255, 1}},       // green
        {41, 240, 110, {0, 0, 255}},      // blue: R and G round down to 0
        {0, 0, 0, {0, 135, 0}},           // below the range
        {255, 255, 255, {255, 125, 255}}, // above it
    };
    for (const Case& c : cases) {
        const VideoRgb rgb = Video_Yuy2Pixel(c.y, c.u, c.v);
        EXPECT_EQ(rgb.r, c.rgb.r) << c.y << " " << c.u << " " << c.v;
        EXPECT_EQ(rgb.g, c.rgb.g) << c.y << " " << c.u << " " << c.v;
        EXPECT_EQ(rgb.b, c.rgb.b) << c.y << " " << c.u << " " << c.v;
    }
}

TEST(VideoYuy2, ConversionStopsWhenFewerThanFourSourceBytesRemain)
{
    // Two rows of one pair, the second row cut short: it is left as it was.
    const uint8_t source[6] = {235, 128, 16, 128, 235, 128};
    uint8_t pixels[16];
    // The 0xAB filler marks output bytes the conversion never wrote.
    std::memset(pixels, 0xAB, sizeof pixels);
    // The first row's bytes are Y 235, U 128, Y 16, V 128: one white and one black pixel. Only two
    // bytes are left for the second row, so its eight output bytes keep the filler.
    Video_Yuy2ToRgba(source, sizeof source, 4, 2, 2, pixels);
    const uint8_t expected[16] = {255, 255, 255, 255, 0, 0, 0, 255, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
    EXPECT_EQ(std::memcmp(pixels, expected, sizeof pixels), 0);
}

class VideoPlayerTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        saved = g_DebugConsole;
        g_DebugConsole = &console;
        // Process id and test name together give each test its own folder, even when several test
        // processes run at once.
        folder = std::filesystem::temp_directory_path() /
                 ("video_player_test_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The player stops while the console and the clip files still exist. Dropping events after
        // it also removes those posted up to the shutdown, so none reach the next test.
        Video_Shutdown();
        AsyncEvent_DropPosted();
        // The console is a member of the fixture, so the global pointer must leave it before the
        // fixture is destroyed.
        g_DebugConsole = saved;
        std::filesystem::remove_all(folder);
    }

    std::string Clip(const char* name, int32_t width, int32_t height, int32_t frames, int32_t fps = 25)
    {
        const std::string path = (folder / name).string();
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // yields a value.
        EXPECT_TRUE(video_clip::Write(path, width, height, frames, fps)) << path;
        return path;
    }

    // Runs the frame's step until the condition holds (false after 5 s).
    static bool Pump(const std::function<bool()>& condition)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before the first step, so one that already holds runs no
        // Video_Update.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            Video_Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // -1 means there is no player, which keeps that case apart from the player's own states.
    static int32_t State() { return Video_Player() != nullptr ? Video_Player()->state.load() : -1; }

    // The "type" of every posted event of subtype 70, in order.
    static std::vector<std::string> Events()
    {
        std::vector<std::string> types;
        // Walks the posted list without removing anything, so every call gives the whole history
        // since the test began and later lists extend earlier ones.
        for (HTTP_REQ_CONTEXT* request = AsyncRequest_Head(); request != nullptr; request = request->next) {
            int32_t map = -1;
            if (request->process(request, request->userData, &map) != kVideoEventSubtype) continue;
            RValue key;
            RValue_InitString(&key, "type");
            const DsMapEntry* entry = DsMap_Get(map)->Find(&key);
            RValue_Release(&key);
            types.push_back(entry != nullptr ? RValue_GetStringOrEmpty(&entry->value) : "?");
        }
        return types;
    }

    TextConsole console;
    tagIConsole* saved = nullptr;
    std::filesystem::path folder;
};

constexpr const char* kCloseFirst = "Please close video player before attempting to play a new one\n";

TEST_F(VideoPlayerTest, OneVideoAtATimeUntilTheClosedPlayerHasFinished)
{
    const std::string clip = Clip("a.mkv", 16, 8, 50);
    Video_Open(clip.c_str());
    ASSERT_NE(Video_Player(), nullptr);
    EXPECT_EQ(Video_GetStatus(), 1);
    ASSERT_TRUE(Pump([] { return Video_GetStatus() == 2; }));
    // 50 frames at 25 a second make 2000 ms; the tolerance of 40 ms is one frame.
    EXPECT_NEAR(Video_GetDurationMs(), 2000.0, 40.0);
    VideoPlayer* first = Video_Player();

    Video_Open(clip.c_str());
    EXPECT_EQ(console.text, kCloseFirst);
    EXPECT_EQ(Video_Player(), first);
    EXPECT_EQ(Video_GetStatus(), 2);

    Video_Pause();
    ASSERT_TRUE(Pump([] { return Video_GetStatus() == 3; }));
    const double paused = Video_GetPositionMs();
    // 60 ms is longer than one 40 ms frame, so a clock that still ran would show a different
    // position.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(Video_GetPositionMs(), paused);

    // After the close request the next open is refused until the step has
    // brought the player to 9, which "video_end" marks.
    Video_Close();
    EXPECT_EQ(State(), VIDEO_CLOSE_REQUESTED);
    console.text.clear();
    Video_Open(clip.c_str());
    EXPECT_EQ(console.text, kCloseFirst);
    // No step has run since the close request, so the end event cannot be there yet.
    EXPECT_EQ(Events(), (std::vector<std::string>{"video_start"}));
    ASSERT_TRUE(Pump([] { return State() == VIDEO_FINISHED; }));
    EXPECT_EQ(Events(), (std::vector<std::string>{"video_start", "video_end"}));
    EXPECT_EQ(Video_GetStatus(), 0);

    console.text.clear();
    Video_Open(clip.c_str());
    EXPECT_EQ(console.text, "");
    EXPECT_EQ(Video_Player(), first) << "a finished player is reused";
    ASSERT_TRUE(Pump([] { return Video_GetStatus() == 2; }));
}

TEST_F(VideoPlayerTest, LoopingRestartsAtZeroWithoutAnEndAndWithoutItThePlayerCloses)
{
    const std::string clip = Clip("short.mkv", 16, 8, 3);  // 120 ms
    Video_Open(clip.c_str());
    Video_EnableLoop(true);
    EXPECT_TRUE(Video_IsLooping());
    const auto starts = [this] {
        int32_t count = 0;
        for (const std::string& type : Events()) count += type == "video_start" ? 1 : 0;
        return count;
    };
    // Three starts mean the clip has begun again twice, with no end event between them.
    ASSERT_TRUE(Pump([&] { return starts() >= 3; }));
    for (const std::string& type : Events()) EXPECT_NE(type, "video_end");
    // The clip lasts 120 ms, so a position that kept adding up over the loops would already be
    // past 240.
    EXPECT_LT(Video_GetPositionMs(), 130.0);

    Video_EnableLoop(false);
    ASSERT_TRUE(Pump([] { return State() == VIDEO_FINISHED; }));
    EXPECT_EQ(Events().back(), "video_end");
}

TEST_F(VideoPlayerTest, AFileThatDoesNotOpenLeavesNoPlayerAndNeutralAnswers)
{
    const std::string notVideo = (folder / "not_video.mkv").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Video_Open reads it.
    std::ofstream(notVideo) << "plain text, not a clip";
    for (const std::string& name : {notVideo, (folder / "missing.mkv").string()}) {
        console.text.clear();
        Video_Open(name.c_str());
        EXPECT_EQ(Video_Player(), nullptr) << name;
        EXPECT_EQ(console.text, "Video player being freed\n") << name;
    }
    RValue drawn;
    Video_Draw(&drawn);
    EXPECT_EQ(RefArray_Element(drawn.arr, 0)->real, -1.0);
    RValue_Release(&drawn);
    EXPECT_EQ(Video_GetDurationMs(), 0.0);
    EXPECT_EQ(Video_GetVolume(), 1.0);
    EXPECT_EQ(Video_GetStatus(), 0);
    // A failed open posts neither a start nor an end.
    EXPECT_EQ(Events(), std::vector<std::string>{});
    // A good file opens after the failures.
    Video_Open(Clip("b.mkv", 16, 8, 5).c_str());
    ASSERT_TRUE(Pump([] { return Video_GetStatus() == 2; }));
}

TEST_F(VideoPlayerTest, SeekingMovesTheClockAndASourceWithoutSeekingPrintsAndPlaysOn)
{
    const std::string clip = Clip("long.mkv", 16, 8, 100);  // 4 s
    Video_Open(clip.c_str());
    ASSERT_TRUE(Pump([] { return Video_GetStatus() == 2; }));
    Video_SeekTo(3000);
    ASSERT_TRUE(Pump([] { return Video_GetPositionMs() >= 3000.0; }));
    // No 64-bit int holds NaN: it is the lowest one, whose microseconds wrap to 0.
    console.text.clear();
    // The lowest value is -2^63, and times 1000 that is -500 * 2^64, a whole multiple of 2^64,
    // hence 0. The clock falling back below 1000 shows the seek was carried out.
    Video_SeekTo(NAN);
    ASSERT_TRUE(Pump([] { return Video_GetPositionMs() < 1000.0; }));
    EXPECT_EQ(console.text, "");
    Video_Close();
    ASSERT_TRUE(Pump([] { return State() == VIDEO_FINISHED; }));

    // A pipe cannot seek.
    const std::string pipe = (folder / "pipe.mkv").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for writing blocks until someone opens it for reading, so the copy needs its
    // own thread while Video_Open takes the reading end.
    std::thread writer([&] {
        std::ifstream in(clip, std::ios::binary);
        std::ofstream out(pipe, std::ios::binary);
        out << in.rdbuf();
    });
    Video_Open(pipe.c_str());
    // The result is kept and checked later: an ASSERT that returned here would destroy the
    // joinable thread and end the whole process.
    const bool playing = Pump([] { return Video_GetStatus() == 2; });
    console.text.clear();
    Video_SeekTo(3000);
    EXPECT_EQ(console.text, "Error seeking video (No capability)\n");
    EXPECT_TRUE(playing);
    // The refused seek must leave the clock where it was, well short of the requested 3000.
    EXPECT_LT(Video_GetPositionMs(), 2000.0);
    EXPECT_EQ(Video_GetStatus(), 2);
    // The player lets go of the pipe before the join, which could otherwise wait on a writer stuck
    // at a full pipe.
    Video_Shutdown();
    writer.join();
}

TEST_F(VideoPlayerTest, StatusIsZeroOutsideStartingPlayingAndPaused)
{
    Video_Open(Clip("c.mkv", 16, 8, 50).c_str());
    ASSERT_TRUE(Pump([] { return Video_GetStatus() == 2; }));
    Video_Pause();
    ASSERT_TRUE(Pump([] { return Video_GetStatus() == 3; }));
    // The state word as the session would leave it; the status is read from it alone.
    const int32_t expected[10] = {0, 1, 2, 0, 0, 3, 0, 0, 0, 0};
    for (int32_t state : {0, 1, 2, 4, 5, 6, 7, 8}) {
        Video_Player()->state = state;
        EXPECT_EQ(Video_GetStatus(), expected[state]) << state;
    }
    // Restores the state the session really had, so that TearDown shuts down a paused player and
    // not one in an invented state.
    Video_Player()->state = VIDEO_PAUSED;
}

TEST_F(VideoPlayerTest, TheFrameBufferHoldsTheFrameAtItsOwnSizeAfterASizeChange)
{
    // Frame 0 of the clip, converted: the four bars, two pixels each.
    const std::string small = Clip("small.mkv", 8, 2, 1);
    const std::string large = Clip("large.mkv", 64, 32, 1);
    // The small clip comes first, so the reused player has to grow its frame from 8 * 2 * 4 = 64
    // bytes to 64 * 32 * 4 = 8192.
    for (const std::string& clip : {small, large}) {
        Video_Open(clip.c_str());
        VideoPlayer* player = Video_Player();
        // Without the frame's step the frame stays after the clip's end.
        for (int32_t wait = 0; wait < 2500; ++wait) {
            std::lock_guard lock(player->frameMutex);
            if (!player->frame.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A unique_lock, because it has to be released by hand before the loop body ends.
        std::unique_lock lock(player->frameMutex);
        const int32_t width = clip == small ? 8 : 64;
        const int32_t height = clip == small ? 2 : 32;
        EXPECT_EQ(player->width, width);
        EXPECT_EQ(player->height, height);
        // Fatal on purpose: the pixel checks below index up to the last byte of this size.
        ASSERT_EQ(player->frame.size(), static_cast<size_t>(width * height * 4));
        const uint8_t bars[4][4] = {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 1, 0, 255}, {0, 255, 1, 255}};
        // Checks the last row, where a wrong row length or a leftover size would show. In the
        // large clip x = 63 falls in bar 63 * 4 / 64 = 3, and its pixel is the final one of the
        // buffer.
        for (int32_t x = 0; x < width; ++x)
            EXPECT_EQ(std::memcmp(&player->frame[static_cast<size_t>((height - 1) * width + x) * 4],
                                  bars[x * 4 / width], 4),
                      0)
                << x;
        // Closing and pumping run on this thread, and a step that takes frameMutex would deadlock
        // if it were still held.
        lock.unlock();
        Video_Close();
        // Without the finished state the next Video_Open would be refused and the second pass
        // would look at the old clip.
        ASSERT_TRUE(Pump([] { return State() == VIDEO_FINISHED; }));
    }
}

}  // namespace video_player_test
