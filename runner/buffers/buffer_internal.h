// What the buffer's files share: a value's bytes by data type, and back.
#pragma once

#include <cstddef>
#include <cstdint>

struct RValue;

// A value in the bytes of a data type. Fixed-width types land in `staging`
// (little-endian) and `bytes` points there; the text types point `bytes` at
// the text itself (with its zero byte for the string type). BUFFER_BAD for a
// data type outside 1 to 13 or a text getter that yields no text.
struct BufferEncoded {
    uint8_t staging[8];
    const uint8_t* bytes = nullptr;
    int64_t count = 0;
};
int32_t BufferValue_Encode(int32_t dataType, const RValue* value, BufferEncoded* encoded);
// The value of `width` little-endian bytes of a fixed-width data type; false
// (out left as it is) for the text types and unknown codes.
bool BufferValue_Decode(int32_t dataType, const uint8_t* bytes, RValue* out);
// A string value of the bytes up to the first zero byte, never past `limit`;
// the text's length.
int64_t BufferValue_DecodeText(const uint8_t* bytes, int64_t limit, RValue* out);

// Frees a buffer's own block, unless a hold keeps it (Buffer_HoldData): then
// the last release frees it.
void Buffer_FreeBlock(uint8_t* block);

// The rest of value / divisor in 0 to divisor - 1, negative values included.
inline int64_t Buffer_Modulo(int64_t value, int64_t divisor)
{
    const int64_t rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

// A copy of a value's bytes: the fixed widths as single moves.
inline void Buffer_CopyValueBytes(uint8_t* to, const uint8_t* from, int64_t count)
{
    switch (count) {
    case 1: *to = *from; return;
    case 2: __builtin_memcpy(to, from, 2); return;
    case 4: __builtin_memcpy(to, from, 4); return;
    case 8: __builtin_memcpy(to, from, 8); return;
    default: __builtin_memcpy(to, from, static_cast<size_t>(count)); return;
    }
}
