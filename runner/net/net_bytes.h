// Little-endian words in the network records and headers.
#pragma once

#include <cstdint>

// Widening before the shift keeps the top byte out of the sign bit. Bytes 78 56 34 12 give
// 0x12345678.
inline uint32_t Net_ReadU32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline void Net_WriteU32(uint8_t* bytes, uint32_t value)
{
    // Byte i takes bits 8*i and up, lowest first.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}
