/*
 * Compares the runner's random number generator, draw by draw, with a second implementation of the
 * same recurrence. The Random_ functions share one process-wide state, so each test that draws
 * seeds it first and, where it compares, advances a reference seeded alike by the same number of
 * steps. A draw taken on one side only would shift the comparisons after it. Other tests pin the
 * state itself: its filling from a seed, its index, its byte layout and its restoring.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/core/random.h"

namespace random_test {

// The generator as its description reads, kept apart from the runner's code.
class ReferenceWell512 {
public:
    explicit ReferenceWell512(uint32_t seed)
    {
        uint32_t x = seed;
        for (int k = 0; k < 16; ++k) {
            // The sum is cut to 32 bits before the shift, so each word keeps only the upper half
            // and stays below 65536. That shortened value also feeds the next round: seed 1 gives
            // 2745024 >> 16 = 41, and 41 then gives 172.
            x = static_cast<uint32_t>(static_cast<uint64_t>(x) * 214013u + 2531011u) >> 16;
            s[k] = x;
        }
    }

    uint32_t Next()
    {
        const uint32_t M = 0xDA442D24u;
        uint32_t a = s[i];
        uint32_t c = s[(i + 13) % 16];
        const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
        c = s[(i + 9) % 16];
        c = c ^ (c >> 11);
        a = b ^ c;
        s[i] = a;
        const uint32_t d = a ^ ((a << 5) & M);
        // Adding 15 modulo 16 steps the index down by one: 0 goes to 15, then 14. The word there
        // is read only now, after the old slot was rewritten.
        i = (i + 15) % 16;
        a = s[i];
        s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
        return s[i];
    }

    uint32_t s[16];
    uint32_t i = 0;
};

// Read before main: the state a program starts with.
const RandomSnapshot g_programStart = [] {
    // Taken during static initialisation, so no test has seeded or advanced the shared state yet,
    // whatever order the tests run in.
    RandomSnapshot snapshot;
    Random_GetState(&snapshot);
    return snapshot;
}();

TEST(RandomGenerator, StartsAsSeedZero)
{
    const ReferenceWell512 reference(0);
    EXPECT_EQ(std::memcmp(g_programStart.words, reference.s, sizeof reference.s), 0);
    EXPECT_EQ(g_programStart.index, 0u);
    EXPECT_EQ(g_programStart.seed, 0u);
}

TEST(RandomGenerator, FirstDrawsMatchTheReferenceForEachSeed)
{
    for (const uint32_t seed : {0u, 1u, 2u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Random_Seed(seed), seed);
        EXPECT_EQ(Random_GetSeed(), seed);
        ReferenceWell512 reference(seed);
        // Forty draws take the index round its 16 words twice and half again, so rewritten words
        // are read back too. ASSERT stops at the first mismatch, since later draws depend on it.
        for (int draw = 0; draw < 40; ++draw)
            ASSERT_EQ(Random_Next(), reference.Next()) << "seed " << seed << " draw " << draw;
    }
}

TEST(RandomGenerator, SeedOneFillsTheWordsFromFortyOne)
{
    Random_Seed(1);
    RandomSnapshot snapshot;
    Random_GetState(&snapshot);
    EXPECT_EQ(snapshot.words[0], 41u);
    EXPECT_EQ(snapshot.words[1], (41u * 214013u + 2531011u) >> 16);
    for (const uint32_t word : snapshot.words) EXPECT_LT(word, 65536u);
}

TEST(RandomGenerator, IndexWalksDownThroughAllWords)
{
    Random_Seed(9);
    RandomSnapshot snapshot;
    for (uint32_t step = 1; step <= 16; ++step) {
        Random_Next();
        Random_GetState(&snapshot);
        EXPECT_EQ(snapshot.index, (16 - step) % 16);
    }
}

TEST(RandomGenerator, DrawsBuiltOnOneStep)
{
    Random_Seed(77);
    ReferenceWell512 reference(77);

    // The factor is 2 to the power -32, which scales a draw into 0 up to but excluding 1. That
    // scaling is exact in a double, so plain equality holds.
    EXPECT_EQ(Random_Real(1.0), reference.Next() * 2.3283064365386963e-10);
    EXPECT_EQ(Random_Real(10.0), reference.Next() * 2.3283064365386963e-10 * 10.0);
    EXPECT_EQ(Random_IRandom(7), reference.Next() % 7u);
    EXPECT_EQ(Random_IRandom(-7), reference.Next() % 7u);
    // The magnitude of INT32_MIN is 0x80000000, which fits only an unsigned divisor.
    EXPECT_EQ(Random_IRandom(INT32_MIN), reference.Next() % 0x80000000u);

    // Two steps: the low word, then 31 bits of the second.
    for (const int64_t n : {int64_t{1000000007}, int64_t{-3}, int64_t{1} << 40, INT64_MIN}) {
        const uint64_t low = reference.Next();
        const uint64_t high = reference.Next() & 0x7FFFFFFFu;
        const uint64_t draw = (high << 32) | low;
        // Subtracting from an unsigned 0 yields the magnitude even for INT64_MIN, where negating
        // the signed value would overflow.
        const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
        const auto expected = static_cast<int64_t>(draw % magnitude);
        EXPECT_EQ(Random_Int64Below(n), n < 0 ? -expected : expected) << n;
    }
    EXPECT_EQ(Random_Int64Below(1), 0);
}

TEST(RandomGenerator, SnapshotRoundTripRepeatsTheDraws)
{
    Random_Seed(1);
    for (int i = 0; i < 5; ++i) Random_Next();
    RandomSnapshot saved;
    Random_GetState(&saved);

    // The layout is fixed: words, then the index at 64 and the seed at 68.
    uint8_t bytes[72];
    std::memcpy(bytes, &saved, sizeof bytes);
    EXPECT_EQ(bytes[64], 11);  // five steps down from 0
    EXPECT_EQ(bytes[68], 1);
    EXPECT_EQ(bytes[69] | bytes[70] | bytes[71], 0);
    uint32_t word7 = 0;
    for (int b = 3; b >= 0; --b) word7 = (word7 << 8) | bytes[7 * 4 + b];
    EXPECT_EQ(word7, saved.words[7]);

    std::vector<uint32_t> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random_Next());

    // Moves the state elsewhere, so the draws below can repeat only if the snapshot was really
    // restored.
    Random_Seed(555);
    RandomSnapshot restored;
    std::memcpy(&restored, bytes, sizeof bytes);
    EXPECT_EQ(Random_SetState(&restored), 1u);
    EXPECT_EQ(Random_GetSeed(), 1u);
    for (const uint32_t expected : first) EXPECT_EQ(Random_Next(), expected);
}

TEST(RandomGenerator, ClockSeedMixesBothHalves)
{
    // Each expected seed is the low half plus the high half, wrapped to 32 bits, XORed with the
    // low half shifted right and left by 16.
    const struct {
        int64_t t;
        uint32_t seed;
    } cases[] = {
        {0, 0},
        {0x0000000100000002, 0x00020003},  // (1 + 2) ^ 0 ^ (2 << 16)
        {0x12345678, 0x12345678u ^ 0x1234u ^ 0x56780000u},
        {-1, 1},  // (0xFFFFFFFF + 0xFFFFFFFF) ^ 0xFFFF ^ 0xFFFF0000
        {INT64_MIN, 0x80000000u},
    };
    for (const auto& c : cases) EXPECT_EQ(Random_SeedFromClock(c.t), c.seed) << c.t;
}

}  // namespace random_test
