// CRC-32 (reflected polynomial 0xEDB88320, start 0xFFFFFFFF, no final inversion):
// the complement of the usual CRC-32 of the same bytes.
#pragma once

#include <cstdint>

// Kept for the start-up order of the runner and the map constructors, which
// call it before their first CRC. The byte table lives inside zlib and is
// ready without it, so this does nothing.
void CRC32_InitTable();

uint32_t CRC32_Buffer(const void* bytes, int64_t length);
// Carries on a CRC over more bytes: CRC32_Continue(CRC32_Buffer(a), b) is the
// CRC of a followed by b. Start a piecewise CRC from 0xFFFFFFFF, the CRC of no bytes.
uint32_t CRC32_Continue(uint32_t crc, const void* bytes, int64_t length);
// An absent or empty text gives 0xFFFFFFFF.
uint32_t CRC32_String(const char* text);
