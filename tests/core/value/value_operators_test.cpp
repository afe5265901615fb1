// The arithmetic operators of compiled code: result kinds across kind pairs,
// wrapping, string joining and repetition, and what each misuse reports and
// leaves behind.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

#include "runner/core/value/value_operators.h"
#include "tests/core/value/operator_test_support.h"

namespace value_operators_test {

using namespace operator_test;

// Runs tables of operand pairs through the arithmetic operators and compares both the kind and the
// content of each result. An operator is described by its in-place and its fresh-result function,
// so one table row exercises both. Misuse is run twice, once with errors thrown and once with them
// suppressed, and reference counts show whether a failed operation kept a string. Constant
// operands and the increment and decrement forms have tables of their own.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// The compound form changes its first argument and returns it; the fresh form writes to its first
// argument and takes both operands as const. The text serves failure labels only.
struct Operator {
    const char* text;
    RValue* (*compound)(RValue*, const RValue*);
    RValue* (*fresh)(RValue*, const RValue*, const RValue*);
};
const Operator Add{"+", RValue_AddAssign, RValue_Add};
const Operator Sub{"-", RValue_SubAssign, RValue_Sub};
const Operator Mul{"*", RValue_MulAssign, RValue_Mul};
const Operator Div{"/", RValue_DivAssign, RValue_Div};
const Operator Mod{"%", RValue_ModAssign, RValue_Mod};

std::string Label(const V& left, const Operator& op, const V& right)
{
    return Describe(left.value) + " " + op.text + " " + Describe(right.value);
}

struct Case {
    V left;
    // A reference, so the operator must outlive the table; the constants above have static
    // storage.
    const Operator& op;
    V right;
    V expected;
};

// Every case runs as the compound form on a copy of the left operand and as the
// fresh-result form; both must agree.
void RunCases(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        // The compound form overwrites its left operand, so it works on a copy and c.left stays
        // intact for the fresh form and the labels.
        V target(c.left);
        EXPECT_EQ(c.op.compound(target.get(), c.right.get()), target.get());
        EXPECT_TRUE(Same(target.value, c.expected.value)) << Label(c.left, c.op, c.right);

        // Passed on uninitialized: the fresh form has to treat it as raw storage and must not
        // release what it finds there.
        RValue fresh;
        c.op.fresh(&fresh, c.left.get(), c.right.get());
        EXPECT_TRUE(Same(fresh, c.expected.value)) << "fresh " << Label(c.left, c.op, c.right);
        // A bare RValue is not released by V's destructor, and a string result holds a record.
        RValue_Release(&fresh);
    }
}

TEST(ValueOperators, AddAndSubtractFollowTheLeftKind)
{
    // An int32 on the left stays int32 with an int32, bool or string (5 + "3" is 8), widens to
    // int64 with an int64 and turns real with a real. A bool keeps its kind but not its range:
    // true + 1 is a bool holding 2. A string on the left joins under +, yet is read as a number
    // under -, so "10" - 4 is real 6. Integer overflow wraps.
    RunCases({
        {Real(1.5), Add, Real(2.25), Real(3.75)},
        {Int32(5), Add, Int32(7), Int32(12)},
        {Int32(5), Add, Real(0.5), Real(5.5)},
        {Int32(5), Add, Int64(3), Int64(8)},
        {Int32(5), Add, Bool(true), Int32(6)},
        {Int32(5), Add, Str("3"), Int32(8)},
        {Int32(INT32_MAX), Add, Int32(1), Int32(INT32_MIN)},
        {Int32(-1), Add, Int64(INT64_MIN), Int64(INT64_MAX)},
        {Int64(INT64_MAX), Add, Int32(1), Int64(INT64_MIN)},
        {Int64(2), Add, Real(0.5), Real(2.5)},
        {Real(1.5), Add, Str("2"), Real(3.5)},
        {Real(1), Add, Int64(2), Real(3)},
        {Bool(true), Add, Real(1), BoolPayload(2)},
        {Str("ab"), Add, Str("cd"), Str("abcd")},
        {Str(""), Add, Str("cd"), Str("cd")},
        // Records without a text join as empty ones.
        {Str(nullptr), Add, Str(nullptr), Str("")},
        {Str(nullptr), Add, Str("cd"), Str("cd")},
        {Str("ab"), Add, Str(nullptr), Str("ab")},

        {Str("10"), Sub, Real(4), Real(6)},
        {Str("10"), Sub, Int32(4), Real(6)},
        {Int32(INT32_MIN), Sub, Int32(1), Int32(INT32_MAX)},
        {Int32(3), Sub, Int64(5), Int64(-2)},
        {Int64(1), Sub, Real(0.5), Real(0.5)},
        {Int64(INT64_MIN), Sub, Int32(1), Int64(INT64_MAX)},
        {Bool(false), Sub, Real(1), BoolPayload(-1)},
    });
}

