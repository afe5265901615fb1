// Two's-complement arithmetic on the integer kinds of values. Script integers
// wrap on overflow, which signed C++ arithmetic leaves undefined, so sums,
// differences and products are computed on the unsigned types and converted
// back (a modular conversion since C++20).
#pragma once

#include <cstdint>

inline int32_t Int32_WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t Int32_WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t Int32_WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

inline int64_t Int64_WrapAdd(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline int64_t Int64_WrapSub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

inline int64_t Int64_WrapMul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Quotient and remainder truncated toward zero, for a divisor other than 0.
// The one quotient that does not fit, the lowest integer divided by -1, wraps
// back to the lowest integer, and its remainder is 0; the processor would trap
// on both.
inline int32_t Int32_Quotient(int32_t a, int32_t b) { return b == -1 ? Int32_WrapSub(0, a) : a / b; }

inline int32_t Int32_Remainder(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

inline int64_t Int64_Quotient(int64_t a, int64_t b) { return b == -1 ? Int64_WrapSub(0, a) : a / b; }

inline int64_t Int64_Remainder(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }
