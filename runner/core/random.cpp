/*
 * Draws pseudo-random numbers from one shared state of sixteen words and an index, replaced as a
 * whole when seeding or restoring. The ranged draws all go through Random_Next, so each call moves
 * the sequence on even when its range is zero.
 */
#include "runner/core/random.h"

namespace {

// Seed 0 gives 38 and then 162 as the first words; the shift keeps each word below 65536.
constexpr RandomSnapshot SeededState(uint32_t seed)
{
    RandomSnapshot state{};
    uint32_t x = seed;
    for (uint32_t& word : state.words) {
        x = (x * 214013u + 2531011u) >> 16;
        word = x;
    }
    state.index = 0;
    state.seed = seed;
    return state;
}

// Ready before any constructor runs: a program that never seeds draws the
// sequence of seed 0.
constinit RandomSnapshot g_generator = SeededState(0);

uint64_t Draw63()
{
    // The low half is drawn first; swapping the draws would change the values a seed gives.
    const uint64_t low = Random_Next();
    const uint64_t high = Random_Next() & 0x7FFFFFFFu;
    return (high << 32) | low;
}

}  // namespace

bool g_RandomSeedLocked = false;

uint32_t Random_Seed(uint32_t seed)
{
    g_generator = SeededState(seed);
    return seed;
}

uint32_t Random_GetSeed() { return g_generator.seed; }

void Random_ResetToInitial() { g_generator = SeededState(0); }

uint32_t Random_Next()
{
    constexpr uint32_t kMask = 0xDA442D24u;
    uint32_t* s = g_generator.words;
    uint32_t i = g_generator.index;
    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    a = b ^ c;
    s[i] = a;
    const uint32_t d = a ^ ((a << 5) & kMask);
    // The index walks backwards, so 0 goes to 15; the word it lands on is rewritten and returned.
    i = (i + 15) & 15;
    g_generator.index = i;
    a = s[i];
    s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    return s[i];
}

// Scales by 2^-32: a draw of 2147483648 with x 10 gives 5.
double Random_Real(double x) { return static_cast<double>(Random_Next()) * 2.3283064365386963e-10 * x; }

uint32_t Random_IRandom(int32_t n)
{
    const uint32_t draw = Random_Next();
    // Unsigned negation also handles -2147483648; an n of -5 gives 0 to 4, not negative results.
    const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return magnitude == 0 ? 0 : draw % magnitude;
}

uint64_t Random_UInt64Below(uint64_t bound)
{
    const uint64_t draw = Draw63();
    return bound == 0 ? draw : draw % bound;
}

int64_t Random_Int64Below(int64_t n)
{
    const uint64_t magnitude = n < 0 ? 0u - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    const uint64_t draw = Draw63();
    if (magnitude == 0) return 0;
    // Below 2^63, so the negation cannot overflow.
    const auto value = static_cast<int64_t>(draw % magnitude);
    return n < 0 ? -value : value;
}

void Random_GetState(RandomSnapshot* snapshot) { *snapshot = g_generator; }

uint32_t Random_SetState(const RandomSnapshot* snapshot)
{
    g_generator = *snapshot;
    // A snapshot from elsewhere must not send the step outside the words.
    g_generator.index &= 15;
    return g_generator.seed;
}

uint32_t Random_SeedFromClock(int64_t t)
{
    const auto bits = static_cast<uint64_t>(t);
    const auto low = static_cast<uint32_t>(bits);
    const auto high = static_cast<uint32_t>(t >> 32);
    // For t 0x100020003 the terms are 0x20004, 0x2 and 0x30000, giving 0x10006.
    return (high + low) ^ (low >> 16) ^ (low << 16);
}
