// Number text: shortest round-trip digits, their layout, and integers in any radix.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "runner/core/value/number_text.h"

namespace number_text_test {

// Tests number formatting from given digits up to whole values. Two helpers format into local
// buffers and turn a null result into "(null)", so refusals are compared like texts. Tables fix
// the layout limits, buffer needs, integer radices and the NaN or infinity check, while a seeded
// random run holds the shortest text against a separate search through printf and strtod.
std::string Digits(const char* digits, int32_t point, bool negative, size_t size = 64)
{
    char buffer[64];
    const size_t length = std::strlen(digits);
    // Passes the caller's size, not sizeof buffer, so a test can claim less room than there is; it
    // must stay within 64.
    char* end = Number_FormatDigits(buffer, digits, digits + length, point, negative, size);
    if (end == nullptr) return "(null)";
    EXPECT_EQ(*end, '\0');
    EXPECT_EQ(static_cast<size_t>(end - buffer), std::strlen(buffer));
    return buffer;
}

std::string Shortest(double value)
{
    char buffer[kNumberTextBufferSize];
    return Number_FormatShortest(value, buffer, sizeof buffer) != nullptr ? buffer : "(null)";
}

TEST(NumberFormatDigits, LayoutAndExponentThresholds)
{
    // The point counts from the first digit: 123 with 2 is 12.3, with 5 it is padded to 12300.
    // Text stays positional down to -5 and up to 20 padding zeros, so 15 with 22 is written out,
    // while 1 with 22 would need 21 zeros and becomes 1e+21. The printed exponent is point - 1.
    const struct {
        const char* digits;
        int32_t point;
        bool negative;
        const char* text;
    } cases[] = {
        {"123", 25, false, "1.23e+24"}, {"1", -6, false, "1e-7"},
        {"1", -5, false, "0.000001"},  // last positional one below 1
        {"25", -5, false, "0.0000025"}, {"5", -2, false, "0.005"},
        {"5", 0, false, "0.5"},         {"15", 1, false, "1.5"},
        {"123", 2, false, "12.3"},      {"123", 3, false, "123"},
        {"123", 5, false, "12300"},     {"1", 21, false, "100000000000000000000"},  // k = n + 20: still positional
        {"1", 22, false, "1e+21"},      {"15", 22, false, "1500000000000000000000"},
        {"15", 23, false, "1.5e+22"},   {"17976931348623157", 309, false, "1.7976931348623157e+308"},
        {"5", -323, false, "5e-324"},   {"1", 1, false, "1"},
        {"15", 1, true, "-1.5"},        {"1", -6, true, "-1e-7"},
        {"1", 101, true, "-1e+100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Digits(c.digits, c.point, c.negative), c.text) << c.digits << " k=" << c.point;
}

TEST(NumberFormatDigits, FailsRatherThanOverrunTheBuffer)
{
    // Fewer than n + 6 bytes fails even when the text would fit.
    EXPECT_EQ(Digits("15", 1, false, 7), "(null)");
    EXPECT_EQ(Digits("15", 1, false, 8), "1.5");
    // 21 characters and the terminator.
    EXPECT_EQ(Digits("1", 21, false, 22), "100000000000000000000");
    EXPECT_EQ(Digits("1", 21, false, 21), "(null)");
    // The sign needs a byte of its own: 21 digits, the minus and the terminator make 23.
    EXPECT_EQ(Digits("1", 21, true, 22), "(null)");
    EXPECT_EQ(Digits("5", -4, false, 8), "0.00005");
    EXPECT_EQ(Digits("5", -4, false, 7), "(null)");
    EXPECT_EQ(Digits("", 1, false), "(null)");
}

TEST(NumberFormatShortest, KnownValues)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal is already ...992
    // before formatting. The longest text is a minus sign, 17 digits and 20 zeros.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-2.5, "-2.5"},
        {100, "100"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {1.2345678901234568e20, "123456789012345680000"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {5e-324, "5e-324"},
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {9007199254740993.0, "9007199254740992"},
        {-1.2345678901234567e36, "-1234567890123456700000000000000000000"},  // the longest text
        {0.0, "0"},
        {-0.0, "0"},
        {std::nan(""), "(null)"},
        {-std::numeric_limits<double>::infinity(), "(null)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shortest(c.value), c.text) << c.text;
}

// The fewest significant digits with which printf's rounding reads back as the value.
int FewestRoundTripDigits(double value)
{
    // Ends at 16 because 17 significant digits identify any finite double. %e counts the digits
    // after the point, hence precision - 1.
    for (int precision = 1; precision < 17; ++precision) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
        if (std::strtod(text, nullptr) == value) return precision;
    }
    return 17;
}

// Zeros at either end merely place the number, so they are stripped: 0.0000025 and 2500000 both
// count as 2 digits.
int SignificantDigits(const std::string& text)
{
    std::string mantissa = text.substr(0, text.find('e'));
    std::string digits;
    for (char c : mantissa)
        if (c >= '0' && c <= '9') digits += c;
    digits.erase(0, digits.find_first_not_of('0'));
    digits.erase(digits.find_last_not_of('0') + 1);
    return static_cast<int>(digits.size());
}

TEST(NumberFormatShortest, RandomDoublesReadBackExactlyWithTheFewestDigits)
{
    std::mt19937_64 random(1104);
    const auto check = [](double value) {
        const std::string text = Shortest(value);
        ASSERT_NE(text, "(null)") << value;
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        EXPECT_EQ(SignificantDigits(text), FewestRoundTripDigits(value)) << text;
    };
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // NaN and infinity have no text, and zero has no significant digit to count.
        if (!std::isfinite(value) || value == 0.0) continue;
        check(value);
        check(static_cast<double>(static_cast<int64_t>(random() % 2000000) - 1000000) / 1000.0 + 0.001);
        // The shift leaves 53 bits, which a double holds exactly, so ldexp changes the exponent
        // without rounding.
        check(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 200) - 100));
    }
}

TEST(StringFromInt, RadixAndSign)
{
    // Radix 10 writes a minus sign, but 16 and 2 show the 32 bits as unsigned: -1 is ffffffff.
    // Radix 1 and 37, just outside 2 to 36, give an empty string.
    const struct {
        int32_t value;
        int32_t radix;
        const char* text;
    } cases[] = {
        {0, 10, "0"},    {-42, 10, "-42"},     {INT_MIN, 10, "-2147483648"},
        {255, 16, "ff"}, {-1, 16, "ffffffff"}, {-1, 2, "11111111111111111111111111111111"},
        {35, 36, "z"},   {8, 8, "10"},         {5, 1, ""},
        {5, 37, ""},
    };
    for (const auto& c : cases) {
        char buffer[kStringFromIntBufferSize];
        EXPECT_STREQ(String_FromInt(c.value, buffer, c.radix), c.text) << c.value << " radix " << c.radix;
    }
}

TEST(RealIsNaNOrInf, OnlyTheAllOnesExponent)
{
    EXPECT_TRUE(Real_IsNaNOrInf(std::nan("")));
    EXPECT_TRUE(Real_IsNaNOrInf(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(Real_IsNaNOrInf(-std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(Real_IsNaNOrInf(DBL_MAX));
    EXPECT_FALSE(Real_IsNaNOrInf(-0.0));
    EXPECT_FALSE(Real_IsNaNOrInf(5e-324));
}

}  // namespace number_text_test
