// Rounding, arithmetic, logarithms and the comparison tolerance.
#include <cmath>

#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/maths/math_functions.h"
#include "runner/maths/math_functions_internal.h"
#include "runner/script/argument_getters.h"

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

double RoundHalfEven(double x)
{
    if (!std::isfinite(x)) return x;
    // nearbyint rounds halves to even under the default rounding mode. The
    // result goes through a 64-bit integer, which also turns -0 into 0.
    const double rounded = std::nearbyint(x);
    // Beyond the 64-bit integers every double is already whole: it rounds to itself.
    if (rounded < -kTwoTo63 || rounded >= kTwoTo63) return rounded;
    return static_cast<double>(static_cast<int64_t>(rounded));
}

}  // namespace

void F_Abs(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, std::fabs(Arg_GetReal(args, 0)));
}

void F_Round(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, RoundHalfEven(Arg_GetReal(args, 0)));
}

void F_Floor(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, std::floor(Arg_GetReal(args, 0)));
}

void F_Ceil(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, std::ceil(Arg_GetReal(args, 0)));
}

void F_Frac(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = Arg_GetReal(args, 0);
    MathResult_SetReal(result, std::isinf(x) ? 0.0 : x - std::trunc(x));
}

void F_Sign(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = Arg_GetReal(args, 0);
    MathResult_SetReal(result, x > 0.0 ? 1.0 : x == 0.0 ? 0.0 : -1.0);
}

void F_Sqr(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = Arg_GetReal(args, 0);
    MathResult_SetReal(result, x * x);
}

// After a report that returns, the result stays undefined.
void F_Sqrt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = Arg_GetReal(args, 0);
    if (std::isnan(x)) {
        Error_Show("Cannot apply sqrt to NaN");
        return;
    }
    if (x < 0.0) {
        Error_Show("Cannot apply sqrt to negative number.");
        return;
    }
    MathResult_SetReal(result, std::sqrt(x));
}

void F_Exp(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, std::exp(Arg_GetReal(args, 0)));
}

void F_Power(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = Arg_GetReal(args, 0);
    MathResult_SetReal(result, std::pow(x, Arg_GetReal(args, 1)));
}

// Written so that a NaN x comes through and a low bound above the high one
// gives the high one.
void F_Clamp(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = Arg_GetReal(args, 0);
    const double low = Arg_GetReal(args, 1);
    const double high = Arg_GetReal(args, 2);
    const double atLeastLow = low > x ? low : x;
    MathResult_SetReal(result, high < atLeastLow ? high : atLeastLow);
}

void F_Lerp(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double a = Arg_GetReal(args, 0);
    const double b = Arg_GetReal(args, 1);
    const double t = Arg_GetReal(args, 2);
    MathResult_SetReal(result, t * (b - a) + a);
}

void F_Ln(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, std::log(Arg_GetReal(args, 0)));
}

void F_Log10(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, std::log10(Arg_GetReal(args, 0)));
}

// A quotient of natural logarithms, whose rounding can differ from log2's in
// the last place.
void F_Log2(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, std::log(Arg_GetReal(args, 0)) / std::log(2.0));
}

void F_LogN(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double base = Arg_GetReal(args, 0);
    MathResult_SetReal(result, std::log(Arg_GetReal(args, 1)) / std::log(base));
}

// Out-of-range values, NaN among them, are ignored without a word; 0 would
// make every comparison exact, so it stands for the smallest tolerance.
void F_MathSetEpsilon(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double epsilon = Arg_GetReal(args, 0);
    if (epsilon >= 0.0 && epsilon < 1.0) g_MathEpsilon = epsilon == 0.0 ? 0.00000000001 : epsilon;
}

void F_MathGetEpsilon(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    MathResult_SetReal(result, g_MathEpsilon);
}
