// The plain stack work the loop runs without its handlers: a constant with
// its operation, and a comparison with the branch after it, give what the
// handlers give, whichever instruction of such a run a branch lands on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runner/bytecode/vm_exec.h"
#include "runner/core/value/value.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/support/runner_fixture.h"

namespace vm_in_place_test {

using vm_test_support::Real;
using vm_test_support::TestUnit;

class InPlace : public test_support::RunnerTest {};

std::string Number(double d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

// The real a unit leaves (its last item a double, returned as a whole value).
double Result(const std::string& text)
{
    TestUnit unit(text + "conv.d.v\nret.v\n");
    RValue result = Real(-1);
    unit.Run(&result);
    EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << text;
    return result.real;
}

TEST_F(InPlace, ArithmeticKeepsTheOperandsOrderAndInt32sWrap)
{
    const struct {
        const char* code;
        double expected;
    } cases[] = {
        // A constant with its operation.
        {"push.d 7\npush.d 2\nadd.d.d\n", 9.0},
        {"push.d 7\npush.d 2\nsub.d.d\n", 5.0},
        {"push.d 7\npush.d 2\nmul.d.d\n", 14.0},
        {"push.d 7\npush.d 2\ndiv.d.d\n", 3.5},
        {"push.d 1.5\ndup.d\nmul.d.d\n", 2.25},
        {"push.i 7\npush.i 2\nsub.i.i\nconv.i.d\n", 5.0},
        // 32767 squared, doubled twice: past 2^31 the sum wraps.
        {"push.i 32767\ndup.i\nmul.i.i\ndup.i\nadd.i.i\ndup.i\nadd.i.i\nconv.i.d\n", -262140.0},
    };
    for (const auto& c : cases) EXPECT_EQ(Result(c.code), c.expected) << c.code;
}

TEST_F(InPlace, ComparisonsWithTheirBranchFollowTheEpsilonAndNaN)
{
    // Outcomes for modes 1-6 (lt le eq ne ge gt), as the set handler gives them.
    const double nan = __builtin_nan("");
    const double inf = __builtin_inf();
    const struct {
        double left;
        double right;
        const char* outcomes;
    } cases[] = {
        {0.1 + 0.2, 0.3, "011010"}, {1.0, 2.0, "110100"}, {2.0, 1.0, "000111"},
        {nan, nan, "000111"},       {nan, 5.0, "000000"}, {inf, inf, "011010"},
    };
    // The right operand pushed just before set (a constant comparison), or
    // made by an addition (set and the branch alone); bt or bf after it. Each
    // leaves 1 when the branch is taken, else 0.
    const char* shapes[] = {"", "push.d 0\nadd.d.d\n"};
    for (const auto& c : cases) {
        for (const char* shape : shapes) {
            for (const char* branch : {"bt", "bf"}) {
                std::string outcomes;
                for (int mode = 1; mode <= 6; ++mode) {
                    const std::string start =
                        "push.d " + Number(c.left) + "\npush.d " + Number(c.right) + "\n" + shape;
                    // start, set at s, the branch at s+4, push.d 0 at s+8, b at s+20, push.d 1 at s+24, end at s+36.
                    const int s = shape[0] == '\0' ? 24 : 40;
                    const std::string text = start + "set.d.d mode=" + std::to_string(mode) + "\n" + branch + " " +
                                             std::to_string(s + 24) + "\npush.d 0\nb " + std::to_string(s + 36) +
                                             "\npush.d 1\n";
                    outcomes += Result(text) == 1.0 ? '1' : '0';
                }
                std::string expected = c.outcomes;
                if (branch[1] == 'f')
                    for (char& outcome : expected) outcome = outcome == '1' ? '0' : '1';
                EXPECT_EQ(outcomes, expected)
                    << Number(c.left) << " against " << Number(c.right) << " " << branch << " shape " << shape;
            }
        }
    }
}

TEST_F(InPlace, ABranchIntoTheMiddleRunsFromThere)
{
    // The skipped push.d 100 would make 500 of a constant multiplication.
    EXPECT_EQ(Result("push.d 5\npush.d 2\nb 40\npush.d 100\nmul.d.d\n"), 10.0);
    // The skipped push.d 0 would make 2 > 0 of the constant comparison; 1 > 2 is false.
    EXPECT_EQ(Result("push.d 1\npush.d 2\nb 40\npush.d 0\nset.d.d mode=6\nbt 64\npush.d 0\nb 76\npush.d 1\n"), 0.0);
    // Into the branch after a comparison: the 4-byte outcome pushed before it decides.
    EXPECT_EQ(Result("push.i 1\nb 36\npush.d 1\npush.d 2\nset.d.d mode=6\nbt 56\npush.d 0\nb 68\npush.d 1\n"),
              1.0);
}

// The value adds give what the typed add gives: two texts joined, a real
// value with a double (the constant's push with it, or a double made by an
// addition), and every other pair as the typed add has it.
TEST_F(InPlace, ValueAddsGiveWhatTheTypedAddGives)
{
    const std::string text = "push.s \"ab\"\nconv.s.v\n";
    const std::string two = "push.d 2\nconv.d.v\n";
    const struct {
        std::string code;
        const char* expected;
    } cases[] = {
        {text + "push.s \"c\"\nconv.s.v\nadd.v.v\n", "text abc"},
        {text + "push.s \"\"\nconv.s.v\nadd.v.v\n", "text ab"},
        {text + two + "add.v.v\n", "error DoAdd :: Execution Error"},
        {two + text + "add.v.v\n", "error unable to convert string \"ab\" to float"},
        {two + "push.d 0.5\nadd.d.v\n", "real 2.5"},
        {two + "push.d 0.25\npush.d 0.25\nadd.d.d\nadd.d.v\n", "real 2.5"},
        {"push.i 2\nconv.i.v\npush.d 0.5\nadd.d.v\n", "real 2.5"},
        {text + "push.d 0.5\nadd.d.v\n", "error DoAdd :: Execution Error"},
    };
    for (const auto& c : cases) {
        TestUnit unit(c.code + "ret.v\n");
        RValue result = Real(-1);
        const std::string error = vm_test_support::ThrownMessage([&] { unit.Run(&result); });
        std::string shown = error.empty() ? "kind " + std::to_string(RValue_Kind(&result)) : "error " + error;
        if (error.empty() && RValue_Kind(&result) == VALUE_STRING)
            shown = std::string("text ") + RValue_GetStringOrEmpty(&result);
        if (error.empty() && RValue_Kind(&result) == VALUE_REAL) shown = "real " + Number(result.real);
        EXPECT_EQ(shown, c.expected) << c.code;
        RValue_Release(&result);
    }
}

}  // namespace vm_in_place_test
