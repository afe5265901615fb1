// The runner's one pseudo-random generator: WELL512 (tempering mask
// 0xDA442D24) whose sixteen words are filled from the seed by a linear
// congruential sequence. Every random operation of the runner draws from it,
// so one seed fixes them all. Main thread only.
#pragma once

#include <bit>
#include <cstdint>

// Copied as raw bytes into saved rollback frames, so its layout is fixed:
// 72 bytes, little-endian.
struct RandomSnapshot {
    uint32_t words[16];
    uint32_t index;  // the word the next step starts from
    uint32_t seed;
};
static_assert(sizeof(RandomSnapshot) == 72);
static_assert(std::endian::native == std::endian::little, "the snapshot is stored as it lies in memory");

// While set, random_set_seed and randomise refuse to reseed (a rollback
// session fixes the seed). Random_Seed itself ignores it.
extern bool g_RandomSeedLocked;

// Fills the words from the seed and keeps the seed; answers the seed.
uint32_t Random_Seed(uint32_t seed);
uint32_t Random_GetSeed();
uint32_t Random_Next();
// In [0, x) for a positive x.
double Random_Real(double x);
// In [0, |n| - 1]; the magnitude is taken unsigned, so INT32_MIN counts as
// 2^31. 0 for n = 0.
uint32_t Random_IRandom(int32_t n);
// A number of n's sign and below |n| in magnitude, from two draws (low word
// first, then 31 bits of the second). 0 for n = 0.
int64_t Random_Int64Below(int64_t n);
// The same 63-bit draw modulo bound; a bound of 0 stands for 2^64, which
// leaves the draw as it is.
uint64_t Random_UInt64Below(uint64_t bound);

// Back to the table a new process draws from (seed 0: x0 = 0), whatever
// was seeded or drawn before; the seed lock is left as it is.
void Random_ResetToInitial();

void Random_GetState(RandomSnapshot* snapshot);
// No reseeding; answers the restored seed.
uint32_t Random_SetState(const RandomSnapshot* snapshot);

// The seed randomise takes from a clock reading t (the microsecond clock
// plus the counter reading at timing start).
uint32_t Random_SeedFromClock(int64_t t);