TEST(ValueOperators, MultiplyWrapsAndRepeatsStrings)
{
    // The count stands on the left and is truncated, so 2.9 repeats twice, while zero and negative
    // counts give an empty string. Integer products wrap: 65536 * 65536 is 2^32, whose low 32 bits
    // are 0. Int32 times bool is real, although int32 plus bool stays int32.
    RunCases({
        {Real(2), Mul, Str("ab"), Str("abab")},
        {Real(2.9), Mul, Str("ab"), Str("abab")},
        {Int32(3), Mul, Str("ab"), Str("ababab")},
        {Int64(2), Mul, Str("xyz"), Str("xyzxyz")},
        {Bool(true), Mul, Str("ab"), Str("ab")},
        {Real(0), Mul, Str("ab"), Str("")},
        {Real(-3), Mul, Str("ab"), Str("")},
        {Real(1000), Mul, Str(""), Str("")},
        {Real(3), Mul, Str(nullptr), Str("")},  // a record without a text repeats as an empty one
        {Int32(-1), Mul, Int64(1), Int64(-1)},
        {Int32(65536), Mul, Int32(65536), Int32(0)},
        {Int32(INT32_MIN), Mul, Int32(-1), Int32(INT32_MIN)},
        {Int64(INT64_MIN), Mul, Int32(-1), Int64(INT64_MIN)},
        {Int64(1LL << 32), Mul, Int64(1LL << 32), Int64(0)},
        {Int32(3), Mul, Real(0.5), Real(1.5)},
        {Int64(3), Mul, Real(0.5), Real(1.5)},
        {Int32(3), Mul, Bool(true), Real(3)},
        {Bool(true), Mul, Real(3), BoolPayload(3)},
    });
    // Long repetitions come out whole.
    V target = Int32(1000);
    RValue_MulAssign(target.get(), Str("abc").get());
    const std::string text = RValue_GetStringOrEmpty(target.get());
    // Has to stop the test on a mismatch, because substr(2997) throws when the text is shorter
    // than that.
    ASSERT_EQ(text.size(), 3000u);
    EXPECT_EQ(text.find_first_not_of("abc"), std::string::npos);
    // With the length and the character set checked, this shows that the last repetition is
    // complete and in order.
    EXPECT_EQ(text.substr(2997), "abc");
}

