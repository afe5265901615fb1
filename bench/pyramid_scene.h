// The physics scene both physics programs step: a pyramid of 20 rows (210
// boxes of half-size 0.5 m, each row offset by half a box from the one
// below) on a static floor 80 m wide, gravity 10 m/s/s, 60 steps a second.
// Positions are whole pixels at 40 pixels a metre, y down as in a room, so
// the runner's room and the bare kit world hold the same bodies.
#pragma once

#include <cstdint>

namespace pyramid_scene {

constexpr int32_t kRows = 20;
constexpr int32_t kBoxes = kRows * (kRows + 1) / 2;
constexpr float kMetresPerPixel = 0.025f;
constexpr int32_t kHalfBox = 20;  // pixels (0.5 m)
constexpr int32_t kPitch = 44;    // pixels between box centres in a row (1.1 m)
constexpr int32_t kFloorHalfWidth = 1600;
constexpr int32_t kFloorHalfHeight = 20;
constexpr int32_t kFloorX = 2000;
constexpr int32_t kFloorY = 2000;
constexpr float kGravity = 10.0f;
constexpr float kDensity = 5.0f;
constexpr float kFriction = 0.6f;
constexpr int32_t kStepsPerSecond = 60;
constexpr int32_t kVelocityIterations = 8;
constexpr int32_t kPositionIterations = 3;
// Each run steps a fresh pyramid this many times: it lands, settles and
// falls asleep within them, as a game's scene would.
constexpr int32_t kStepsPerRun = 600;

struct Point {
    int32_t x, y;
};

// Box k's centre in pixels, rows bottom up.
inline Point BoxCentre(int32_t k)
{
    int32_t row = 0;
    while (k >= kRows - row) {
        k -= kRows - row;
        ++row;
    }
    const int32_t count = kRows - row;
    // Rows of an even count sit half a pitch off the floor's centre.
    return {kFloorX - (count - 1) * kPitch / 2 + k * kPitch,
            kFloorY - kFloorHalfHeight - kHalfBox - row * 2 * kHalfBox};
}

}  // namespace pyramid_scene
