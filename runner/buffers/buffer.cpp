// The buffer object: construction, alignment of the position, and the typed
// write, read, seek, peek, poke and resize.
#include "runner/buffers/buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "runner/buffers/buffer_internal.h"
#include "runner/core/memory/memory_manager.h"

namespace {

// Holds a block of bytes and moves typed values in and out of it at a running position. A typed
// write or read first aligns the position, then converts between a value and raw bytes, and treats
// the end as the buffer type asks: refuse, grow through Resize, or go round through WrapAdvance.
// Peek and Poke work at a given offset and leave the position alone. Position, size, used size and
// wrap phase are shared state, so code that moves the position or replaces the block has to keep
// them in step.
uint8_t* AlignUp(uint8_t* block, int32_t alignment)
{
    const auto address = reinterpret_cast<uintptr_t>(block);
    const auto mask = static_cast<uintptr_t>(alignment - 1);
    // Works only for a power of two. With alignment 16, address 4099 gives (4099 + 15) & ~15 =
    // 4112, a step of 13 bytes; the step never passes alignment - 1.
    return reinterpret_cast<uint8_t*>((address + mask) & ~mask);
}

int32_t ClampToInt32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

IBuffer::IBuffer(int32_t size, int32_t type, int32_t alignment)
{
    RValue_InitReal(&m_scratch, 0);
    m_type = type;
    m_alignment = Buffer_RoundAlignment(alignment);
    if (size < 0) {
        m_valid = false;
        return;
    }
    // The extra bytes pay for AlignUp's step, so size bytes still fit behind m_pData.
    m_blockSize = static_cast<int64_t>(size) + m_alignment;
    m_pBlock =
        static_cast<uint8_t*>(MemoryManager::TryAlloc(static_cast<uint64_t>(m_blockSize), __FILE__, __LINE__, true));
    if (m_pBlock == nullptr) {
        m_blockSize = 0;
        m_valid = false;
        return;
    }
    m_pData = AlignUp(m_pBlock, m_alignment);
    m_size = size;
}

IBuffer::IBuffer() { RValue_InitReal(&m_scratch, 0); }

IBuffer::~IBuffer()
{
    if (m_ownsBlock) Buffer_FreeBlock(m_pBlock);
    m_pBlock = nullptr;
    m_pData = nullptr;
    m_blockSize = 0;
    m_size = 0;
    m_usedSize = 0;
    RValue_Release(&m_scratch);
}

void IBuffer::InitOverMemory(uint8_t* memory, int32_t size, int32_t type, int32_t alignment, bool ownsBlock)
{
    // The old block is freed before its pointer is overwritten; after that nothing here could
    // reach it.
    if (m_ownsBlock) Buffer_FreeBlock(m_pBlock);
    m_alignment = Buffer_RoundAlignment(alignment);
    m_pBlock = memory;
    m_pData = memory;
    // Null memory or a negative size gives a valid buffer of size 0, not an invalid one.
    m_size = memory != nullptr ? std::max(size, 0) : 0;
    m_blockSize = static_cast<int64_t>(m_size) + m_alignment;
    m_type = type;
    m_ownsBlock = ownsBlock;
    m_position = 0;
    m_usedSize = 0;
    m_wrapPhase = 0;
    asyncUsers = 0;
    m_valid = true;
}

void IBuffer::InitEmpty()
{
    if (m_ownsBlock) Buffer_FreeBlock(m_pBlock);
    m_pBlock = nullptr;
    m_pData = nullptr;
    m_blockSize = 0;
    m_size = 0;
    m_alignment = 1;
    m_type = BUFFER_GROW;
    m_ownsBlock = true;
    m_position = 0;
    m_usedSize = 0;
    m_wrapPhase = 0;
    asyncUsers = 0;
    m_valid = true;
}

void IBuffer::RaiseUsedSize(int64_t end)
{
    // With size 10 and used size 4, an end of 7 gives 7 and an end of 12 gives 10.
    m_usedSize = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(m_usedSize, end), m_size));
}

// Moves a wrap buffer's position on by `steps` bytes, taking it back to the
// start (and the size into the wrap phase) at each pass over the end.
void IBuffer::WrapAdvance(int64_t steps)
{
    int64_t position = static_cast<int64_t>(m_position) + steps;
    if (position >= m_size) {
        const int64_t passes = position / m_size;
        position -= passes * m_size;
        // The phase is the distance lost to wrapping, modulo the alignment. Size 10, alignment 4,
        // position 8, steps 4: one pass, position 2, phase 10 % 4 = 2. Without it, alignment would
        // start afresh at each pass whenever the size is no multiple of the alignment.
        m_wrapPhase = static_cast<int32_t>(
            Buffer_Modulo(m_wrapPhase + Buffer_Modulo(passes, m_alignment) * (m_size % m_alignment), m_alignment));
    }
    m_position = static_cast<int32_t>(position);
}

