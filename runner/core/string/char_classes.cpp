/*
 * Classifies single code points: digits by their value against a base, white space by a few direct
 * tests and then a binary search.
 */
#include "runner/core/string/char_classes.h"

#include "runner/core/string/unicode_whitespace_table.h"

bool Char_IsDigitOfBase(uint32_t c, int32_t base)
{
    int32_t value;
    if (c >= '0' && c <= '9')
        value = static_cast<int32_t>(c - '0');
    else if (c >= 'a' && c <= 'z')
        value = static_cast<int32_t>(c - 'a') + 10;
    else if (c >= 'A' && c <= 'Z')
        value = static_cast<int32_t>(c - 'A') + 10;
    else
        return false;
    // In base 16, 'f' is 15 and passes, while 'g' is 16 and fails.
    return value < base;
}

bool Char_IsWhiteSpace(uint32_t codePoint)
{
    if (codePoint == 32 || (codePoint >= 9 && codePoint <= 13) || codePoint == 160 || codePoint == 8232) return true;
    // Other controls below 161, such as 0 or 127, do not count as white space.
    if (codePoint < 161) return false;
    int32_t low = 0;
    int32_t high = g_UnicodeWhiteSpaceRangeCount - 1;
    // The search needs the ranges sorted and disjoint, with both ends inclusive.
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const UnicodeRange& range = g_UnicodeWhiteSpaceRanges[middle];
        if (codePoint < range.first)
            high = middle - 1;
        else if (codePoint > range.last)
            low = middle + 1;
        else
            return true;
    }
    return false;
}
