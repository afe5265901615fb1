// The debugger link's packet bytes: a writer that appends little-endian
// fields to a reply and patches counts written before their entries, and a
// reader over a request that never reads past its end (a short request reads
// as zeros and marks itself short).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

class DebugWriter {
public:
    explicit DebugWriter(std::vector<uint8_t>* out) : m_out(out) {}

    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void S32(int32_t v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    // u32 length with the terminator, then the text and its zero byte;
    // "<null>" stands for a missing text.
    void String(const char* text)
    {
        if (text == nullptr) text = "<null>";
        const auto length = static_cast<uint32_t>(std::strlen(text) + 1);
        U32(length);
        Raw(text, length);
    }
    void Raw(const void* bytes, size_t count)
    {
        const auto* from = static_cast<const uint8_t*>(bytes);
        m_out->insert(m_out->end(), from, from + count);
    }
    // A u32 written as 0 now, patched later.
    size_t Placeholder()
    {
        const size_t at = m_out->size();
        U32(0);
        return at;
    }
    void Patch(size_t at, uint32_t v) { std::memcpy(m_out->data() + at, &v, 4); }
    size_t Size() const { return m_out->size(); }
    std::vector<uint8_t>* Bytes() const { return m_out; }

private:
    std::vector<uint8_t>* m_out;
};

class DebugReader {
public:
    DebugReader(const uint8_t* at, const uint8_t* end) : m_at(at), m_end(end) {}

    uint32_t U32() { return Read<uint32_t>(); }
    int32_t S32() { return Read<int32_t>(); }
    uint64_t U64() { return Read<uint64_t>(); }
    double F64() { return Read<double>(); }
    // A counted text as the writer writes it; the terminator may be missing.
    const char* String(std::vector<char>* storage)
    {
        const uint32_t length = U32();
        if (Left() < length) {
            m_short = true;
            m_at = m_end;
            storage->assign(1, '\0');
            return storage->data();
        }
        storage->assign(reinterpret_cast<const char*>(m_at), reinterpret_cast<const char*>(m_at) + length);
        storage->push_back('\0');
        m_at += length;
        return storage->data();
    }
    uint64_t Left() const { return static_cast<uint64_t>(m_end - m_at); }
    bool Short() const { return m_short; }
    const uint8_t* At() const { return m_at; }
    const uint8_t* End() const { return m_end; }
    void MoveTo(const uint8_t* at) { m_at = at <= m_end ? at : m_end; }

private:
    template <typename T>
    T Read()
    {
        T v{};
        if (Left() < sizeof v) {
            m_short = true;
            m_at = m_end;
            return v;
        }
        std::memcpy(&v, m_at, sizeof v);
        m_at += sizeof v;
        return v;
    }
    const uint8_t* m_at;
    const uint8_t* m_end;
    bool m_short = false;
};
