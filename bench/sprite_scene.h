// The scene the sprite benchmarks share: N copies of one S x S image (S is
// 32 unless `--size S` says otherwise) at scattered places in a 1024 x 720
// frame, each moving right by 1 pixel a frame, timed over 200 frames after a
// few unmeasured ones. bench/love_sprites computes the same image and places
// in Lua. Small sprites take the fill away and leave each program's own cost
// per sprite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sprite_scene {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 720;
constexpr int32_t kDefaultSize = 32;
constexpr int32_t kFrames = 200;
constexpr int32_t kWarmUpFrames = 10;
constexpr int32_t kCounts[] = {1000, 10000, 50000};

// The side of the sprite in pixels, set by RunEachCount from `--size S`.
inline int32_t g_size = kDefaultSize;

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
        place.x = static_cast<int32_t>(next() % (kWidth - g_size - kFrames - kWarmUpFrames));
        place.y = static_cast<int32_t>(next() % (kHeight - g_size));
    }
    return places;
}

// A disc of colour shading from red to green across and blue down, clear
// outside the circle of radius S / 2 about the centre: 0xAABBGGRR words, rows
// from the top.
inline std::vector<uint32_t> Image()
{
    const int32_t size = g_size, step = 256 / size;
    std::vector<uint32_t> pixels(static_cast<size_t>(size * size));
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const int32_t dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
            const bool inside = dx * dx + dy * dy <= size * size;
            const auto r = static_cast<uint32_t>(255 - x * step), g = static_cast<uint32_t>(x * step),
                       b = static_cast<uint32_t>(y * step);
            pixels[static_cast<size_t>(y * size + x)] = inside ? (0xFF000000u | b << 16 | g << 8 | r) : 0u;
        }
    return pixels;
}

}  // namespace sprite_scene

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sprite_scene {

// Runs the case for every count (or for the counts given as arguments, after
// an optional `--size S` of 1 to 128), each in a process of its own so that
// its peak memory is its own; false when a case failed or the size is bad.
template <typename Case>
bool RunEachCount(int argc, char** argv, Case runCase)
{
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--size") == 0) {
        g_size = std::atoi(argv[2]);
        first = 3;
    }
    if (g_size < 1 || g_size > 128) {
        std::fprintf(stderr, "%s: the sprite size must be 1 to 128\n", argv[0]);
        return false;
    }
    std::vector<int32_t> counts(std::begin(kCounts), std::end(kCounts));
    if (argc > first) counts.clear();
    for (int i = first; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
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

// CPU seconds of the calling thread or of the whole process (the driver's
// threads too): on a busy machine steadier than the wall clock.
inline double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The process's minor page faults so far: memory it touched for the first
// time, or took back from the system after giving it up.
inline long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

inline double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace sprite_scene
