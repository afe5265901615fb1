#include "runner/core/checksums.h"

#include <cstring>
#include <zlib.h>

void CRC32_InitTable() {}

uint32_t CRC32_Buffer(const void* bytes, int64_t length)
{
    if (length < 1 || bytes == nullptr) return 0xFFFFFFFFu;
    return ~static_cast<uint32_t>(crc32_z(0, static_cast<const Bytef*>(bytes), static_cast<z_size_t>(length)));
}

uint32_t CRC32_String(const char* text)
{
    if (text == nullptr) return 0xFFFFFFFFu;
    return CRC32_Buffer(text, static_cast<int64_t>(std::strlen(text)));
}
