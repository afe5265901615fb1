// The demo's scene end to end: the drive runs demo.win for a number of
// frames and saves the last one, which is compared with the golden image
// beside this test and checked at the places the scene puts things.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "runner/core/command_line.h"
#include "runner/input/io_state_internal.h"
#include "tests/demo/demo_game.h"
#include "tests/support/build_paths.h"
#include "tests/support/golden_image.h"

namespace demo_scene_test {

struct SceneFrame {
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF; }
};

// drive -game demo.win --frames N --png OUT [more], its frame read back.
SceneFrame DriveScene(int frames, const std::string& more = "")
{
        const std::string png = ::testing::TempDir() + "demo_scene_" + std::to_string(getpid()) + ".png";
    std::filesystem::remove(png);
    const std::string command = "\"" + build_paths::Drive() + "\" -game \"" + build_paths::DemoData() + "\" --frames " +
                                std::to_string(frames) + " --png \"" + png + "\" " + more + " 2>&1";
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << output;
    }
    SceneFrame frame;
    EXPECT_TRUE(golden::ReadPng(png, &frame.pixels, &frame.width, &frame.height)) << output;
    std::filesystem::remove(png);
    return frame;
}

// 0xBBGGRR as the frame holds it.
constexpr uint32_t kBackground = demo::kSceneRoomColour;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kMover = 0x20D0F0;
constexpr uint32_t kTarget = 0x40C040;

struct FrameCase {
    int frames;
    const char* golden;
};

class DemoSceneFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(DemoSceneFrames, MatchTheGoldenImageAndTheSceneEdges)
{
    const FrameCase& param = GetParam();
    const SceneFrame frame = DriveScene(param.frames);
    ASSERT_EQ(frame.width, demo::kSceneWidth);
    ASSERT_EQ(frame.height, demo::kSceneHeight);
    golden::Expect(param.golden, frame.pixels, frame.width, frame.height);
    // The step runs before each draw: frame N shows the mover at 200 + 2N.
    const int32_t moverX = demo::kSceneMoverX + 2 * param.frames;
    struct Case {
        int32_t x, y;
        uint32_t colour;
    } cases[] = {
        {5, 5, kBackground},
        {20, 20, kRed},
        {119, 69, kRed},
        {19, 20, kBackground},
        {120, 69, kBackground},
        {119, 70, kBackground},
        {moverX - 1, 210, kBackground},
        {moverX, 200, kMover},
        {moverX + 31, 231, kMover},
        {moverX + 32, 210, kBackground},
        {600, 300, kTarget},
        {663, 363, kTarget},
        {664, 330, kBackground},
    };
    for (const Case& c : cases) EXPECT_EQ(frame.At(c.x, c.y), c.colour) << "(" << c.x << ", " << c.y << ")";
}

INSTANTIATE_TEST_SUITE_P(DemoScene, DemoSceneFrames,
                         ::testing::Values(FrameCase{1, "demo_scene_frame_1"}, FrameCase{60, "demo_scene_frame_60"}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             return "After" + std::to_string(info.param.frames);
                         });

// What a person does in the playback stream: the pointer rests on the box,
// the left button goes down in frame 5 and up in frame 7, then "abc" is
// typed one letter a frame from frame 9.
constexpr int kPlaybackFrames = 20;
constexpr int32_t kClickX = demo::kSceneTargetX + 20;
constexpr int32_t kClickY = demo::kSceneTargetY + 20;

// The stream written by the runner's own recorder, one input set a frame.
std::string WritePlaybackStream()
{
    const std::string path = ::testing::TempDir() + "demo_scene_input_" + std::to_string(getpid()) + ".bin";
    std::string file = path;
    RunnerOptions& options = g_RunnerOptions;
    const RunnerOptions saved = options;
    options.recording = true;
    options.playback = false;
    options.recordFile = file.data();
    InputStream_Open();
    const char* typed = "abc";
    for (int frame = 1; frame <= kPlaybackFrames; ++frame) {
        InputCurrentSet& input = g_InputState.current;
        input = InputCurrentSet{};
        input.windowMouseX = kClickX;
        input.windowMouseY = kClickY;
        InputDevice& mouse = input.devices[0];
        mouse.down[0] = frame == 5 || frame == 6;
        mouse.pressed[0] = frame == 5;
        mouse.released[0] = frame == 7;
        for (int letter = 0; letter < 3 && frame >= 9 + letter; ++letter) input.keys.text[letter] = typed[letter];
        InputStream_WriteFrame();
    }
    InputStream_Close();
    g_InputState.current = InputCurrentSet{};
    options = saved;
    return path;
}

TEST(DemoScene, APlaybackStreamClicksTheBoxAwayAndTypes)
{
    const std::string stream = WritePlaybackStream();
    const SceneFrame frame = DriveScene(kPlaybackFrames, "--playback \"" + stream + "\"");
    std::filesystem::remove(stream);
    ASSERT_EQ(frame.width, demo::kSceneWidth);
    golden::Expect("demo_scene_playback", frame.pixels, frame.width, frame.height);
    // The box is gone.
    for (const int32_t x : {600, 631, 663}) EXPECT_EQ(frame.At(x, 330), kBackground) << x;
    // "abc" stands at the bottom left, in the GUI pass.
    int32_t inked = 0;
    for (int32_t y = 680; y < 700; ++y)
        for (int32_t x = 20; x < 60; ++x) inked += frame.At(x, y) != kBackground ? 1 : 0;
    EXPECT_GT(inked, 20);
}

}  // namespace demo_scene_test
