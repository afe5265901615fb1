// Plane and space geometry. The rows whose arguments are read as floats
// compute in single precision throughout and widen only the result.
#include <cmath>

#include "runner/core/routine_arguments.h"
#include "runner/maths/math_functions.h"
#include "runner/maths/math_functions_internal.h"
#include "runner/script/argument_getters.h"

namespace {

float SingleDegreesToRadians(float degrees) { return (degrees * kMathPiSingle) / 180.0f; }

// Cuts the rounding noise of the sine and cosine: 3.00004 gives 3, while
// 2.99996 stays as it is.
float SnapNearInteger(float value)
{
    const float whole = std::trunc(value);
    return std::fabs(value - whole) < 0.0001f ? whole : value;
}

float Length2D(float x, float y) { return std::sqrt(x * x + y * y); }

struct Points2D {
    float x1, y1, x2, y2;
};

// In argument order, so that the first wrong argument is the one reported.
Points2D ReadPoints2D(const RValue* args)
{
    Points2D p{};
    p.x1 = Arg_GetFloat(args, 0);
    p.y1 = Arg_GetFloat(args, 1);
    p.x2 = Arg_GetFloat(args, 2);
    p.y2 = Arg_GetFloat(args, 3);
    return p;
}

}  // namespace

void F_PointDistance(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const Points2D p = ReadPoints2D(args);
    const float dx = p.x2 - p.x1;
    const float dy = p.y2 - p.y1;
    MathResult_SetReal(result, std::sqrt(dy * dy + dx * dx));
}

void F_PointDistance3D(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    float c[6];
    for (int32_t i = 0; i < 6; ++i) c[i] = Arg_GetFloat(args, i);
    const float dx = c[3] - c[0];
    const float dy = c[4] - c[1];
    const float dz = c[5] - c[2];
    MathResult_SetReal(result, std::sqrt((dy * dy + dx * dx) + dz * dz));
}

// Counter-clockwise on a screen whose y axis points down, in [0, 360).
// Straight right gives -0, which compares equal to 0.
void F_PointDirection(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const Points2D p = ReadPoints2D(args);
    const float dx = p.x2 - p.x1;
    const float dy = p.y2 - p.y1;
    float direction = 0.0f;
    if (dx == 0.0f) {
        direction = dy > 0.0f ? 270.0f : dy < 0.0f ? 90.0f : 0.0f;
    } else {
        const float angle = (std::atan2(dy, dx) * 180.0f) / kMathPiSingle;
        direction = angle <= 0.0f ? -angle : 360.0f - angle;
    }
    MathResult_SetReal(result, direction);
}

void F_LengthDirX(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float length = Arg_GetFloat(args, 0);
    const float direction = Arg_GetFloat(args, 1);
    MathResult_SetReal(result, SnapNearInteger(length * std::cos(SingleDegreesToRadians(direction))));
}

void F_LengthDirY(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float length = Arg_GetFloat(args, 0);
    const float direction = Arg_GetFloat(args, 1);
    MathResult_SetReal(result, SnapNearInteger(-(length * std::sin(SingleDegreesToRadians(direction)))));
}

void F_DotProduct(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x1 = Arg_GetReal(args, 0);
    const double y1 = Arg_GetReal(args, 1);
    const double x2 = Arg_GetReal(args, 2);
    const double y2 = Arg_GetReal(args, 3);
    MathResult_SetReal(result, x1 * x2 + y1 * y2);
}

void F_DotProduct3D(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x1 = Arg_GetReal(args, 0);
    const double y1 = Arg_GetReal(args, 1);
    const double z1 = Arg_GetReal(args, 2);
    const double x2 = Arg_GetReal(args, 3);
    const double y2 = Arg_GetReal(args, 4);
    const double z2 = Arg_GetReal(args, 5);
    MathResult_SetReal(result, (x1 * x2 + y1 * y2) + z1 * z2);
}

// A zero-length vector is not caught: the result is then infinite or NaN.
void F_DotProductNormalised(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const Points2D p = ReadPoints2D(args);
    MathResult_SetReal(result, (p.x1 * p.x2 + p.y1 * p.y2) / (Length2D(p.x2, p.y2) * Length2D(p.x1, p.y1)));
}

void F_DotProduct3DNormalised(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float x1 = Arg_GetFloat(args, 0);
    const float y1 = Arg_GetFloat(args, 1);
    const float z1 = Arg_GetFloat(args, 2);
    const float x2 = Arg_GetFloat(args, 3);
    const float y2 = Arg_GetFloat(args, 4);
    const float z2 = Arg_GetFloat(args, 5);
    const float length1 = std::sqrt(x1 * x1 + y1 * y1 + z1 * z1);
    const float length2 = std::sqrt(x2 * x2 + y2 * y2 + z2 * z2);
    MathResult_SetReal(result, ((x1 * x2 + y1 * y2) + z1 * z2) / (length2 * length1));
}

// The signed angle from b to a in [-180, 180); opposite directions give -180.
void F_AngleDifference(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    // Its row declares one argument though it reads two: the second reads
    // as undefined when the call leaves it out.
    const RoutineArguments read(given, argc, 2);
    RValue* const args = read.Values();
    const float a = Arg_GetFloat(args, 0);
    const float b = Arg_GetFloat(args, 1);
    MathResult_SetReal(result, std::fmod(std::fmod(a - b, 360.0f) + 540.0f, 360.0f) - 180.0f);
}
