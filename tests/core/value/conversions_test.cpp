/*
 * Pins down how runner values convert to numbers, booleans, pointers and hash keys, how two values
 * compare, and how text is parsed. The builders wrap raw values in V, which releases them, and
 * most tests walk a table of such values. Failures are seen in two ways: ErrorOf lets the error
 * throw and returns its text, while Suppressed holds errors back and returns the fallback result.
 * Both restore the shared error state they touch, so one check does not leak into the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/value/conversions.h"

namespace conversions_test {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// Values built by name for the tables; strings own their text.
struct V {
    RValue value;
    // Tables copy their entries, and each copy is released by its own destructor, so a copy must
    // be made through the runner and not bit by bit.
    V(const V& other) { RValue_CopyConstruct(&value, &other.value); }
    // Takes over what raw holds: the builders do not release their local value afterwards, because
    // the destructor of V does.
    explicit V(const RValue& raw) : value(raw) {}
    ~V() { RValue_Release(&value); }
    // Yields the inner value's address, which lets a test write &Real(1) on a temporary. The
    // pointer is good until the end of the full expression, so it must not be stored.
    const RValue* operator&() const { return &value; }
};

V Real(double d)
{
    RValue v{};
    RValue_InitReal(&v, d);
    return V(v);
}
V Bool(bool b)
{
    RValue v{};
    RValue_InitBool(&v, b);
    return V(v);
}
// Kind and payload are written directly, which is enough for a value that owns nothing.
V Int32(int32_t i)
{
    RValue v{};
    v.kind = VALUE_INT32;
    v.v32 = i;
    return V(v);
}
V Int64(int64_t i)
{
    RValue v{};
    v.kind = VALUE_INT64;
    v.v64 = i;
    return V(v);
}
V Ref(uint32_t type, int32_t index)
{
    RValue v{};
    RValue_InitRefTyped(&v, type, index);
    return V(v);
}
// A null text is allowed and gives the "missing text" rows of the comparison table.
V Str(const char* text)
{
    RValue v{};
    RValue_InitString(&v, text);
    return V(v);
}
// Builds a value of a kind without running its constructor. With the default payload of 0, a kind
// that holds a pointer holds a null one.
V Kind(uint32_t kind, int64_t payload = 0)
{
    RValue v{};
    v.kind = kind;
    v.v64 = payload;
    return V(v);
}
V Undefined() { return Kind(VALUE_UNDEFINED); }
V Unset() { return Kind(VALUE_UNSET); }

// Runs a conversion the way the loaded game does and returns the error text, or "".
template <typename F>
std::string ErrorOf(F&& conversion)
{
    // The flag is global, so it is put back after the call whether or not the conversion threw.
    const bool saved = g_ErrorsThrow;
    g_ErrorsThrow = true;
    std::string message;
    try {
        conversion();
    } catch (OVQWLException& exception) {
        message = OVQWLException_GetMessage(exception);
        // The exception carries a value that this handler has to release, after the message has
        // been copied out of it.
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = saved;
    return message;
}

// The conversion's fallback result, with errors suppressed.
template <typename F>
auto Suppressed(F&& conversion, bool* failed = nullptr)
{
    // Has to enclose the conversion and still be alive when Failed() is read.
    ErrorSuppressScope scope;
    auto result = conversion();
    if (failed != nullptr) *failed = scope.Failed();
    return result;
}

TEST(Conversions, ToInt32)
{
    // Out-of-range input depends on the source kind: the real 3e9 gives INT32_MIN, the text
    // "99999999999" stops at INT32_MAX, and the int64 0x100000005 keeps its low 32 bits, which are
    // 5. Fractions are cut towards zero, and text is read up to the first character that does not
    // fit.
    struct Case {
        V value;
        int32_t expected;
    } cases[] = {
        {Real(3.9), 3},
        {Real(-3.9), -3},
        {Real(kNaN), INT32_MIN},
        {Real(3e9), INT32_MIN},
        {Bool(true), 1},
        {Str("0x1F"), 31},
        {Str("0b101"), 5},
        {Str("12abc"), 12},
        {Str("  -42"), -42},
        {Str("99999999999"), INT32_MAX},
        {Int64(0x100000005LL), 5},
        {Ref(REFTYPE_SPRITE, 9), 9},
    };
    for (const Case& c : cases) EXPECT_EQ(RValue_ToInt32(&c.value), c.expected) << RValue_GetStringOrEmpty(&c.value);

    const V abc = Str("abc");
    EXPECT_EQ(ErrorOf([&] { RValue_ToInt32(&abc); }), "unable to convert string \"abc\" to integer");
    bool failed = false;
    // The fallback 0 is also a valid result, so a caller has to ask the scope whether the
    // conversion failed.
    EXPECT_EQ(Suppressed([&] { return RValue_ToInt32(&abc); }, &failed), 0);
    EXPECT_TRUE(failed);
}

TEST(Conversions, ToInt64AndToReal)
{
    // Infinities go to the limit of their sign, but a finite real that is too large, such as
    // 1e300, gives INT64_MIN although it is positive. NaN gives 0 here, unlike the INT32_MIN of
    // the 32-bit conversion.
    EXPECT_EQ(RValue_ToInt64(&Real(kInf)), INT64_MAX);
    EXPECT_EQ(RValue_ToInt64(&Real(-kInf)), INT64_MIN);
    EXPECT_EQ(RValue_ToInt64(&Real(kNaN)), 0);
    EXPECT_EQ(RValue_ToInt64(&Real(1e300)), INT64_MIN);
    EXPECT_EQ(RValue_ToInt64(&Real(-7.9)), -7);
    EXPECT_EQ(RValue_ToInt64(&Int32(-5)), -5);
    // Forty bits, so a parser that went through 32 bits would fail.
    EXPECT_EQ(RValue_ToInt64(&Str("0xFFFFFFFFFF")), 0xFFFFFFFFFFLL);

    EXPECT_EQ(RValue_ToReal(&Str("ref 12")), 12.0);
    EXPECT_EQ(RValue_ToReal(&Str("0b11")), 3.0);
    EXPECT_EQ(RValue_ToReal(&Str("0x10")), 16.0);
    // Reading stops at the "x": 2.5e3 is 2500 and the rest is dropped without an error.
    EXPECT_EQ(RValue_ToReal(&Str("2.5e3xyz")), 2500.0);
    EXPECT_TRUE(std::isinf(RValue_ToReal(&Str("-inf"))));
    // 2^53 is still exact as a double.
    EXPECT_EQ(RValue_ToReal(&Int64(1LL << 53)), 9007199254740992.0);
    EXPECT_EQ(RValue_ToReal(&Ref(REFTYPE_INSTANCE, 100001)), 100001.0);
}

TEST(Conversions, ToBoolAndToPtr)
{
    // A number is true above one half, not merely when it differs from zero: 0.5 is false and 0.51
    // is true. Numeric text follows the same threshold, and the words are matched without regard
    // to case.
    struct Case {
        V value;
        bool expected;
    } cases[] = {
        {Str("TRUE"), true},         {Str("false"), false},       {Str("0.6"), true}, {Str("0.5"), false},
        {Real(0.51), true},          {Int32(0), false},           {Int64(2), true},   {Undefined(), false},
        {Kind(VALUE_PTR, 0), false}, {Kind(VALUE_PTR, 64), true},
    };
    for (const Case& c : cases) EXPECT_EQ(RValue_ToBool(&c.value), c.expected) << RValue_GetStringOrEmpty(&c.value);

    // Text is read as hexadecimal even without a prefix, so "ff" is 15 * 16 + 15 = 255.
    EXPECT_EQ(RValue_ToPtr(&Str("ff")), 255);
    EXPECT_EQ(RValue_ToPtr(&Str("0x1000")), 0x1000);
    EXPECT_EQ(RValue_ToPtr(&Int32(-1)), -1);
    EXPECT_EQ(RValue_ToPtr(&Real(12.7)), 12);
}

TEST(Conversions, MessagesOfTheWrongKinds)
{
    // The texts are compared whole, so their uneven wording matters: the 64-bit conversion says
    // "INT64" for an array but "I64" for undefined and unset. Kinds without wording of their own
    // are reported by number, as vec3 is with 4.
    struct Case {
        std::function<void()> conversion;
        const char* message;
    };
    // These are named locals because the lambdas below capture them by reference and run later, in
    // the loop.
    const V undefinedValue = Undefined();
    const V unsetValue = Unset();
    const V array = Kind(VALUE_ARRAY);
    const V vec3 = Kind(VALUE_VEC3);
    const V maybe = Str("maybe");
    const Case cases[] = {
        {[&] { RValue_ToReal(&undefinedValue); }, "REAL argument incorrect type undefined"},
        {[&] { RValue_ToReal(&unsetValue); }, "REAL argument is unset"},
        {[&] { RValue_ToInt32(&array); }, "I32 argument is array"},
        {[&] { RValue_ToInt32(&undefinedValue); }, "I32 argument is undefined"},
        {[&] { RValue_ToInt32(&vec3); }, "I32 argument incorrect type 4"},
        {[&] { RValue_ToInt64(&array); }, "INT64 argument is array"},
        {[&] { RValue_ToInt64(&undefinedValue); }, "I64 argument is undefined"},
        {[&] { RValue_ToInt64(&unsetValue); }, "I64 argument is unset"},
        {[&] { RValue_ToBool(&array); }, "bool argument is array"},
        {[&] { RValue_ToBool(&maybe); }, "unable to convert string \"maybe\" to bool"},
        {[&] { RValue_ToBool(&vec3); }, "bool argument incorrect type 4"},
        {[&] { RValue_ToPtr(&undefinedValue); }, "PTR argument is undefined"},
        {[&] { RValue_ToHash(&unsetValue); }, "HASH argument is unset"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.conversion), c.message);
}

TEST(Conversions, HashKeys)
{
    EXPECT_EQ(RValue_ToHash(&Str("")), 0xFFFFFFFFu);
    EXPECT_EQ(RValue_ToHash(&Str("a")), 0x174841BCu);  // the complement of the usual CRC-32 of "a"
    EXPECT_EQ(RValue_ToHash(&Undefined()), 1u);
    // The sign is extended to 64 bits, so -2 becomes 0xFFFFFFFFFFFFFFFE.
    EXPECT_EQ(RValue_ToHash(&Int32(-2)), static_cast<uint64_t>(-2LL));
    const V real = Real(1.5);
    // The 64-bit key of a real is its bit pattern, read through the v64 member that shares its
    // storage.
    EXPECT_EQ(RValue_ToHash(&real), static_cast<uint64_t>(real.value.v64));
    // The 32-bit key goes by the number instead: -3.5 is cut to -3 and then wrapped. The two
    // hashes of one real are therefore unrelated.
    EXPECT_EQ(RValue_ToHash32(&Real(-3.5)), static_cast<uint32_t>(-3));
    EXPECT_EQ(RValue_ToHash32(&Str("a")), 0x174841BCu);
}

TEST(Conversions, ErrorsWhileSuppressedOnlyMarkPending)
{
    const V array = Kind(VALUE_ARRAY);
    // Starts from a known state, so that the check after the scope can tell whether the flag was
    // restored.
    g_ErrorPending = false;
    bool failed = false;
    EXPECT_EQ(Suppressed([&] { return RValue_ToReal(&array); }, &failed), 0.0);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(g_ErrorPending);  // the scope put the flag back
    // Preset to the wrong answer, so the test passes only if the helper writes false.
    failed = true;
    EXPECT_EQ(Suppressed([&] { return RValue_ToReal(&Real(4)); }, &failed), 4.0);
    EXPECT_FALSE(failed);
}

TEST(Compare, TableOfPairs)
{
    const double eps = 0.00001;
    int dummy = 0;
    int other = 0;
    // Which local lies lower in memory is not fixed, so the two are sorted here. The table expects
    // the lower address to compare as 1, the reverse of the order for numbers.
    const V lowPtr = Kind(VALUE_PTR, reinterpret_cast<intptr_t>(&dummy < &other ? &dummy : &other));
    const V highPtr = Kind(VALUE_PTR, reinterpret_cast<intptr_t>(&dummy < &other ? &other : &dummy));
    RefArray record{};
    RValue arrayRaw{};
    arrayRaw.kind = VALUE_ARRAY;
    arrayRaw.arr = &record;
    // A second empty record with equal contents: arrays compare by identity, so the two count as
    // different.
    RefArray otherRecord{};
    RValue otherArrayRaw = arrayRaw;
    otherArrayRaw.arr = &otherRecord;

    // Swapping the operands does not always flip the sign: int32 against a reference gives 1 both
    // ways, and so does a string against undefined. A result of -2 marks undefined against a
    // number. In the float row 16777217 is 2^24 + 1, which a float rounds to 2^24, so it equals
    // the int32.
    struct Case {
        const char* what;
        V a;
        V b;
        int32_t expected;
    } cases[] = {
        {"0.1+0.2 vs 0.3", Real(0.1 + 0.2), Real(0.3), 0},
        {"1 vs 2", Real(1), Real(2), -1},
        {"NaN vs NaN", Real(kNaN), Real(kNaN), 1},
        {"inf vs inf", Real(kInf), Real(kInf), 0},
        {"-inf vs inf", Real(-kInf), Real(kInf), -1},
        {"bool vs real", Bool(true), Real(1), 0},
        {"real vs int64", Real(10), Int64(10), 0},
        {"int64 vs real", Int64(3), Real(10), -1},
        {"real vs int32 in floats", Real(16777217.0), Int32(16777216), 0},
        {"bool vs int32", Bool(true), Int32(2), -1},
        {"int32 vs bool", Int32(1), Bool(true), 0},
        {"bool vs int64", Bool(false), Int64(-1), 1},
        {"int32 max vs -1", Int32(2147483647), Int32(-1), 1},
        {"int32 vs int64", Int32(-1), Int64(0), -1},
        {"int64 vs ref", Int64(5), Ref(REFTYPE_SPRITE, 5), 0},
        {"ref vs ref same index other type", Ref(REFTYPE_SPRITE, 5), Ref(REFTYPE_ROOM, 5), -1},
        {"int32 vs ref", Int32(5), Ref(REFTYPE_SPRITE, 5), 1},
        {"ref vs int32", Ref(REFTYPE_SPRITE, 5), Int32(5), 1},
        {"strings", Str("abc"), Str("abd"), -1},
        {"strings unsigned bytes", Str("\xc3\xa9"), Str("z"), 1},
        {"empty vs missing text", Str(""), Str(nullptr), 0},
        {"missing text vs non-empty", Str(nullptr), Str("a"), 1},
        {"non-empty vs missing text", Str("a"), Str(nullptr), 1},
        {"empty vs non-empty", Str(""), Str("a"), -1},
        {"string 10 vs real 10", Str("10"), Real(10), 0},
        {"real vs string", Real(2), Str("10"), -1},
        {"string vs int32", Str("0x10"), Int32(16), 0},
        {"int64 vs string", Int64(7), Str("8"), -1},
        {"string vs bool", Str("true"), Bool(true), 0},
        {"bool vs string", Bool(false), Str("true"), -1},
        {"same array", V(arrayRaw), V(arrayRaw), 0},
        {"different arrays", V(arrayRaw), V(otherArrayRaw), 1},
        {"array vs undefined", V(arrayRaw), Undefined(), 1},
        {"missing array vs undefined", Kind(VALUE_ARRAY), Undefined(), 0},
        {"undefined vs undefined", Undefined(), Undefined(), 0},
        {"undefined vs 0", Undefined(), Real(0), -2},
        {"int32 vs undefined", Int32(0), Undefined(), -2},
        {"string vs undefined", Str("x"), Undefined(), 1},
        {"undefined vs string", Undefined(), Str("x"), 1},
        {"low pointer vs high", lowPtr, highPtr, 1},
        {"high pointer vs low", highPtr, lowPtr, -1},
        {"real vs pointer", Real(1), lowPtr, -1},
        {"struct vs real", Kind(VALUE_OBJECT, 64), Real(1), 1},
        {"real vs struct", Real(1), Kind(VALUE_OBJECT, 64), -1},
        {"vec3 vs real", Kind(VALUE_VEC3), Real(1), 1},
        {"real vs null", Real(1), Kind(VALUE_NULL), -1},
        {"bool vs null", Bool(true), Kind(VALUE_NULL), 1},
        {"unset vs string", Unset(), Str("x"), 1},
    };
    // The difference between 0.1 + 0.2 and 0.3 is about 5.6e-17, far inside eps, hence the 0 in
    // the first row.
    for (const Case& c : cases) EXPECT_EQ(RValue_Compare(&c.a, &c.b, eps, false), c.expected) << c.what;
}

TEST(Compare, ReportsOnlyWhereTheRuleSays)
{
    const V abc = Str("abc");
    const V ten = Real(10);
    const V unsetValue = Unset();
    const V array = Kind(VALUE_ARRAY, 0);

    // The flag decides whether text that is no number raises an error. When the error is
    // suppressed, the comparison still answers 1.
    EXPECT_EQ(ErrorOf([&] { RValue_Compare(&abc, &ten, g_MathEpsilon, true); }),
              "unable to convert string \"abc\" to float");
    EXPECT_EQ(ErrorOf([&] { RValue_Compare(&abc, &ten, g_MathEpsilon, false); }), "");
    EXPECT_EQ(Suppressed([&] { return RValue_Compare(&abc, &ten, g_MathEpsilon, true); }), 1);

    // An array against a number is an error on request and otherwise compares as 1.
    EXPECT_EQ(ErrorOf([&] { RValue_Compare(&array, &ten, g_MathEpsilon, true); }), "Illegal array use");
    EXPECT_EQ(ErrorOf([&] { RValue_Compare(&ten, &array, g_MathEpsilon, false); }), "");
    EXPECT_EQ(RValue_Compare(&ten, &array, g_MathEpsilon, false), 1);

    // Unset values are reported whatever the report flag says.
    EXPECT_EQ(ErrorOf([&] { RValue_Compare(&unsetValue, &ten, g_MathEpsilon, false); }),
              "Cannot compare unset variables");
    // The suppressed result 0 looks the same as "equal", so it means nothing without checking the
    // scope.
    EXPECT_EQ(Suppressed([&] { return RValue_Compare(&ten, &unsetValue, g_MathEpsilon, false); }), 0);
}

TEST(TextParsers, SuccessAndResults)
{
    // The two parsers accept different text: "ref 3" and "nan" are numbers to the real parser but
    // not to the integer one. In "-0b11" the sign keeps the prefix from being recognised, so both
    // read -0 and stop at the "b".
    struct Case {
        const char* text;
        bool realOk;
        double real;
        bool intOk;
        int32_t integer;
    } cases[] = {
        {"42", true, 42, true, 42},    {"  7.5", true, 7.5, true, 7}, {"0b", false, 0, false, 0},
        {"0x", true, 0, false, 0},  // strtod reads the "0"; the integer parser wants digits after the prefix
        {"0x1g", true, 1, true, 1},    {"ref 3", true, 3, false, 0},  {"ref x", false, 0, false, 0},
        {"nan", true, kNaN, false, 0}, {"", false, 0, false, 0},      {"-0b11", true, 0, true, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that a successful result of 0 was really written.
        double real = -1;
        int32_t integer = -1;
        EXPECT_EQ(String_ToReal(c.text, &real), c.realOk) << c.text;
        // NaN equals nothing, itself included, so for "nan" just the success flag is checked.
        if (c.realOk && !std::isnan(c.real)) {
            EXPECT_EQ(real, c.real) << c.text;
        }
        EXPECT_EQ(String_ToInt32(c.text, &integer), c.intOk) << c.text;
        if (c.intOk) {
            EXPECT_EQ(integer, c.integer) << c.text;
        }
    }
}

}  // namespace conversions_test
