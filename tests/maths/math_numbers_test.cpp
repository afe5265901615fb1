/*
 * Checks the numeric built-ins at their edges: halves, infinities, NaN, signed zeros, domain
 * limits and arguments of the wrong kind. Tables pair a built-in's name and arguments with an
 * expected number or message. Numbers come back through the fixture's Num, which fails the test on
 * any report, while Call is used where the message or the kind of the result matters. Results are
 * compared exactly, so inexact expectations are written out as the arithmetic that should produce
 * them. The tolerance of the inverse functions is shared state: one test changes it and first
 * expects the default of 0.00001.
 */
#include <cmath>
#include <limits>

#include "tests/maths/math_test_support.h"

namespace math_numbers_test {

using math_test::MathBuiltins;
using math_test::SameReal;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;

// Arguments are plain doubles here, and the loops turn them into values through the fixture's R.
struct NumberCase {
    const char* name;
    std::vector<double> args;
    double expected;
};

TEST_F(MathBuiltins, RoundingAndArithmeticAtTheirEdges)
{
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. At 2^52 + 1 doubles are 1
    // apart, so adding 0.5 before a floor would already land on 2^52 + 2. 2^63 does not fit a
    // signed 64-bit integer, so it has to come back unchanged by another path. The fraction of an
    // infinity is 0, although subtracting infinities would give NaN. lerp runs on past its ends: 0
    // + (10 - 0) * 1.5 = 15.
    const NumberCase cases[] = {
        {"round", {0.5}, 0.0},
        {"round", {1.5}, 2.0},
        {"round", {2.5}, 2.0},
        {"round", {3.5}, 4.0},
        {"round", {-2.5}, -2.0},
        {"round", {4503599627370497.0}, 4503599627370497.0},  // 2^52 + 1, already whole
        {"round", {-9223372036854775808.0}, -9223372036854775808.0},
        {"round", {9223372036854775808.0}, 9223372036854775808.0},  // already whole
        {"round", {1e300}, 1e300},
        {"round", {kInf}, kInf},
        {"round", {-kInf}, -kInf},
        {"round", {kNaN}, kNaN},
        {"floor", {-0.5}, -1.0},
        {"ceil", {-0.5}, 0.0},
        {"frac", {-1.25}, -0.25},
        {"frac", {kInf}, 0.0},
        {"frac", {-kInf}, 0.0},
        {"frac", {kNaN}, kNaN},
        {"sign", {kNaN}, -1.0},
        {"sign", {-0.0}, 0.0},
        {"sign", {-1e-300}, -1.0},
        {"sign", {kInf}, 1.0},
        {"abs", {-kInf}, kInf},
        {"sqr", {-3.0}, 9.0},
        {"sqrt", {kInf}, kInf},
        {"exp", {-kInf}, 0.0},
        {"power", {2.0, -1.0}, 0.5},
        {"power", {-8.0, 1.0 / 3.0}, kNaN},
        {"power", {0.0, 0.0}, 1.0},
        {"clamp", {5.0, 10.0, 1.0}, 1.0},  // a low bound above the high one gives the high one
        {"clamp", {kNaN, 0.0, 1.0}, kNaN},
        {"clamp", {-3.0, 0.0, 1.0}, 0.0},
        {"lerp", {0.0, 10.0, 1.5}, 15.0},
        {"lerp", {10.0, 0.0, -1.0}, 20.0},
        {"ln", {0.0}, -kInf},
        {"ln", {-1.0}, kNaN},
        {"log10", {1000.0}, 3.0},
        {"log2", {8.0}, std::log(8.0) / std::log(2.0)},
        {"logn", {2.0, 1024.0}, std::log(1024.0) / std::log(2.0)},  // the base comes first
        {"logn", {10.0, 0.0}, -kInf},
    };
    for (const NumberCase& c : cases) {
        std::vector<RValue> args;
        for (const double a : c.args) args.push_back(R(a));
        const double actual = Num(c.name, args);
        EXPECT_TRUE(SameReal(actual, c.expected)) << c.name << "(" << c.args[0] << ") gave " << actual;
    }
    // Rounding goes through an integer, so no negative zero comes out of it.
    EXPECT_FALSE(std::signbit(Num("round", {R(-0.5)})));
    EXPECT_FALSE(std::signbit(Num("round", {R(-0.0)})));
    // A square root keeps the sign of zero, unlike rounding. SameReal would accept either zero, so
    // the sign bit is read directly.
    EXPECT_TRUE(std::signbit(Num("sqrt", {R(-0.0)})));
}

TEST_F(MathBuiltins, TrigonometryInRadiansAndDegrees)
{
    // Expected degrees are multiplied by pi first and then divided by 180, as the other order can
    // differ in the last bit. For arccos, 1.000001 is past the domain by 0.000001, less than the
    // default tolerance of 0.00001, so it counts as 1 and gives 0. The single-precision 0.1f is
    // not the double 0.1, and the arcsin row would notice the difference.
    const NumberCase cases[] = {
        {"sin", {kPi / 2}, 1.0},
        {"tan", {0.0}, 0.0},
        {"arctan2", {1.0, 0.0}, kPi / 2},  // y first
        {"arctan2", {0.0, -1.0}, kPi},
        {"dsin", {90.0}, std::sin((90.0 * kPi) / 180.0)},
        {"dcos", {180.0}, -1.0},
        {"dtan", {45.0}, std::tan((45.0 * kPi) / 180.0)},
        {"darctan", {1.0}, (std::atan(1.0) * 180.0) / kPi},
        {"darctan2", {-1.0, 0.0}, -90.0},
        {"darccos", {-1.0}, 180.0},
        {"darcsin", {0.5}, (std::asin(0.5) * 180.0) / kPi},
        {"degtorad", {180.0}, kPi},
        {"radtodeg", {kPi}, 180.0},
        {"arccos", {1.000001}, 0.0},  // within the tolerance: clamped
        {"arccos", {-1.000001}, kPi},
        {"arcsin", {0.1}, std::asin(static_cast<double>(0.1f))},  // read in single precision
        {"sin", {kInf}, kNaN},
    };
    for (const NumberCase& c : cases) {
        std::vector<RValue> args;
        for (const double a : c.args) args.push_back(R(a));
        const double actual = Num(c.name, args);
        EXPECT_TRUE(SameReal(actual, c.expected)) << c.name << "(" << c.args[0] << ") gave " << actual;
    }
}

TEST_F(MathBuiltins, ReportsNameTheBuiltIn)
{
    // 1.001 is past the domain by 0.001, a hundred times the default tolerance, so arccos reports
    // it where 1.000001 was clamped. sqrt has no such margin: even -1e-300 is refused. The degree
    // versions report under the names arccos and arcsin. The ending in brackets differs between
    // built-ins, and irandom has none, so the texts are matched whole.
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"sqrt", {R(kNaN)}, "Cannot apply sqrt to NaN"},
        {"sqrt", {R(-1e-300)}, "Cannot apply sqrt to negative number."},
        {"arccos", {R(1.001)}, "Error in function arccos()."},
        {"arccos", {R(kNaN)}, "Error in function arccos()."},
        {"darccos", {R(-1.001)}, "Error in function arccos()."},
        {"arcsin", {R(2.0)}, "Error in function arcsin()."},
        {"darcsin", {R(-kInf)}, "Error in function arcsin()."},
        {"abs", {Kind(VALUE_UNDEFINED)}, "abs argument 1 incorrect type (undefined) expecting a Number (OVGR)"},
        {"clamp", {R(1), R(2), S("x")}, "clamp argument 3 incorrect type (string) expecting a Number (OVGR)"},
        {"point_distance",
         {R(0), R(0), Kind(VALUE_UNDEFINED), R(0)},
         "point_distance argument 3 incorrect type (undefined) expecting a Number (OVGF)"},
        {"arcsin", {Kind(VALUE_UNDEFINED)}, "arcsin argument 1 incorrect type (undefined) expecting a Number (OVGF)"},
        {"chr", {S("a")}, "chr argument 1 incorrect type (string) expecting a Number (OVGI32)"},
        {"irandom", {Kind(VALUE_UNDEFINED)}, "irandom argument 1 incorrect type (undefined) expecting a Number"},
        {"random_set_seed",
         {Kind(VALUE_UNDEFINED)},
         "random_set_seed argument 1 incorrect type (undefined) expecting a Number (OVGU32)"},
        {"ord", {Kind(VALUE_VEC3)}, "ord argument 1 incorrect type (vec3) expecting a String (OVGS)"},
        {"max",
         {R(1), R(2), Kind(VALUE_UNDEFINED)},
         "max argument 3 incorrect type (undefined) expecting a Number (OVGR)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.name, c.args).error, c.message) << c.name;
}

TEST_F(MathBuiltins, WhereAReportReturnsTheBuiltInCompletes)
{
    // Inside this scope a report returns to the built-in although the fixture has errors set to
    // throw. What is checked is the result left behind by the code after the report.
    ErrorSuppressScope suppressed;
    EXPECT_EQ(Num("abs", {Kind(VALUE_UNDEFINED)}), 0.0);  // a wrong kind reads as 0
    EXPECT_EQ(Num("arccos", {R(2.0)}), 0.0);
    EXPECT_EQ(Num("darccos", {R(2.0)}), 0.0);
    // These two end without a number, so the caller reads undefined, which is also what Call puts
    // in the result beforehand. arccos above gives 0 instead.
    EXPECT_EQ(Call("sqrt", {R(-4.0)}).ResultKind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("arcsin", {R(2.0)}).ResultKind(), VALUE_UNDEFINED);
    // Shows that reports were in fact raised and held back.
    EXPECT_TRUE(suppressed.Failed());
}

TEST_F(MathBuiltins, ToleranceWidensTheInverseFunctionsAndIsSetWithinRange)
{
    EXPECT_EQ(Num("math_get_epsilon", {}), 0.00001);

    // Zero is accepted but stored as 1e-11, the smallest tolerance. 1.000001 is then out of range
    // by far more than that, so the same arccos call that was clamped under the default now
    // reports.
    EXPECT_EQ(Call("math_set_epsilon", {R(0.0)}).ResultKind(), VALUE_UNDEFINED);
    EXPECT_EQ(Num("math_get_epsilon", {}), 1e-11);
    EXPECT_EQ(Call("arccos", {R(1.000001)}).error, "Error in function arccos().");

    // Values of 1 or more, negative values and NaN leave the setting alone, so the 1e-11 from
    // before must still be there.
    for (const double ignored : {2.0, 1.0, -1.0, kNaN}) {
        Call("math_set_epsilon", {R(ignored)});
        EXPECT_EQ(Num("math_get_epsilon", {}), 1e-11) << ignored;
    }
    Call("math_set_epsilon", {R(0.01)});
    EXPECT_EQ(g_MathEpsilon, 0.01);
    // -1.005 is past the domain by 0.005, within the new 0.01, so it is taken as -1 and gives -90
    // degrees.
    EXPECT_EQ(Num("darcsin", {R(-1.005)}), -90.0);
}

}  // namespace math_numbers_test