bool IBuffer::AlignPosition()
{
    if (m_alignment > 1) {
        const int64_t mask = m_alignment - 1;
        // Aligns the distance travelled, not the bare position: position 2 with phase 2 counts as
        // 4, already a multiple of 4, so the position stays 2. Outside wrap buffers the phase is
        // 0.
        const int64_t aligned = ((static_cast<int64_t>(m_position) + m_wrapPhase + mask) & ~mask) - m_wrapPhase;
        m_position = ClampToInt32(aligned);
    }
    if (m_position < m_size) return true;
    switch (m_type) {
    case BUFFER_WRAP:
        // An empty wrap buffer has nowhere to go round to: it counts as full.
        if (m_size <= 0) return false;
        // Zero steps still folds a position at or past the end back into range.
        WrapAdvance(0);
        return true;
    case BUFFER_GROW: return true;
    default: return false;
    }
}

int32_t IBuffer::Write(int32_t dataType, const RValue* value)
{
    // Runs before the data type is checked, so even a refused write can leave the position moved
    // up to its alignment.
    if (!AlignPosition()) return BUFFER_NO_ROOM;
    if (dataType < BUFFER_U8 || dataType > BUFFER_TEXT) return BUFFER_BAD;
    BufferEncoded encoded;
    if (BufferValue_Encode(dataType, value, &encoded) != BUFFER_OK) return BUFFER_BAD;
    const int64_t count = encoded.count;
    const int64_t end = static_cast<int64_t>(m_position) + count;
    if (end > m_size && m_type != BUFFER_WRAP) {
        if (m_type != BUFFER_GROW || end > INT32_MAX) return BUFFER_NO_ROOM;
        // Doubling keeps a run of small writes from reallocating each time: size 16, position 14
        // and 8 bytes give end 22 and a new size of 32. An empty buffer starts from 4, since
        // doubling 0 would never end.
        int64_t grown = m_size == 0 ? 4 : static_cast<int64_t>(m_size) * 2;
        while (end > grown) grown *= 2;
        if (!Resize(static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX)))) return BUFFER_NO_ROOM;
    }
    if (m_type != BUFFER_WRAP) {
        // m_pData is read only now because Resize may have replaced the block.
        Buffer_CopyValueBytes(m_pData + m_position, encoded.bytes, count);
        m_position = static_cast<int32_t>(end);
        RaiseUsedSize(m_position);
        return BUFFER_OK;
    }
    // Wrap buffers go round at the end, in as many pieces as that takes.
    int64_t done = 0;
    while (done < count) {
        // Size 8, position 6 and 4 bytes: 2 go to offsets 6 and 7, then 2 to offsets 0 and 1. The
        // aligned position is below the size, so each piece moves at least one byte.
        const int64_t piece = std::min<int64_t>(count - done, m_size - m_position);
        std::memcpy(m_pData + m_position, encoded.bytes + done, static_cast<size_t>(piece));
        RaiseUsedSize(static_cast<int64_t>(m_position) + piece);
        done += piece;
        WrapAdvance(piece);
    }
    return BUFFER_OK;
}

int32_t IBuffer::WriteArray(int32_t dataType, const uint8_t* bytes, int32_t count)
{
    if (dataType != BUFFER_U8) return BUFFER_ONLY_U8;
    if (count <= 0) return BUFFER_OK;
    if (bytes == nullptr) return BUFFER_BAD;
    const int64_t position = std::max(m_position, 0);
    const int64_t end = position + count;
    if (end > m_size) {
        if (m_type != BUFFER_GROW || end > INT32_MAX) return BUFFER_NO_ROOM;
        // Takes the larger of double the size and the exact end: from 16, an end of 20 gives 32
        // and an end of 50 gives 50.
        if (!Resize(static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(2LL * m_size, end), INT32_MAX))))
            return BUFFER_NO_ROOM;
    }
    std::memcpy(m_pData + position, bytes, static_cast<size_t>(count));
    m_position = static_cast<int32_t>(end);
    RaiseUsedSize(end);
    return BUFFER_OK;
}

int32_t IBuffer::Read(int32_t dataType, RValue* out)
{
    RValue_AssignReal(out, 0);
    const bool room = AlignPosition();
    // AlignPosition lets a grow buffer pass at its end, as a write could extend it; a read cannot,
    // hence the second test.
    if (!room || (m_type != BUFFER_WRAP && m_position >= m_size)) {
        RValue_AssignReal(out, BUFFER_READ_PAST_END);
        return BUFFER_BAD;
    }
    if (dataType == BUFFER_STRING || dataType == BUFFER_TEXT) {
        const int64_t length = BufferValue_DecodeText(m_pData + m_position, m_size - m_position, out);
        // Steps over the text and one byte more, its terminator.
        m_position = ClampToInt32(m_position + length + 1);
        return BUFFER_OK;
    }
    const int32_t width = Buffer_TypeSize(dataType);
    if (m_type != BUFFER_WRAP && static_cast<int64_t>(m_position) + width > m_size) {
        RValue_AssignReal(out, BUFFER_READ_PAST_END);
        return BUFFER_BAD;
    }
    if (width == 0) return BUFFER_BAD;
    uint8_t staging[8];
    if (m_type != BUFFER_WRAP) {
        Buffer_CopyValueBytes(staging, m_pData + m_position, width);
        m_position += width;
    } else {
        for (int32_t i = 0; i < width; ++i) {
            staging[i] = m_pData[m_position];
            // One byte at a time, so a value split across the end is joined and the wrap phase
            // stays right.
            WrapAdvance(1);
        }
    }
    BufferValue_Decode(dataType, staging, out);
    return BUFFER_OK;
}

