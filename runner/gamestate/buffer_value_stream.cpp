/*
 * Turns typed values into bytes at the buffer's position and back. Writes go through WriteArray
 * and reads copy from the buffer's data, then move on through Skip, which holds the bounds rule.
 * Errors are not thrown: they set one flag that is never cleared, so a caller can run a series of
 * calls and test Failed() once at the end.
 */
#include "runner/gamestate/buffer_value_stream.h"

#include <cstring>

#include "runner/buffers/buffer.h"

void BufferValueStream::WriteF64(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittleEndian(bits, 8);
}

void BufferValueStream::WriteString(const char* text)
{
    const char* written = text != nullptr ? text : "";
    // The terminator is written too, since ReadString finds the end of the text by it.
    const size_t length = std::strlen(written) + 1;
    if (length > INT32_MAX ||
        m_buffer->WriteArray(BUFFER_U8, reinterpret_cast<const uint8_t*>(written), static_cast<int32_t>(length)) !=
            BUFFER_OK)
        m_failed = true;
}

void BufferValueStream::WriteLittleEndian(uint64_t value, int byteCount)
{
    uint8_t bytes[8];
    // Lowest byte first, whatever the machine's order: 0x0102 as four bytes is 02 01 00 00. A
    // count above 8 would overrun the array.
    for (int i = 0; i < byteCount; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    if (m_buffer->WriteArray(BUFFER_U8, bytes, byteCount) != BUFFER_OK) m_failed = true;
}

size_t BufferValueStream::BytesLeft() const
{
    const int32_t position = m_buffer->Position();
    const int32_t used = m_buffer->UsedSize();
    // A position outside the used part gives 0, so the subtraction never turns negative and
    // becomes a huge size_t.
    return position >= 0 && position < used ? static_cast<size_t>(used - position) : 0;
}

bool BufferValueStream::Skip(size_t count)
{
    if (count > BytesLeft()) {
        // Parks the position at the used end, so later reads fail as well and do not pick up in
        // the middle of a value.
        m_buffer->Seek(0, m_buffer->UsedSize());
        m_failed = true;
        return false;
    }
    m_buffer->Seek(0, m_buffer->Position() + static_cast<int32_t>(count));
    return true;
}

uint64_t BufferValueStream::ReadLittleEndian(int byteCount)
{
    if (BytesLeft() < static_cast<size_t>(byteCount)) {
        // Asking for one byte more than is left forces Skip into its failing branch, which sets
        // the flag and moves to the end.
        Skip(BytesLeft() + 1);
        return 0;
    }
    const uint8_t* bytes = m_buffer->Data() + m_buffer->Position();
    uint64_t value = 0;
    for (int i = 0; i < byteCount; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    Skip(static_cast<size_t>(byteCount));
    return value;
}

double BufferValueStream::ReadF64()
{
    const uint64_t bits = ReadLittleEndian(8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const char* BufferValueStream::ReadString()
{
    const size_t left = BytesLeft();
    // With nothing left the position may lie outside the data, so it is not added.
    const auto* start = reinterpret_cast<const char*>(m_buffer->Data() + (left > 0 ? m_buffer->Position() : 0));
    const void* end = left > 0 ? std::memchr(start, 0, left) : nullptr;
    if (end == nullptr) {
        Skip(left + 1);
        m_text.clear();
        return m_text.c_str();
    }
    const size_t length = static_cast<size_t>(static_cast<const char*>(end) - start);
    // The text is held in one member, so the returned pointer lasts only until the next
    // ReadString; callers copy what they keep.
    m_text.assign(start, length);
    Skip(length + 1);
    return m_text.c_str();
}
