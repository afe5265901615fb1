/*
 * Packs typed values into a growing byte vector and reads them back in the same order, low byte
 * first on whatever machine runs it. Floats travel as their raw bit pattern, so they come back
 * exactly. The stream carries no type tags, so writer and reader have to agree on the sequence.
 * The failed mark is not cleared here, which lets a caller read a run of fields and check once.
 */
#include "runner/multiplayer/rollback_bytes.h"

#include <cstring>

// Put(0x0102, 2) appends 02 and then 01; bits above the count are dropped.
void RollbackBytes::Put(uint64_t value, int count)
{
    for (int i = 0; i < count; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void RollbackBytes::F32(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Put(bits, 4);
}

void RollbackBytes::F64(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Put(bits, 8);
}

void RollbackBytes::Text(const char* text)
{
    if (text != nullptr) Raw(text, std::strlen(text));
    m_bytes.push_back(0);
}

void RollbackBytes::Raw(const void* data, size_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

// position + 3 must lie below Size(), as the bytes are indexed and the vector does not grow.
void RollbackBytes::PatchS32(size_t position, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) m_bytes[position + i] = static_cast<uint8_t>(bits >> (8 * i));
}

uint64_t RollbackReader::Get(int count)
{
    // m_position never passes m_size, so the subtraction cannot wrap.
    if (m_size - m_position < static_cast<size_t>(count)) {
        m_position = m_size;
        m_failed = true;
        return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<uint64_t>(m_data[m_position + i]) << (8 * i);
    m_position += static_cast<size_t>(count);
    return value;
}

float RollbackReader::F32()
{
    const auto bits = static_cast<uint32_t>(Get(4));
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double RollbackReader::F64()
{
    const uint64_t bits = Get(8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const char* RollbackReader::Text()
{
    const void* end = m_position < m_size ? std::memchr(m_data + m_position, 0, m_size - m_position) : nullptr;
    if (end == nullptr) {
        m_position = m_size;
        m_failed = true;
        return "";
    }
    const char* text = reinterpret_cast<const char*>(m_data + m_position);
    // Steps over the terminator: three characters starting at 10 end at 13 and leave the position
    // at 14.
    m_position = static_cast<size_t>(static_cast<const uint8_t*>(end) - m_data) + 1;
    return text;
}

bool RollbackReader::Raw(void* out, size_t count)
{
    if (m_size - m_position < count) {
        m_failed = true;
        m_position = m_size;
        return false;
    }
    std::memcpy(out, m_data + m_position, count);
    m_position += count;
    return true;
}
