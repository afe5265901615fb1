// CStream: a growable byte block in memory with one read and write position,
// little-endian typed reads and writes, upper-case hexadecimal text, and the
// inflation of a length-prefixed zlib block into a new stream.
//
// Written content is bytes 0 to position - 1; read content is bytes 0 to
// capacity - 1. Growth at least doubles the block and zero-fills what it
// adds. No read ever touches a byte outside the block: a read at or past the
// end (or before the start, after a seek there) gives 0 and does not move,
// and one that finds only part of its bytes takes those and stops at the end.
#pragma once

#include <cstdint>

class CStream {
public:
    explicit CStream(int32_t initialCapacity = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
    // A 32-bit length, then the bytes (no terminator); null writes length 0.
    void WriteString(const char* text);
    void WriteString(const char* text, uint32_t length);
    // The count written; 0 for none, no source, or a block that cannot grow.
    int32_t WriteBytes(const void* source, int32_t count);

    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadDouble();
    // A new zero-terminated text (MM_Free it) of at most the bytes that
    // follow the length word; null for length 0. length gets the bytes taken.
    char* ReadString(uint32_t* length = nullptr);
    // The count copied.
    int32_t ReadBytes(void* destination, int32_t count);

    // origin 0 from the start, 1 from the position, 2 from the end; any other
    // origin changes nothing. No clamping. The new position.
    int64_t Seek(int32_t offset, int32_t origin);
    int32_t GetSize() const { return static_cast<int32_t>(m_capacity); }

    // A new text (MM_Free it) of the bytes before the position, two digits a
    // byte, high nibble first; null when nothing was written.
    char* ToHex() const;
    // Replaces the content with the bytes of the leading pairs of hex digits
    // (either case), position 0; an empty text changes nothing.
    void FromHex(const char* text);

    // Uses the block of someone else in place; it is never freed or grown here.
    void UseExternal(const uint8_t* data, int64_t size);

    int64_t Position() const { return m_position; }
    int64_t Capacity() const { return m_capacity; }
    // Bytes from the position to the end; 0 when the position lies outside.
    int64_t BytesLeft() const { return m_position >= 0 && m_position < m_capacity ? m_capacity - m_position : 0; }
    const uint8_t* Data() const { return m_pData; }

private:
    // Makes room for n more bytes at the position; false when it cannot,
    // leaving the stream as it was. A failed allocation is the memory
    // manager's to report unless reportFailure is false.
    bool Reserve(int64_t needed, bool reportFailure = true);
    void WriteFixed(uint64_t value, int32_t size);
    uint64_t ReadFixed(int32_t size);

    bool m_external = false;
    int64_t m_capacity = 0;
    int64_t m_position = 0;
    uint8_t* m_pData = nullptr;
};

// Inflates the block at the source's position (a 32-bit length L, then L
// bytes of a zlib stream; L 0 means the whole source) into a new stream
// positioned at 0 that the caller deletes; null when the data does not
// inflate. A length larger than the bytes that follow takes only those.
CStream* ZDecompressStream(CStream* source);