TEST(ValueOperators, DivideAndRemainderTruncateTowardZero)
{
    // Two integers give an integer, so -7 / 2 is -3, and a real on either side gives a real. The
    // lowest integer divided by -1 does not fit its type, which plain C++ leaves undefined; here
    // it wraps to itself, while an int64 divisor widens INT32_MIN first and yields 2147483648. A
    // remainder takes the sign of the left operand: -7 % 3 is -1 and 7 % -3 is 1. Real 7 / 0 is
    // infinity, not an error.
    RunCases({
        {Int32(7), Div, Int32(2), Int32(3)},
        {Int32(-7), Div, Int32(2), Int32(-3)},
        {Int32(7), Div, Int64(2), Int64(3)},
        {Int64(7), Div, Int32(-2), Int64(-3)},
        {Int32(7), Div, Real(2), Real(3.5)},
        {Int64(7), Div, Real(2), Real(3.5)},
        {Real(7), Div, Real(0), Real(kInf)},
        {Real(7), Div, Int32(2), Real(3.5)},
        {Str("9"), Div, Int32(2), Real(4.5)},
        {Int32(INT32_MIN), Div, Int32(-1), Int32(INT32_MIN)},
        {Int32(INT32_MIN), Div, Int64(-1), Int64(2147483648LL)},
        {Int64(INT64_MIN), Div, Int64(-1), Int64(INT64_MIN)},
        {Int64(INT64_MIN), Div, Int32(-1), Int64(INT64_MIN)},

        {Int32(-7), Mod, Int32(3), Int32(-1)},
        {Int32(7), Mod, Int32(-3), Int32(1)},
        {Real(-7), Mod, Real(3), Real(-1)},
        {Real(7.5), Mod, Int32(2), Real(1.5)},
        {Int32(7), Mod, Int64(-4), Int64(3)},
        {Int64(-7), Mod, Int32(3), Int64(-1)},
        {Int32(7), Mod, Real(2.5), Real(2)},
        {Str("7"), Mod, Real(4), Real(3)},
        {Bool(true), Mod, Real(2), BoolPayload(1)},
        {Int32(INT32_MIN), Mod, Int32(-1), Int32(0)},
        {Int64(INT64_MIN), Mod, Int64(-1), Int64(0)},
        {Int64(INT64_MIN), Mod, Int32(-1), Int64(0)},
    });
}

// Each misuse: the message the loaded game sees (the target untouched), and
// what the operator leaves when errors are suppressed.
TEST(ValueOperators, MisuseReportsAndLeavesANeutralResult)
{
    struct ErrorCase {
        V left;
        const Operator& op;
        V right;
        // The type numbers are value kinds; the rows show 0 for real, 1 for string, 3 for pointer,
        // 5 for undefined, 7 for int32 and 10 for int64.
        const char* message;
        // Integer division or remainder by zero leaves a zero of the result's kind, so int32 7 /
        // int64 0 becomes int64 0. A remainder computed in reals leaves NaN, which Same accepts as
        // equal to NaN. In the other rows the left operand stays as it was.
        V suppressed;
    } cases[] = {
        {Str("10"), Add, Real(4), "unable to add a number to string", Str("10")},
        {Str("ab"), Mul, Real(2), "invalid type for *= lhs=ab (type=1), rhs=2 (type=0)", Str("ab")},
        {Str("ab"), Mul, Str("cd"), "invalid type for *= lhs=ab (type=1), rhs=cd (type=1)", Str("ab")},
        {Undefined(), Add, Real(1), "invalid type for += lhs=undefined (type=5), rhs=1 (type=0)", Undefined()},
        {Undefined(), Sub, Int32(1), "invalid type for -= lhs=undefined (type=5), rhs=1 (type=7)", Undefined()},
        {Raw(VALUE_PTR), Div, Real(1), "invalid type for /= lhs=null (type=3), rhs=1 (type=0)", Raw(VALUE_PTR)},
        {Real(1), Div, Raw(VALUE_PTR), "invalid type for /= lhs=1 (type=0), rhs=null (type=3)", Real(1)},
        {Int64(8), Mod, Raw(VALUE_PTR), "invalid type for %= lhs=8 (type=10), rhs=null (type=3)", Int64(8)},
        {Int32(7), Div, Int32(0), "divide by zero", Int32(0)},
        {Int32(7), Div, Int64(0), "divide by zero", Int64(0)},
        {Int64(7), Div, Int32(0), "divide by zero", Int64(0)},
        {Int64(INT64_MIN), Div, Int64(0), "divide by zero", Int64(0)},
        {Int32(7), Mod, Int32(0), "unable to mod by 0", Int32(0)},
        {Int32(7), Mod, Int64(0), "unable to mod by 0", Int64(0)},
        {Int64(7), Mod, Int32(0), "unable to mod by 0", Int64(0)},
        {Int32(7), Mod, Real(0), "unable to mod by 0", Real(kNaN)},
        {Real(7), Mod, Real(0), "unable to mod by 0", Real(kNaN)},
        {Str("7"), Mod, Int32(0), "unable to mod by 0", Real(kNaN)},
        {Int32(1), Add, Undefined(), "I32 argument is undefined", Int32(1)},
        {Real(1), Add, Undefined(), "REAL argument incorrect type undefined", Real(1)},
    };
    for (const ErrorCase& c : cases) {
        const std::string label = Label(c.left, c.op, c.right);
        V target(c.left);
        EXPECT_EQ(ErrorOf([&] { c.op.compound(target.get(), c.right.get()); }), c.message) << label;
        // The error must come before any write to the target, so a script that catches it still
        // finds the old value.
        EXPECT_TRUE(Same(target.value, c.left.value)) << "thrown " << label;

        V quiet(c.left);
        // Opened after the throwing run, which needs errors to be thrown, and closed at the end of
        // the iteration, so every case starts with a new failure state.
        ErrorSuppressScope scope;
        c.op.compound(quiet.get(), c.right.get());
        EXPECT_TRUE(scope.Failed()) << label;
        EXPECT_TRUE(Same(quiet.value, c.suppressed.value)) << "suppressed " << label;
    }
}

