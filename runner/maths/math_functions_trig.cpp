// Trigonometry in radians and in degrees.
#include <cmath>

#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/maths/math_functions.h"
#include "runner/maths/math_functions_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// Every degree function here converts through this before its <cmath> call, since those calls work
// in radians: 90 becomes 90 * kMathPi / 180, about 1.5708.
double DegreesToRadians(double degrees) { return (degrees * kMathPi) / 180.0; }
double RadiansToDegrees(double radians) { return (radians * 180.0) / kMathPi; }

// The inverse functions accept a little beyond [-1, 1], by the comparison
// tolerance, and clamp it; NaN fails the test.
bool InverseDomain(double x, double* clamped)
{
    // Written as a negated "inside" test because comparisons with NaN are false; testing for
    // "outside" instead would let NaN through. On failure *clamped is not written.
    if (!(x >= -1.0 - g_MathEpsilon && x <= 1.0 + g_MathEpsilon)) return false;
    *clamped = x < -1.0 ? -1.0 : x > 1.0 ? 1.0 : x;
    return true;
}

// arccos answers 0 after a report that returns.
void ArcCosine(RValue& result, double x, bool inDegrees)
{
    double clamped = 0.0;
    if (!InverseDomain(x, &clamped)) {
        Error_Show("Error in function arccos().");
        MathResult_SetReal(result, 0.0);
        return;
    }
    // Needs the clamped value: std::acos gives NaN for even the slightest excess over 1. The angle
    // lies in [0, pi], so -1 gives 180 in degrees.
    const double radians = std::acos(clamped);
    MathResult_SetReal(result, inDegrees ? RadiansToDegrees(radians) : radians);
}

// arcsin leaves the result undefined after a report that returns.
void ArcSine(RValue& result, double x, bool inDegrees)
{
    double clamped = 0.0;
    if (!InverseDomain(x, &clamped)) {
        Error_Show("Error in function arcsin().");
        return;
    }
    // The angle lies in [-pi/2, pi/2]; an x of 0.5 gives about 0.5236, or 30 in degrees.
    const double radians = std::asin(clamped);
    MathResult_SetReal(result, inDegrees ? RadiansToDegrees(radians) : radians);
}

}  // namespace

void F_Sin(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, std::sin(Arg_GetReal(args, 0)));
}

void F_Cos(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, std::cos(Arg_GetReal(args, 0)));
}

void F_Tan(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, std::tan(Arg_GetReal(args, 0)));
}

// Only the reading is single precision; the rest is computed in doubles.
void F_ArcSin(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ArcSine(result, static_cast<double>(Arg_GetFloat(args, 0)), false);
}

void F_ArcCos(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Read as a double, where F_ArcSin reads a float, so 0.1 keeps its full precision here.
    ArcCosine(result, Arg_GetReal(args, 0), false);
}

void F_ArcTan(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, std::atan(Arg_GetReal(args, 0)));
}

void F_ArcTan2(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double y = Arg_GetReal(args, 0);
    // y is fetched in its own statement because C++ does not fix the order in which a call's
    // arguments are evaluated; this way argument 0 is read, and any complaint about it raised,
    // first.
    MathResult_SetReal(result, std::atan2(y, Arg_GetReal(args, 1)));
}

void F_DSin(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The result is not snapped as in F_LengthDirX: 180 gives about 1.2e-16, not 0.
    MathResult_SetReal(result, std::sin(DegreesToRadians(Arg_GetReal(args, 0))));
}

void F_DCos(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, std::cos(DegreesToRadians(Arg_GetReal(args, 0))));
}

void F_DTan(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // 90 degrees has no exact value in radians, so the result there is a huge finite number, not
    // infinity.
    MathResult_SetReal(result, std::tan(DegreesToRadians(Arg_GetReal(args, 0))));
}

void F_DArcSin(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ArcSine(result, Arg_GetReal(args, 0), true);
}

void F_DArcCos(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ArcCosine(result, Arg_GetReal(args, 0), true);
}

void F_DArcTan(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, RadiansToDegrees(std::atan(Arg_GetReal(args, 0))));
}

void F_DArcTan2(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double y = Arg_GetReal(args, 0);
    // Negative angles are kept, and y is not flipped as in F_PointDirection: y = -1, x = 0 gives
    // -90, and y = 1, x = -1 gives 135.
    MathResult_SetReal(result, RadiansToDegrees(std::atan2(y, Arg_GetReal(args, 1))));
}

void F_DegToRad(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, DegreesToRadians(Arg_GetReal(args, 0)));
}

void F_RadToDeg(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    MathResult_SetReal(result, RadiansToDegrees(Arg_GetReal(args, 0)));
}
