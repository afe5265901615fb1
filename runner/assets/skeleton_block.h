// The skeleton block of a sprite record in the game data: its layout, and
// the scrambling of its JSON and atlas texts. The game-data writer includes
// this header too, so the two sides share one seed.
//
// Words from the block's start: version, a word the runner does not read,
// the JSON text's byte length, the atlas text's byte length; then
//   versions 0 and 1: three words describing the one page image, the JSON
//     text, the atlas text and the image's bytes;
//   versions 2 and 3: the page count N, the JSON text, the atlas text and N
//     page records of three words (width, height, a word kept unread).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kSkeletonTextSeed = 0x2F6B1C35u;
constexpr uint32_t kSkeletonBlockLatestVersion = 3;

// Each byte has the low byte of a running state subtracted (added when
// scrambling); the state then becomes state x (state + 1), modulo 2^32.
inline void Skeleton_UnscrambleText(uint8_t* bytes, size_t count)
{
    uint32_t state = kSkeletonTextSeed;
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(bytes[i] - (state & 0xFFu));
        state = state * (state + 1u);
    }
}

inline void Skeleton_ScrambleText(uint8_t* bytes, size_t count)
{
    uint32_t state = kSkeletonTextSeed;
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(bytes[i] + (state & 0xFFu));
        state = state * (state + 1u);
    }
}
