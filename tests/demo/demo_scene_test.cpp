// The demo's scene end to end: the drive runs demo.win for a number of
// frames and saves the last one, which is compared with the golden image
// beside this test and checked at the places the scene puts things.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/demo/demo_game.h"
#include "tests/gfx/golden_image.h"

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
    const std::string folder = std::filesystem::path(CORVELLAN_DEMO_DATA).parent_path().string();
    const std::string png = ::testing::TempDir() + "demo_scene_" + std::to_string(getpid()) + ".png";
    std::filesystem::remove(png);
    const std::string command = "\"" + folder + "/drive\" -game \"" CORVELLAN_DEMO_DATA "\" --frames " +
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
        {5, 5, kBackground},       {20, 20, kRed},     {119, 69, kRed},          {19, 20, kBackground},
        {120, 69, kBackground},    {119, 70, kBackground},
        {moverX - 1, 210, kBackground}, {moverX, 200, kMover}, {moverX + 31, 231, kMover},
        {moverX + 32, 210, kBackground},
        {600, 300, kTarget},       {663, 363, kTarget}, {664, 330, kBackground},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame.At(c.x, c.y), c.colour) << "(" << c.x << ", " << c.y << ")";
}

INSTANTIATE_TEST_SUITE_P(DemoScene, DemoSceneFrames,
                         ::testing::Values(FrameCase{1, "demo_scene_frame_1"}, FrameCase{60, "demo_scene_frame_60"}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             return "After" + std::to_string(info.param.frames);
                         });

}  // namespace demo_scene_test
