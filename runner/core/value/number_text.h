// Number text that never depends on the process locale: the shortest digits
// that read back as the same double, and integers in any radix.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// All exponent bits set.
inline bool Real_IsNaNOrInf(double real)
{
    constexpr uint64_t kExponentBits = 0x7FF0000000000000ull;
    return (std::bit_cast<uint64_t>(real) & kExponentBits) == kExponentBits;
}

// Lays out the digits d1..dn (no leading zeros) of the value 0.d1..dn * 10^k,
// k being decimalPoint, as number text:
//   exponent form when k <= -6 or k > n + 20: 1.23e+24, 1e-7 (the exponent
//     always signed, never with leading zeros);
//   otherwise positional: 0.005, 1.5, 100000000000000000000.
// A "-" leads when negative. Answers the end of the text (its terminator), or
// null when the buffer is smaller than n + 6 bytes or the text would not fit.
// The digits are the caller's; nothing is freed.
char* Number_FormatDigits(char* buffer, const char* digits, const char* digitsEnd, int32_t decimalPoint, bool negative,
                          size_t bufferSize);

// Enough for the text of every double: "-" and 37 positional digits
// (17 significant ones and 20 zeros), and the terminator.
constexpr size_t kNumberTextBufferSize = 40;

// The shortest round-trip digits of a finite double, laid out by
// Number_FormatDigits; both zeros give "0". Null for NaN and infinities (their
// text is the caller's) and when the buffer is smaller than needed;
// kNumberTextBufferSize bytes always do.
char* Number_FormatShortest(double value, char* buffer, size_t bufferSize);

// Enough for every String_FromInt text, terminator included.
constexpr size_t kStringFromIntBufferSize = 33;

// The integer in radix 2 to 36 with lower-case letters; a minus sign only for
// negative values in radix 10, other radices show the 32-bit two's complement.
// Any other radix gives the empty text. Answers the buffer.
char* String_FromInt(int32_t value, char* buffer, int32_t radix);
