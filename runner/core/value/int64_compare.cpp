/*
 * Orders int64_t keys by comparing them, because a subtraction could overflow.
 */
#include "runner/core/value/int64_compare.h"

#include <cstdint>

int Int64_Compare(const void* a, const void* b)
{
    const int64_t left = *static_cast<const int64_t*>(a);
    const int64_t right = *static_cast<const int64_t*>(b);
    return (left > right) - (left < right);
}
