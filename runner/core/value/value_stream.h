// The binary form of values in buffers (saved games write instance variables
// and globals this way), and the typed stream it is written through.
//
// A value is its 32-bit kind word followed by its payload: a real or bool as
// f64, a string as zero-terminated text, an array as an s32 count and that
// many values, a pointer, int64 or reference as u64, an int32 as s32, any
// other kind as nothing. Objects travel as their kind alone and come back as
// a null object value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct RValue;

// Typed reads and writes at a stream's position, little-endian and unaligned,
// one operation per buffer data type. The buffer subsystem's buffers provide
// the same calls.
class ValueStream {
public:
    virtual ~ValueStream() = default;

    virtual void WriteU32(uint32_t value) = 0;       // data type 5
    virtual void WriteS32(int32_t value) = 0;        // data type 6
    virtual void WriteF64(double value) = 0;         // data type 9
    virtual void WriteString(const char* text) = 0;  // data type 11, with its terminator
    virtual void WriteU64(uint64_t value) = 0;       // data type 12

    virtual uint32_t ReadU32() = 0;
    virtual int32_t ReadS32() = 0;
    virtual double ReadF64() = 0;
    // The text at the position, valid until the next read or write.
    virtual const char* ReadString() = 0;
    virtual uint64_t ReadU64() = 0;

    // Data type 8: a little-endian f32, carried as the bits of a u32.
    void WriteF32(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        WriteU32(bits);
    }
    float ReadF32()
    {
        const uint32_t bits = ReadU32();
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // What is left to read, so that a reader can refuse a count the stream cannot hold.
    virtual size_t BytesLeft() const = 0;
};

// A growable stream in memory. Writes append; reads start at the beginning.
// A read past the end gives 0 (the empty text for strings) and stays at the end.
class MemoryValueStream final : public ValueStream {
public:
    void WriteU32(uint32_t value) override { WriteLittleEndian(value, 4); }
    void WriteS32(int32_t value) override { WriteLittleEndian(static_cast<uint32_t>(value), 4); }
    void WriteF64(double value) override;
    void WriteString(const char* text) override;
    void WriteU64(uint64_t value) override { WriteLittleEndian(value, 8); }

    uint32_t ReadU32() override { return static_cast<uint32_t>(ReadLittleEndian(4)); }
    int32_t ReadS32() override { return static_cast<int32_t>(ReadLittleEndian(4)); }
    double ReadF64() override;
    const char* ReadString() override;
    uint64_t ReadU64() override { return ReadLittleEndian(8); }
    size_t BytesLeft() const override { return m_bytes.size() - m_readPosition; }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    size_t ReadPosition() const { return m_readPosition; }

private:
    void WriteLittleEndian(uint64_t value, int byteCount);
    uint64_t ReadLittleEndian(int byteCount);

    std::vector<uint8_t> m_bytes;
    size_t m_readPosition = 0;
    std::string m_unterminatedText;
};

// Writes the value's record at the buffer's position. An array that contains
// itself is written as empty where it recurs.
void RValue_WriteToBuffer(const RValue* value, ValueStream* buffer);
// Reads one record into the value, which is overwritten without being
// released; its flags stay, except that a pointer read back is never owned.
void RValue_ReadFromBuffer(RValue* value, ValueStream* buffer);
int32_t Buffer_ReadInt32Value(ValueStream* buffer);
