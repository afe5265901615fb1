/*
 * Turns doubles and 32-bit integers into text in buffers the caller owns. For a double,
 * std::to_chars finds the shortest digits in scientific form; that form is taken apart into bare
 * digits and a decimal point position, which Number_FormatDigits lays out again under its own
 * rules for when an exponent appears. Integers go straight to std::to_chars.
 */
#include "runner/core/value/number_text.h"

#include <algorithm>
#include <charconv>

namespace {

// Expects zero or more: 24 gives 2, and 0 gives 1 because the count starts at one digit.
int32_t DecimalWidth(int64_t value)
{
    int32_t width = 1;
    while (value >= 10) {
        value /= 10;
        ++width;
    }
    return width;
}

}  // namespace

char* Number_FormatDigits(char* buffer, const char* digits, const char* digitsEnd, int32_t decimalPoint, bool negative,
                          size_t bufferSize)
{
    const int64_t n = digitsEnd - digits;
    const int64_t k = decimalPoint;
    if (n < 1 || bufferSize < static_cast<size_t>(n) + 6) return nullptr;

    const bool exponentForm = k <= -6 || k > n + 20;
    // One digit stands before the point, hence k - 1: "123" with k = 25 exceeds n + 20 = 23 and
    // becomes 1.23e+24, 8 characters.
    const int64_t exponent = k - 1 < 0 ? 1 - k : k - 1;
    int64_t length = negative ? 1 : 0;
    if (exponentForm)
        length += (n > 1 ? n + 1 : 1) + 2 + DecimalWidth(exponent);
    else if (k <= 0)
        length += 2 - k + n;
    else
        length += n + (k < n ? 1 : 0) + (k > n ? k - n : 0);
    // The whole length is known before the first write, so a refused call leaves the buffer
    // untouched; the 1 is for the terminator.
    if (length > static_cast<int64_t>(bufferSize) - 1) return nullptr;

    char* out = buffer;
    if (negative) *out++ = '-';
    if (exponentForm) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digitsEnd, out);
        }
        *out++ = 'e';
        *out++ = k - 1 < 0 ? '-' : '+';
        out = std::to_chars(out, buffer + bufferSize, exponent).ptr;
    } else if (k <= 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -k, '0');
        out = std::copy(digits, digitsEnd, out);
    } else if (k < n) {
        out = std::copy(digits, digits + k, out);
        *out++ = '.';
        out = std::copy(digits + k, digitsEnd, out);
    } else {
        out = std::copy(digits, digitsEnd, out);
        out = std::fill_n(out, k - n, '0');
    }
    *out = '\0';
    return out;
}

char* Number_FormatShortest(double value, char* buffer, size_t bufferSize)
{
    if (Real_IsNaNOrInf(value)) return nullptr;
    if (value == 0.0) {
        if (bufferSize < 2) return nullptr;
        buffer[0] = '0';
        buffer[1] = '\0';
        return buffer + 1;
    }
    // The scientific form is "-d.ddde+XX": its digits are d1..dn and its
    // exponent is one less than the decimal point position.
    char scientific[32];
    // to_chars writes no terminator, so end is what bounds the exponent parse below.
    const char* const end =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
    const bool negative = scientific[0] == '-';
    char digits[20];
    char* digitsEnd = digits;
    const char* p = scientific + (negative ? 1 : 0);
    for (; *p != 'e'; ++p)
        if (*p != '.') *digitsEnd++ = *p;
    const bool negativeExponent = p[1] == '-';
    int32_t exponent = 0;
    // Starts after the sign because from_chars rejects a leading '+'. 1.5e+00 gives digits 15 and
    // exponent 0, so the point position passed on is 1.
    std::from_chars(p + 2, end, exponent);
    if (negativeExponent) exponent = -exponent;
    return Number_FormatDigits(buffer, digits, digitsEnd, exponent + 1, negative, bufferSize);
}

// The unsigned cast makes -1 in radix 16 read ffffffff; 32 binary digits and the terminator fill
// kStringFromIntBufferSize exactly.
char* String_FromInt(int32_t value, char* buffer, int32_t radix)
{
    char* end = buffer;
    if (radix == 10)
        end = std::to_chars(buffer, buffer + kStringFromIntBufferSize, value).ptr;
    else if (radix >= 2 && radix <= 36)
        end = std::to_chars(buffer, buffer + kStringFromIntBufferSize, static_cast<uint32_t>(value), radix).ptr;
    *end = '\0';
    return buffer;
}
