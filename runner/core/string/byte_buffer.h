// A growable byte buffer on the C heap, apart from the memory manager: the
// bytecode listing builds its text in one.
#pragma once

#include <cstdint>

struct ByteBuffer {
    char* m_pData;
    int32_t m_capacity;
    int32_t m_length;
};

// Makes room for more bytes after m_length: the capacity grows by half (from
// the request when empty), or to (m_length + more) * 3 / 2 when that is still
// too small. The old capacity's bytes are kept. False when the heap refuses;
// the buffer is then unchanged.
bool ByteBuffer_Grow(ByteBuffer* buffer, int32_t more);
