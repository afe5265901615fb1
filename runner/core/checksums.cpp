#include "runner/core/checksums.h"

#include <cstring>
#include <zlib.h>

void CRC32_InitTable() {}

uint32_t CRC32_Buffer(const void* bytes, int64_t length) { return CRC32_Continue(0xFFFFFFFFu, bytes, length); }

uint32_t CRC32_Continue(uint32_t crc, const void* bytes, int64_t length)
{
    if (length < 1 || bytes == nullptr) return crc;
    // zlib's CRC starts from 0 and ends with the inversion this one leaves out.
    return ~static_cast<uint32_t>(crc32_z(~crc, static_cast<const Bytef*>(bytes), static_cast<z_size_t>(length)));
}

uint32_t CRC32_String(const char* text)
{
    if (text == nullptr) return 0xFFFFFFFFu;
    return CRC32_Buffer(text, static_cast<int64_t>(std::strlen(text)));
}
