// The equality and ordering operators: all six forms over kind pairs, the
// current epsilon, which forms report, and the forms with constants.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

#include "runner/core/value/value_compare_ops.h"
#include "tests/core/value/operator_test_support.h"

namespace value_compare_ops_test {

using namespace operator_test;

// Compares pairs of values with all six operators at once and matches the answers against a few
// fixed patterns, so an operator that disagrees with its siblings shows up. Further tests change
// the global epsilon between comparisons, run mismatched operands through ErrorOf to see which
// forms raise an error, and check the variants that compare with a constant.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// The six answers in the order == != < <= > >=, as a string of 0s and 1s.
std::string Answers(const RValue* a, const RValue* b)
{
    std::string s;
    // A braced list is evaluated left to right, so the digits keep the order the patterns below
    // depend on.
    for (bool answer : {RValue_Equals(a, b), RValue_NotEquals(a, b), RValue_Less(a, b), RValue_LessOrEqual(a, b),
                        RValue_Greater(a, b), RValue_GreaterOrEqual(a, b)})
        s += answer ? '1' : '0';
    return s;
}

constexpr const char* kEqual = "100101";
constexpr const char* kBefore = "011100";
constexpr const char* kAfter = "010011";
// Only != holds; even <= and >= are false.
constexpr const char* kIncomparable = "010000";

TEST(ValueCompareOps, SixFormsAcrossKinds)
{
    // 2147483647 against -1 would come out as less if the operands were subtracted in 32 bits,
    // since the difference wraps. 16777217 is 2^24 + 1, which rounds to 16777216 in single
    // precision, and the two are expected to be equal. NaN answers as greater, even against
    // itself.
    struct Case {
        V a;
        V b;
        const char* answers;
    } cases[] = {
        {Real(0.1 + 0.2), Real(0.3), kEqual},
        {Real(1), Real(1.00002), kBefore},
        {Real(2), Real(1), kAfter},
        {Real(kInf), Real(kInf), kEqual},
        {Real(kNaN), Real(kNaN), kAfter},
        {Real(kNaN), Real(1), kAfter},
        {Int32(2147483647), Int32(-1), kAfter},
        {Int32(-5), Int32(-5), kEqual},
        {Int32(16777217), Real(16777216), kEqual},
        {Int64(2), Int32(3), kBefore},
        {Int64(INT64_MAX), Real(1), kAfter},
        {Bool(true), Real(1), kEqual},
        {Bool(true), Int32(0), kAfter},
        {Str("10"), Real(10), kEqual},
        {Str("abc"), Str("abd"), kBefore},
        {Str(""), Str(""), kEqual},
        {Undefined(), Real(0), kIncomparable},
        {Real(0), Undefined(), kIncomparable},
        {Undefined(), Int32(0), kIncomparable},
        {Undefined(), Undefined(), kEqual},
        {Str("a"), Undefined(), kAfter},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Answers(c.a.get(), c.b.get()), c.answers) << Describe(c.a.value) << " vs " << Describe(c.b.value);
}

TEST(ValueCompareOps, ToleranceIsReadAtEveryComparison)
{
    const double saved = g_MathEpsilon;
    // The epsilon is global, so it is put back at the end. At 0.5 the gap of 0.4 counts as equal;
    // at 1e-11 a gap of 0.000001 already orders the values.
    g_MathEpsilon = 0.5;
    EXPECT_TRUE(RValue_Equals(Real(1).get(), Real(1.4).get()));
    EXPECT_FALSE(RValue_Less(Real(1).get(), Real(1.4).get()));
    EXPECT_TRUE(RValue_Equals(Bool(true).get(), Real(1.4).get()));
    g_MathEpsilon = 1e-11;
    EXPECT_TRUE(RValue_Less(Real(1).get(), Real(1.000001).get()));
    EXPECT_FALSE(RValue_Equals(Bool(true).get(), Real(1.000001).get()));
    g_MathEpsilon = saved;
}

TEST(ValueCompareOps, OnlyOrderingReports)
{
    const V text = Str("abc");
    const V number = Real(10);
    // Starts as true so that the later false proves the comparison returned an answer.
    bool equal = true;
    EXPECT_EQ(ErrorOf([&] { equal = RValue_Equals(text.get(), number.get()); }), "");
    EXPECT_FALSE(equal);
    EXPECT_EQ(ErrorOf([&] { RValue_Less(text.get(), number.get()); }), "unable to convert string \"abc\" to float");
    EXPECT_EQ(ErrorOf([&] { RValue_GreaterOrEqual(text.get(), number.get()); }),
              "unable to convert string \"abc\" to float");

    // Unset values are reported whatever the form.
    const V unset = Raw(VALUE_UNSET);
    EXPECT_EQ(ErrorOf([&] { RValue_Equals(unset.get(), number.get()); }), "Cannot compare unset variables");
}

TEST(ValueCompareOps, ConstantForms)
{
    EXPECT_TRUE(RValue_EqualsInt(Real(3).get(), 3));
    EXPECT_TRUE(RValue_EqualsInt(Int32(16777217).get(), 16777216));
    EXPECT_TRUE(RValue_NotEqualsInt(Str("4").get(), 3));
    EXPECT_TRUE(RValue_LessInt(Int64(-1).get(), 0));
    EXPECT_TRUE(RValue_LessOrEqualInt(Real(0).get(), 0));
    EXPECT_TRUE(RValue_GreaterInt(Bool(true).get(), 0));
    EXPECT_TRUE(RValue_GreaterOrEqualInt(Int32(0).get(), 0));
    // Undefined is neither below 0 nor at least 0, so one ordering form cannot be replaced by
    // negating another.
    EXPECT_FALSE(RValue_LessInt(Undefined().get(), 0));
    EXPECT_FALSE(RValue_GreaterOrEqualInt(Undefined().get(), 0));
    EXPECT_TRUE(RValue_NotEqualsInt(Undefined().get(), 0));

    EXPECT_TRUE(RValue_EqualsInt64Const(Int64(2).get()));
    EXPECT_TRUE(RValue_EqualsInt64Const(Real(2).get()));
    EXPECT_FALSE(RValue_EqualsInt64Const(Int32(3).get()));
    // The bound is part of the function, as is the value in the calls above: 0.2 exceeds it and
    // 0.1 does not.
    EXPECT_TRUE(RValue_GreaterConst(Real(0.2).get()));
    EXPECT_FALSE(RValue_GreaterConst(Real(0.1).get()));
}

}  // namespace value_compare_ops_test
