// The scene the sprite benchmarks share: N copies of one 32 x 32 image at
// scattered places in a 1280 x 720 frame, each moving right by 1 pixel a
// frame, timed over 200 frames after a few unmeasured ones. bench/love_sprites
// computes the same image and places in Lua.
#pragma once

#include <cstdint>
#include <vector>

namespace sprite_scene {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kSize = 32;
constexpr int32_t kFrames = 200;
constexpr int32_t kWarmUpFrames = 10;
constexpr int32_t kCounts[] = {1000, 10000, 50000};

// Places leave room for the whole run's movement, so every copy stays inside
// the frame and each frame fills the same number of pixels.
struct Place {
    int32_t x, y;
};
inline std::vector<Place> Places(int32_t count)
{
    // The minimal standard generator: exact in double arithmetic too, so the
    // Lua script can draw the same numbers.
    int64_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 16807 % 2147483647; };
    std::vector<Place> places(static_cast<size_t>(count));
    for (Place& place : places) {
        place.x = static_cast<int32_t>(next() % (kWidth - kSize - kFrames - kWarmUpFrames));
        place.y = static_cast<int32_t>(next() % (kHeight - kSize));
    }
    return places;
}

// A disc of colour shading from red to green across and blue down, clear
// outside the circle of radius 16 about the centre: 0xAABBGGRR words, rows
// from the top.
inline std::vector<uint32_t> Image()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kSize * kSize));
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) {
            const int32_t dx = 2 * x + 1 - kSize, dy = 2 * y + 1 - kSize;
            const bool inside = dx * dx + dy * dy <= kSize * kSize;
            const auto r = static_cast<uint32_t>(255 - x * 8), g = static_cast<uint32_t>(x * 8),
                       b = static_cast<uint32_t>(y * 8);
            pixels[static_cast<size_t>(y * kSize + x)] = inside ? (0xFF000000u | b << 16 | g << 8 | r) : 0u;
        }
    return pixels;
}

}  // namespace sprite_scene

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace sprite_scene {

// Runs the case for every count (or for the counts given as arguments),
// each in a process of its own so that its peak memory is its own; false
// when a case failed.
template <typename Case>
bool RunEachCount(int argc, char** argv, Case runCase)
{
    std::vector<int32_t> counts(std::begin(kCounts), std::end(kCounts));
    if (argc > 1) counts.clear();
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    bool ok = true;
    for (const int32_t count : counts) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            const bool passed = runCase(count);
            std::fflush(stdout);
            std::_Exit(passed ? 0 : 1);
        }
        int status = 0;
        ok = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

// The process's peak resident memory in MiB.
inline double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

inline double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace sprite_scene
