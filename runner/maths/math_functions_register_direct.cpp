// The maths group's direct entries: what compiled code calls for abs, cos,
// degtorad, clamp, sign and max without going through the built-in table.
#include <cmath>
#include <vector>

#include "runner/core/value/value.h"
#include "runner/maths/math_functions.h"
#include "runner/maths/math_functions_internal.h"
#include "runner/script/argument_getters.h"

double Math_Abs(double x) { return std::fabs(x); }

double Math_Cos(double x) { return std::cos(x); }

double Math_DegToRad(double x) { return x * kMathPi / 180.0; }

// As the clamp built-in: a NaN x comes through.
double Math_Clamp(double x, double low, double high)
{
    const double atLeastLow = low > x ? low : x;
    return high < atLeastLow ? high : atLeastLow;
}

double Math_Sign(double x)
{
    if (x > 0.0) return 1.0;
    return x == 0.0 ? 0.0 : -1.0;
}

void RValue_MaxOf(RValue* out, int32_t count, RValue** values)
{
    if (count <= 0) {
        RValue_AssignReal(out, 0.0);
        return;
    }
    // The getter reads from an argument array and names the value by its
    // place there, so the values are laid side by side (as they are, no
    // counts taken) for the reads.
    RValue inlineValues[8];
    std::vector<RValue> spilled;
    RValue* laid = inlineValues;
    if (count > 8) {
        spilled.resize(static_cast<size_t>(count));
        laid = spilled.data();
    }
    for (int32_t i = 0; i < count; ++i) laid[i] = *values[i];

    int32_t winner = 0;
    double largest = Arg_GetReal(laid, 0);
    for (int32_t i = 1; i < count; ++i) {
        const double number = Arg_GetReal(laid, i);
        if (number > largest) {
            largest = number;
            winner = i;
        }
    }
    RValue_Assign(out, values[winner]);
}
