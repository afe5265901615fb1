/*
 * Hashes a byte range by mixing whole 4-byte blocks into a running state, folding in the one to
 * three bytes left over, then spreading the state's high bits into its low ones.
 */
#include "runner/core/hashing.h"

namespace {

inline uint32_t RotateLeft(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

inline uint32_t ReadLittleEndian32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t MurmurHash3_x86_32(const void* bytes, size_t length, uint32_t seed)
{
    constexpr uint32_t c1 = 0xcc9e2d51;
    constexpr uint32_t c2 = 0x1b873593;
    const auto* data = static_cast<const uint8_t*>(bytes);
    const size_t blocks = length / 4;
    uint32_t h = seed;

    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k = ReadLittleEndian32(data + i * 4);
        k *= c1;
        k = RotateLeft(k, 15);
        k *= c2;
        h ^= k;
        h = RotateLeft(h, 13);
        h = h * 5 + 0xe6546b64;
    }

    const uint8_t* tail = data + blocks * 4;
    uint32_t k = 0;
    // Seven bytes make one block and a tail of three, entering at case 3; a length divisible by
    // four leaves h unchanged here.
    switch (length & 3) {
    case 3: k ^= static_cast<uint32_t>(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= static_cast<uint32_t>(tail[1]) << 8; [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = RotateLeft(k, 15);
        k *= c2;
        h ^= k;
    }

    // With no bytes and seed 0 the state is still 0, and these steps keep it 0.
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}