TEST(ValueOperators, FreshResultIsReleasedWhenTheOperationThrows)
{
    const V text = Str("abc");
    RValue result;
    // Gives the result a defined kind before the call, so it can be examined after the throw.
    RValue_InitUndefined(&result);
    EXPECT_EQ(ErrorOf([&] { RValue_Add(&result, text.get(), Real(1).get()); }), "unable to add a number to string");
    EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED);
    // A copy of the text forgotten in the result would hold a second reference and show as 2.
    EXPECT_EQ(text.value.str->m_refCount, 1);

    V counter = Str("abc");
    // The post form hands out the old value as well as stepping the counter. When "abc" turns out
    // not to be a number, the result must end up undefined and the counter must keep its single
    // reference.
    EXPECT_EQ(ErrorOf([&] { RValue_PostDecrement(counter.get(), &result); }),
              "unable to convert string \"abc\" to number");
    EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED);
    EXPECT_EQ(counter.value.str->m_refCount, 1);
}

TEST(ValueOperators, ConstantOperands)
{
    struct ConstantCase {
        const char* form;
        V got;
        V expected;
    };
    // Lets each form fill raw storage, then hands the value to a V, which takes over the reference
    // without adding one; releasing result here as well would drop it twice.
    auto run = [](auto form) {
        RValue result;
        form(&result);
        return V(result);
    };
    // The constant forms do not all follow the kinds of the plain operators: AddInt keeps int32
    // and int64 and wraps, but SubInt and MulInt turn int32 5 into real -2 and real 10. The name
    // gives the operand order, so SubReal takes the constant away from the value, while RealSub
    // computes 0.5 - 2 = -1.5.
    const ConstantCase cases[] = {
        {"AddInt int32", run([](RValue* r) { RValue_AddInt(r, Int32(5).get(), 7); }), Int32(12)},
        {"AddInt wraps", run([](RValue* r) { RValue_AddInt(r, Int32(INT32_MAX).get(), 1); }), Int32(INT32_MIN)},
        {"AddInt int64", run([](RValue* r) { RValue_AddInt(r, Int64(5).get(), -7); }), Int64(-2)},
        {"AddInt real", run([](RValue* r) { RValue_AddInt(r, Real(0.5).get(), 2); }), Real(2.5)},
        {"SubInt int32", run([](RValue* r) { RValue_SubInt(r, Int32(5).get(), 7); }), Real(-2)},
        {"MulInt int32", run([](RValue* r) { RValue_MulInt(r, Int32(5).get(), 2); }), Real(10)},
        {"AddReal int32", run([](RValue* r) { RValue_AddReal(r, Int32(5).get(), 0.5); }), Real(5.5)},
        {"SubReal string", run([](RValue* r) { RValue_SubReal(r, Str("3").get(), 0.5); }), Real(2.5)},
        {"MulReal real", run([](RValue* r) { RValue_MulReal(r, Real(3).get(), 0.5); }), Real(1.5)},
        {"DivReal int64", run([](RValue* r) { RValue_DivReal(r, Int64(3).get(), 2); }), Real(1.5)},
        {"IntAdd string", run([](RValue* r) { RValue_IntAdd(r, 1, Str("5").get()); }), Real(6)},
        {"IntSub int32", run([](RValue* r) { RValue_IntSub(r, 10, Int32(4).get()); }), Real(6)},
        {"IntMul string", run([](RValue* r) { RValue_IntMul(r, 2, Str("ab").get()); }), Str("abab")},
        {"RealSub int64", run([](RValue* r) { RValue_RealSub(r, 0.5, Int64(2).get()); }), Real(-1.5)},
        {"RealMul string", run([](RValue* r) { RValue_RealMul(r, 3, Str("x").get()); }), Str("xxx")},
        {"RealDiv int32", run([](RValue* r) { RValue_RealDiv(r, 1, Int32(4).get()); }), Real(0.25)},
    };
    for (const ConstantCase& c : cases) EXPECT_TRUE(Same(c.got.value, c.expected.value)) << c.form;

    V integer = Int32(1);
    RValue_AddAssignReal(integer.get(), 0.5);
    EXPECT_TRUE(Same(integer.value, Real(1.5).value));
    V flag = Bool(true);
    RValue_AddAssignInt(flag.get(), 2);
    EXPECT_TRUE(Same(flag.value, BoolPayload(3).value));

    V text = Str("a");
    EXPECT_EQ(ErrorOf([&] { RValue_AddAssignInt(text.get(), 1); }), "unable to add a number to string");
    // Works on the same text again, which the first failed call must have left a string.
    EXPECT_EQ(ErrorOf([&] { RValue_AddAssignReal(text.get(), 1); }), "unable to add a number to string");
    V undefined = Undefined();
    // The integer constant is reported as a real, type 0, not as an int32.
    EXPECT_EQ(ErrorOf([&] { RValue_AddAssignInt(undefined.get(), 3); }),
              "invalid type for += lhs=undefined (type=5), rhs=3 (type=0)");
}

