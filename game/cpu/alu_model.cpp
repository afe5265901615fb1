/*
 * Computes results and flags in doubles, which hold sums and differences of 32-bit integers
 * exactly, so overflow shows as a plain comparison with the signed limits. Alu_Compute picks one
 * branch by operation code and marks the outcome known only after a branch has filled it.
 * Alu_SignedWord is the separate reduction step. Neither function keeps state between calls.
 */
#include "game/cpu/alu_model.h"

#include <cmath>

#include "runner/core/value/conversions.h"

namespace game {

namespace {

constexpr double kTwo32 = 4294967296.0;
constexpr double kSignedMax = 2147483647.0;
constexpr double kSignedMin = -2147483648.0;

bool IsZero(double x) { return std::fabs(x) <= g_MathEpsilon; }
bool IsOperation(double operation, AluOperation code)
{
    return std::fabs(operation - static_cast<double>(code)) <= g_MathEpsilon;
}

}  // namespace

AluOutcome Alu_Compute(double operation, double a, double b)
{
    AluOutcome out;
    AluFlags& f = out.flags;
    if (IsOperation(operation, ALU_ADD)) {
        const double sum = a + b;
        out.result = sum;
        f.sf = sum < 0;
        f.zf = IsZero(sum);
        // Overflow needs operands of equal sign: 2147483647 + 1 sets OF and CF but leaves SF
        // clear, since the exact sum is positive.
        f.of = (a >= 0 && b >= 0 && sum > kSignedMax) || (a < 0 && b < 0 && sum < kSignedMin);
        f.cf = sum > kSignedMax;
    } else if (IsOperation(operation, ALU_SUBTRACT)) {
        const double difference = a - b;
        // For 5 - 7 this gives 4294967294, whose signed 32-bit form is -2; SF and CF are set.
        out.result = a + (kTwo32 - b);
        f.sf = difference < 0;
        f.zf = IsZero(difference);
        f.cf = b > a || (b < 0 && a > 0);
        f.of = (b >= 0 && a < 0 && difference < kSignedMin) || (b < 0 && a >= 0 && difference > kSignedMax);
    } else if (IsOperation(operation, ALU_INCREMENT)) {
        out.result = a + 1;
        f.sf = a + 1 < 0;
        f.zf = IsZero(a + 1);
        f.of = a >= 0 && out.result > kSignedMax;
        f.cf = out.result > kSignedMax;
    } else if (IsOperation(operation, ALU_DECREMENT)) {
        out.result = a + (kTwo32 - 1);
        f.sf = a - 1 < 0;
        f.zf = IsZero(a - 1);
        f.cf = a < 1;
        f.of = a < 0 && a - 1 < kSignedMin;
    } else {
        return out;
    }
    out.known = true;
    return out;
}

// fmod keeps the sign of its input, so corrections are needed both ways: 2147483648 becomes
// -2147483648, and -4294967295 becomes 1.
double Alu_SignedWord(double value)
{
    double reduced = std::fmod(value, kTwo32);
    if (reduced >= -kSignedMin) reduced -= kTwo32;
    if (reduced < kSignedMin) reduced += kTwo32;
    return reduced;
}

}  // namespace game
