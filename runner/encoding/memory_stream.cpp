/*
 * Reads and writes share one position in a block that the stream either owns or borrows through
 * UseExternal. Writes first call Reserve, which makes the room and swaps a borrowed block for an
 * owned copy, then store and advance. Reads take no more than BytesLeft and advance by what they
 * took. Numbers go through WriteFixed and ReadFixed, which settle the byte order. Data just
 * written is read back after a Seek to the start.
 */
#include "runner/encoding/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "runner/core/memory/memory_manager.h"

namespace {

// Positions and sizes stay within 32 bits, as the stream's users count them.
constexpr int64_t kMaxStreamBytes = INT32_MAX;

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

CStream::CStream(int32_t initialCapacity)
{
    if (initialCapacity > 0) {
        m_pData = static_cast<uint8_t*>(MM_AllocClear(static_cast<uint64_t>(initialCapacity)));
        m_capacity = initialCapacity;
    }
}

CStream::~CStream()
{
    if (!m_external) MM_Free(m_pData);
    m_pData = nullptr;
    m_capacity = 0;
}

void CStream::UseExternal(const uint8_t* data, int64_t size)
{
    // This must come before the flag changes: the test reads the old state, so a block of our own
    // is freed and an earlier borrowed one is left to its owner.
    if (!m_external) MM_Free(m_pData);
    m_external = true;
    // Never written through: every write first leaves the external block.
    m_pData = const_cast<uint8_t*>(data);
    m_capacity = data != nullptr && size > 0 ? size : 0;
    m_position = 0;
}

bool CStream::Reserve(int64_t needed, bool reportFailure)
{
    // A position before the start (a seek there) or past what 32 bits count takes no writes.
    if (m_position < 0 || needed < 0 || m_position + needed > kMaxStreamBytes) return false;
    // After a seek past the end the difference is negative, so the block grows to reach the
    // position too.
    if (m_capacity - m_position >= needed && !m_external) return true;
    // With capacity 16, position 14 and 4 bytes needed this is max(32, 18) = 32; an empty stream
    // has nothing to double and gets exactly the 4.
    const int64_t grown = std::min(std::max(2 * m_capacity, m_position + needed), kMaxStreamBytes);
    const auto bytes = static_cast<uint64_t>(grown);
    auto* block = static_cast<uint8_t*>(reportFailure ? MM_Alloc(bytes)
                                                      : MemoryManager::TryAlloc(bytes, __FILE__, __LINE__, false));
    // The old block, its content and the capacity stay as they were.
    if (block == nullptr) return false;
    // An external block's content moves into one of our own as well.
    const int64_t kept = std::min(m_capacity, grown);
    if (kept > 0) std::memcpy(block, m_pData, static_cast<size_t>(kept));
    // Clearing also covers any gap between the old end and a position beyond it, so skipped bytes
    // read as 0.
    std::memset(block + kept, 0, static_cast<size_t>(grown - kept));
    if (!m_external) MM_Free(m_pData);
    m_pData = block;
    m_external = false;
    m_capacity = grown;
    return true;
}

void CStream::WriteFixed(uint64_t value, int32_t size)
{
    if (!Reserve(size)) return;
    // Lowest byte first on any machine: 0x1234 in 4 bytes is stored as 34 12 00 00.
    for (int32_t i = 0; i < size; ++i) m_pData[m_position + i] = static_cast<uint8_t>(value >> (8 * i));
    m_position += size;
}

void CStream::WriteInt32(int32_t value) { WriteFixed(static_cast<uint32_t>(value), 4); }
void CStream::WriteInt64(int64_t value) { WriteFixed(static_cast<uint64_t>(value), 8); }

void CStream::WriteDouble(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    WriteFixed(bits, 8);
}

void CStream::WriteString(const char* text) { WriteString(text, text != nullptr ? std::strlen(text) : 0); }

void CStream::WriteString(const char* text, uint32_t length)
{
    if (text == nullptr) length = 0;
    WriteFixed(length, 4);
    if (length > 0) WriteBytes(text, static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX)));
}

