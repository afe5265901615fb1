/*
 * Enlarges a raw byte buffer by moving it to a new block; the fields change only once the
 * allocation has succeeded.
 */
#include "runner/core/string/byte_buffer.h"

#include <cstdlib>
#include <cstring>

bool ByteBuffer_Grow(ByteBuffer* buffer, int32_t more)
{
    const int64_t base = buffer->m_capacity != 0 ? buffer->m_capacity : more;
    int64_t capacity = base * 3 / 2;
    const int64_t needed = static_cast<int64_t>(buffer->m_length) + more;
    // Capacity 100, length 90 and 100 more: 150 is below the 190 needed, so 285 is taken.
    if (capacity < needed) capacity = needed * 3 / 2;
    if (capacity > INT32_MAX) return false;
    auto* data = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
    if (data == nullptr) return false;
    if (buffer->m_pData != nullptr) {
        std::memcpy(data, buffer->m_pData, static_cast<size_t>(buffer->m_capacity));
        std::free(buffer->m_pData);
    }
    buffer->m_pData = data;
    buffer->m_capacity = static_cast<int32_t>(capacity);
    return true;
}
