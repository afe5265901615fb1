// The byte streams of rollback states: typed values packed one after the
// other, little-endian, without alignment (the buffer data types u8, s16,
// u32, s32, f32, f64, u64 and zero-terminated text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class RollbackBytes {
public:
    RollbackBytes() { m_bytes.reserve(128); }

    void U8(uint8_t value) { m_bytes.push_back(value); }
    void S16(int16_t value) { Put(static_cast<uint16_t>(value), 2); }
    void U32(uint32_t value) { Put(value, 4); }
    void S32(int32_t value) { Put(static_cast<uint32_t>(value), 4); }
    void F32(float value);
    void F64(double value);
    void U64(uint64_t value) { Put(value, 8); }
    // The characters and a terminating zero; null writes the empty text.
    void Text(const char* text);
    void Raw(const void* data, size_t count);
    // Overwrites four bytes already written at the position.
    void PatchS32(size_t position, int32_t value);

    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    void Put(uint64_t value, int count);

    std::vector<uint8_t> m_bytes;
};

// Reads what RollbackBytes wrote. A read past the end gives 0 (the empty text)
// and marks the reader failed; it never reads outside the bytes.
class RollbackReader {
public:
    RollbackReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t U8() { return static_cast<uint8_t>(Get(1)); }
    int16_t S16() { return static_cast<int16_t>(Get(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Get(4)); }
    int32_t S32() { return static_cast<int32_t>(static_cast<uint32_t>(Get(4))); }
    float F32();
    double F64();
    uint64_t U64() { return Get(8); }
    // Points into the bytes; a text without terminator fails and reads as "".
    const char* Text();
    // Copies count bytes out; false (nothing copied) when fewer are left.
    bool Raw(void* out, size_t count);

    size_t Position() const { return m_position; }
    size_t Left() const { return m_size - m_position; }
    bool Failed() const { return m_failed; }

private:
    uint64_t Get(int count);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_failed = false;
};