int32_t CStream::WriteBytes(const void* source, int32_t count)
{
    if (count < 1 || source == nullptr) return 0;
    // A block that cannot grow is this write's own failure: 0 bytes, the
    // stream as it was.
    if (!Reserve(count, false)) return 0;
    std::memcpy(m_pData + m_position, source, static_cast<size_t>(count));
    m_position += count;
    return count;
}

uint64_t CStream::ReadFixed(int32_t size)
{
    const int64_t left = BytesLeft();
    if (left < 1) return 0;
    // A value cut by the end takes the bytes there are; the rest count as 0.
    const int64_t take = std::min<int64_t>(size, left);
    uint64_t value = 0;
    // With only the bytes 34 12 left, a 4-byte read gives 0x1234 and stops at the end.
    for (int64_t i = 0; i < take; ++i) value |= static_cast<uint64_t>(m_pData[m_position + i]) << (8 * i);
    m_position += take;
    return value;
}

int32_t CStream::ReadInt32() { return static_cast<int32_t>(static_cast<uint32_t>(ReadFixed(4))); }
int64_t CStream::ReadInt64() { return static_cast<int64_t>(ReadFixed(8)); }

double CStream::ReadDouble()
{
    const uint64_t bits = ReadFixed(8);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

char* CStream::ReadString(uint32_t* length)
{
    if (length != nullptr) *length = 0;
    const auto declared = static_cast<uint32_t>(ReadFixed(4));
    if (declared == 0) return nullptr;
    // The block holds what follows, never what the length word only claims.
    const int64_t take = std::min<int64_t>(declared, BytesLeft());
    // The extra cleared byte is the terminator. A nonzero length with nothing behind it gives an
    // empty text, not null.
    auto* text = static_cast<char*>(MM_AllocClear(static_cast<uint64_t>(take) + 1));
    if (take > 0) std::memcpy(text, m_pData + m_position, static_cast<size_t>(take));
    m_position += take;
    if (length != nullptr) *length = static_cast<uint32_t>(take);
    return text;
}

int32_t CStream::ReadBytes(void* destination, int32_t count)
{
    if (destination == nullptr) return 0;
    const int64_t take = std::min<int64_t>(count, BytesLeft());
    if (take < 1) return 0;
    std::memcpy(destination, m_pData + m_position, static_cast<size_t>(take));
    m_position += take;
    return static_cast<int32_t>(take);
}

int64_t CStream::Seek(int32_t offset, int32_t origin)
{
    switch (origin) {
    case 0: m_position = offset; break;
    case 1: m_position += offset; break;
    // The end is the capacity, which after growth can lie past the last byte written.
    case 2: m_position = m_capacity + offset; break;
    default: break;
    }
    return m_position;
}

char* CStream::ToHex() const
{
    // The position may have been set past the block, where there is nothing to read; a negative
    // one gives null below.
    const int64_t used = std::min(m_position, m_capacity);
    if (used < 1) return nullptr;
    // Every byte of the text is written: no clearing first.
    auto* text = static_cast<char*>(MM_Alloc(static_cast<uint64_t>(used) * 2 + 1));
    for (int64_t i = 0; i < used; ++i) {
        text[2 * i] = kHexDigits[m_pData[i] >> 4];
        text[2 * i + 1] = kHexDigits[m_pData[i] & 0xF];
    }
    text[2 * used] = '\0';
    return text;
}

void CStream::FromHex(const char* text)
{
    if (text == nullptr || text[0] == '\0') return;
    // Counting first gives the exact size: "4A7" has one pair, and the odd 7 is dropped. The
    // second digit is looked at only when the first is one, so the scan never passes the closing
    // zero.
    int64_t pairs = 0;
    while (HexValue(text[2 * pairs]) >= 0 && HexValue(text[2 * pairs + 1]) >= 0 && pairs < kMaxStreamBytes) ++pairs;
    if (m_external) {
        // Forgetting the pointer keeps MM_ReAlloc off a block that is not ours.
        m_pData = nullptr;
        m_external = false;
    }
    m_pData = static_cast<uint8_t*>(MM_ReAlloc(m_pData, static_cast<uint64_t>(pairs)));
    m_capacity = pairs;
    m_position = 0;
    for (int64_t i = 0; i < pairs; ++i)
        m_pData[i] = static_cast<uint8_t>(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
}
