// The typed value stream over one of the game's buffers, at its position:
// bytes are written and read as they are (no alignment), little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/core/value/value_stream.h"

class IBuffer;

class BufferValueStream final : public ValueStream {
public:
    explicit BufferValueStream(IBuffer* buffer) : m_buffer(buffer) {}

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
    size_t BytesLeft() const override;

    // Moves the position on without reading; false past the used size.
    bool Skip(size_t count);
    // A write that did not fit, or a read past the used size, happened.
    bool Failed() const { return m_failed; }

private:
    void WriteLittleEndian(uint64_t value, int byteCount);
    uint64_t ReadLittleEndian(int byteCount);

    IBuffer* m_buffer;
    std::string m_text;
    bool m_failed = false;
};
