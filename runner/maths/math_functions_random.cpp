// Random draws and seeds.
#include <cstdint>

#include "runner/core/error/error.h"
#include "runner/core/random.h"
#include "runner/core/timing.h"
#include "runner/maths/math_functions.h"
#include "runner/maths/math_functions_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// The report comes first; where it returns, the reseed goes ahead.
void ReportLockedSeed()
{
    if (g_RandomSeedLocked) Error_Show("The random number seed is set to be read-only");
}

}  // namespace

void F_Random(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, Random_Real(1.0) * Arg_GetReal(args, 0));
}

void F_RandomRange(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double a = Arg_GetReal(args, 0);
    const double b = Arg_GetReal(args, 1);
    const double low = b > a ? a : b;
    const double span = b > a ? b - a : a - b;
    MathResult_SetReal(result, low + Random_Real(1.0) * span);
}

// Both ends included: 0..n, or n..0 for a negative n. At the ends of the
// 64-bit range the span does not fit; there the whole 63-bit draw is used.
void F_IRandom(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int64_t n = Arg_GetInt64(args, 0);
    int64_t value = 0;
    if (n >= 0) {
        value = n == INT64_MAX ? static_cast<int64_t>(Random_UInt64Below(0)) : Random_Int64Below(n + 1);
    } else {
        value = n == INT64_MIN ? -static_cast<int64_t>(Random_UInt64Below(0)) : Random_Int64Below(n - 1);
    }
    MathResult_SetReal(result, static_cast<double>(value));
}

// Both bounds included, in either order. The span is counted in unsigned
// arithmetic so that a range wider than 2^63 cannot overflow.
void F_IRandomRange(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int64_t a = Arg_GetInt64(args, 0);
    const int64_t b = Arg_GetInt64(args, 1);
    const int64_t low = a < b ? a : b;
    const int64_t high = a < b ? b : a;
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
    const uint64_t value = static_cast<uint64_t>(low) + Random_UInt64Below(span);
    MathResult_SetReal(result, static_cast<double>(static_cast<int64_t>(value)));
}

void F_RandomSetSeed(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ReportLockedSeed();
    Random_Seed(Arg_GetUInt32(args, 0));
    MathResult_SetReal(result, 0.0);
}

void F_RandomGetSeed(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    MathResult_SetReal(result, Random_GetSeed());
}

void F_Randomise(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    ReportLockedSeed();
    // Added with wrap-around: the counter's start reading may lie anywhere.
    const uint64_t t = static_cast<uint64_t>(Timing_GetTimeUS()) + static_cast<uint64_t>(Timing_GetStartReading());
    const uint32_t seed = Random_SeedFromClock(static_cast<int64_t>(t));
    MathResult_SetReal(result, Random_Seed(seed));
}
