// The new user's first run: the command tools/play.sh ends with (the built
// game, which finds its data file beside itself) started in a real X window
// on a virtual display, a screenshot taken through the runner's own
// --screenshot after some frames, and the desk found in it: known colours
// at known places of the window (the frames are timed by the real clock, so
// the blinking parts of the desk are left out).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/golden_image.h"

namespace first_run_test {

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// A place of the window as fractions of its size, and the colour the desk
// shows there (0xRRGGBB), averaged over a few pixels.
struct Place {
    const char* what;
    double x, y;
    uint32_t colour;
};
const Place kPlaces[] = {
    {"workspace", 0.25, 0.15, 0x000000},
    {"EAX panel", 0.06, 0.45, 0x2C4E69},
    {"grid cell 20", 0.56, 0.80, 0x0F3F64},
    {"grid cell 0", 0.555, 0.215, 0x133550},
    {"8-bit immediate card", 0.74, 0.22, 0x808080},
    {"MOV card", 0.74, 0.49, 0xB6E3DB},
    {"System pane", 0.30, 0.93, 0x003864},
};
constexpr int32_t kTolerance = 40;

uint32_t Average(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, double fx, double fy)
{
    const int32_t cx = static_cast<int32_t>(fx * width), cy = static_cast<int32_t>(fy * height);
    uint32_t sum[3] = {}, count = 0;
    for (int32_t y = cy - 2; y <= cy + 2; ++y)
        for (int32_t x = cx - 2; x <= cx + 2; ++x) {
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];  // 0xAABBGGRR
            for (int32_t c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
            ++count;
        }
    if (count == 0) return 0;
    return (sum[0] / count) << 16 | (sum[1] / count) << 8 | (sum[2] / count);
}

TEST(FirstRun, ThePlayCommandShowsTheDeskInAnXWindow)
{
    if (!OnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is missing: install the Debian package xvfb (tools/install-deps.sh does)";
    const std::string folder = ::testing::TempDir() + "first_run_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string shot = folder + "/desk.png";
    // In the sanitizer build the leak check also sees the X session's system
    // libraries, whose leftovers at exit are not the game's.
    const std::string suppressions = folder + "/system_leaks.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libX11.so\n";
    // ctest gives every test the offscreen video driver: this one wants X.
    // Saves and settings stay in the test's folder.
    const std::string command = "cd \"" + folder +
                                "\" && env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_DATA_HOME=\"" + folder +
                                "\" LSAN_OPTIONS=suppressions=\"" + suppressions +
                                "\" timeout 300 xvfb-run -a -s \"-screen 0 1920x1080x24\" \"" + build_paths::Program() +
                                "\" --screenshot \"" + shot + "\" 60 > \"" + folder + "/output.txt\" 2>&1";
    const int status = std::system(command.c_str());
    std::stringstream output;
    output << std::ifstream(folder + "/output.txt").rdbuf();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << output.str();

    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(golden::ReadPng(shot, &pixels, &width, &height)) << "no screenshot at " << shot << "\n" << output.str();
    EXPECT_EQ(width * 9, height * 16) << "the window keeps the desk's 16:9";
    for (const Place& place : kPlaces) {
        const uint32_t seen = Average(pixels, width, height, place.x, place.y);
        bool near = true;
        for (int32_t c = 0; c < 3; ++c)
            near = near && std::abs(static_cast<int32_t>((seen >> (8 * c)) & 0xFF) -
                                    static_cast<int32_t>((place.colour >> (8 * c)) & 0xFF)) <= kTolerance;
        char text[64];
        std::snprintf(text, sizeof text, "%06X where %06X was expected", seen, place.colour);
        EXPECT_TRUE(near) << place.what << ": " << text;
    }
}

}  // namespace first_run_test