int32_t IBuffer::Seek(int32_t base, int32_t offset)
{
    switch (base) {
    case 0:
        m_wrapPhase = 0;
        m_position = std::max(0, offset);
        break;
    case 2:
        m_wrapPhase = 0;
        // The offset counts back from the end: size 100 and offset 10 give 90, and a negative
        // offset gives the end itself.
        m_position = m_size - std::min(std::max(offset, 0), m_size);
        break;
    case 1: {
        int64_t target = static_cast<int64_t>(m_position) + offset;
        if (m_type != BUFFER_WRAP || m_size <= 0) {
            m_position = ClampToInt32(std::max<int64_t>(0, target));
            break;
        }
        // Size 10, position 3, offset -15: target -12 takes (12 + 9) / 10 = 2 passes and becomes
        // 8.
        if (target < 0) {
            // Each pass back over the start takes the size out of the wrap phase.
            const int64_t passes = (-target + m_size - 1) / m_size;
            target += passes * m_size;
            m_wrapPhase = static_cast<int32_t>(
                Buffer_Modulo(m_wrapPhase - Buffer_Modulo(passes, m_alignment) * (m_size % m_alignment), m_alignment));
        }
        // The target already includes the old position, so it must be cleared or it would count
        // twice.
        m_position = 0;
        WrapAdvance(target);
        break;
    }
    default: break;
    }
    return m_position;
}

void IBuffer::Peek(int32_t offset, int32_t dataType, RValue* out)
{
    if (offset < 0) return;
    const bool wraps = m_type == BUFFER_WRAP;
    const int32_t width = Buffer_TypeSize(dataType);
    if (wraps) {
        if (m_size <= 0) return;
        offset %= m_size;
    } else if (offset > static_cast<int64_t>(m_size) - width) {
        return;
    }
    if (dataType == BUFFER_STRING || dataType == BUFFER_TEXT) {
        BufferValue_DecodeText(m_pData + offset, m_size - offset, out);
        return;
    }
    RValue_AssignReal(out, 0);
    if (width == 0) return;
    uint8_t staging[8];
    // A u32 at offset 6 of an 8-byte wrap buffer takes bytes 6, 7, 0 and 1.
    for (int32_t i = 0; i < width; ++i) staging[i] = m_pData[wraps ? (offset + i) % m_size : offset + i];
    BufferValue_Decode(dataType, staging, out);
}

void IBuffer::Poke(int32_t offset, int32_t dataType, const RValue* value)
{
    if (offset < 0 || dataType < BUFFER_U8 || dataType > BUFFER_TEXT) return;
    BufferEncoded encoded;
    if (BufferValue_Encode(dataType, value, &encoded) != BUFFER_OK) return;
    const int64_t count = encoded.count;
    if (m_type != BUFFER_WRAP) {
        if (offset > m_size - count) return;
        std::memcpy(m_pData + offset, encoded.bytes, static_cast<size_t>(count));
    } else {
        if (m_size <= 0) return;
        offset %= m_size;
        for (int64_t i = 0; i < count; ++i) m_pData[(offset + i) % m_size] = encoded.bytes[i];
    }
    RaiseUsedSize(offset + count);
}

bool IBuffer::Resize(int32_t newSize)
{
    if (newSize < 0) return false;
    const int64_t blockSize = static_cast<int64_t>(newSize) + m_alignment;
    auto* block =
        static_cast<uint8_t*>(MemoryManager::TryAlloc(static_cast<uint64_t>(blockSize), __FILE__, __LINE__, false));
    // The old block is untouched up to here, so a failure leaves the buffer as it was.
    if (block == nullptr) return false;
    uint8_t* data = AlignUp(block, m_alignment);
    const int32_t kept = m_pData != nullptr ? std::min(m_size, newSize) : 0;
    if (kept > 0) std::memcpy(data, m_pData, static_cast<size_t>(kept));
    std::memset(data + kept, 0, static_cast<size_t>(newSize - kept));
    // Memory the buffer was only lent stays its owner's; the new block is the buffer's own.
    if (m_ownsBlock) Buffer_FreeBlock(m_pBlock);
    m_ownsBlock = true;
    m_pBlock = block;
    m_blockSize = blockSize;
    m_pData = data;
    m_size = newSize;
    m_valid = true;
    // A position outside the new size returns to the start, not to the new end: shrinking to 8
    // with position 8 gives 0.
    if (m_position >= newSize) {
        m_position = 0;
        m_wrapPhase = 0;
    }
    m_usedSize = std::min(m_usedSize, m_size);
    RaiseUsedSize(m_position);
    return true;
}
