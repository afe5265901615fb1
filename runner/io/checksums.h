// CRC-32 (reflected polynomial 0xEDB88320, start 0xFFFFFFFF, no final inversion):
// the complement of the usual CRC-32 of the same bytes.
#pragma once

#include <cstdint>

uint32_t CRC32_Buffer(const void* bytes, int64_t length);
// An absent or empty text gives 0xFFFFFFFF.
uint32_t CRC32_String(const char* text);
