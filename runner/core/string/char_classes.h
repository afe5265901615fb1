// Character classes of number parsing.
#pragma once

#include <cstdint>

// c (a code point) is a digit of the base, 2 to 36, in either letter case.
bool Char_IsDigitOfBase(uint32_t c, int32_t base);

// White space for number parsing: 32, 9 to 13, 160 and 8232, and from 161 up
// every code point of the Unicode general categories Mc, Zs, Zl, Zp, Cc, Cf, Cs
// and Co.
bool Char_IsWhiteSpace(uint32_t codePoint);