TEST(ValueOperators, IncrementAndDecrement)
{
    // Stepping differs from adding 1: a string is converted, so "4" becomes real 5 where += would
    // report an error, and a bool becomes real instead of keeping its kind. Integers keep their
    // kind and wrap at both ends.
    struct StepCase {
        V value;
        RValue* (*step)(RValue*);
        V expected;
    } cases[] = {
        {Real(1.5), RValue_Increment, Real(2.5)},
        {Real(1.5), RValue_Decrement, Real(0.5)},
        {Str("4"), RValue_Increment, Real(5)},
        {Str("4"), RValue_Decrement, Real(3)},
        {Bool(true), RValue_Increment, Real(2)},
        {Bool(true), RValue_Decrement, Real(0)},
        {Int32(INT32_MAX), RValue_Increment, Int32(INT32_MIN)},
        {Int32(INT32_MIN), RValue_Decrement, Int32(INT32_MAX)},
        {Int64(INT64_MAX), RValue_Increment, Int64(INT64_MIN)},
        {Int64(INT64_MIN), RValue_Decrement, Int64(INT64_MAX)},
    };
    for (StepCase& c : cases) {
        // Taken before the step, which overwrites the value in place.
        const std::string before = Describe(c.value.value);
        c.step(c.value.get());
        EXPECT_TRUE(Same(c.value.value, c.expected.value)) << before;
    }

    V undefined = Undefined();
    // With a single operand, the message shows it on both sides.
    EXPECT_EQ(ErrorOf([&] { RValue_Increment(undefined.get()); }),
              "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)");
    EXPECT_EQ(ErrorOf([&] { RValue_Decrement(undefined.get()); }),
              "invalid type for -- lhs=undefined (type=5), rhs=undefined (type=5)");

    V counter = Int32(3);
    RValue before;
    RValue_PostDecrement(counter.get(), &before);
    EXPECT_TRUE(Same(before, Int32(3).value));
    EXPECT_TRUE(Same(counter.value, Int32(2).value));
    V text = Str("8");
    // Reuses before without a release, which is fine because it holds an int32 and no string
    // record. Afterwards it holds the string "8", while text itself has become real 9.
    RValue_PostIncrement(text.get(), &before);
    EXPECT_TRUE(Same(before, Str("8").value));
    EXPECT_TRUE(Same(text.value, Real(9).value));
    // Drops the reference to the old string that the post-increment handed out.
    RValue_Release(&before);
}

}  // namespace value_operators_test
