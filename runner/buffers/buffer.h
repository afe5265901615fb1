// The byte buffer: a block of bytes with a size, an alignment, a buffer type,
// a read/write position and a used size, plus typed reads and writes of the
// thirteen data types. Game code reaches buffers through the buffer table
// (buffer_table.h); file streams, saved games, archives and packets use the
// same objects.
//
// Sizes, positions and offsets are 32-bit signed; every sum and product that
// could pass 2^31 is computed in 64 bits, and a result beyond INT32_MAX is
// refused (no room) instead of wrapping round.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

enum BufferType : int32_t {
    BUFFER_FIXED = 0,    // size never changes
    BUFFER_GROW = 1,     // grows when a write or copy runs past the end
    BUFFER_WRAP = 2,     // positions run modulo the size
    BUFFER_FAST = 3,     // u8 only: no alignment, no growth, no wrap
    BUFFER_VBUFFER = 4,  // behaves as fixed
};

enum BufferDataType : int32_t {
    BUFFER_U8 = 1,
    BUFFER_S8 = 2,
    BUFFER_U16 = 3,
    BUFFER_S16 = 4,
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F16 = 7,
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_BOOL = 10,
    BUFFER_STRING = 11,  // the text and its zero byte
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13,  // the text without a zero byte
};

// Result codes of the typed operations.
constexpr int32_t BUFFER_OK = 0;
constexpr int32_t BUFFER_BAD = -1;      // bad data type, absent text, read past the end
constexpr int32_t BUFFER_NO_ROOM = -2;  // write to a full buffer that does not grow
constexpr int32_t BUFFER_ONLY_U8 = -4;  // a data type other than u8 where only u8 is taken
// The out value of a read past the end of a non-wrap buffer.
constexpr double BUFFER_READ_PAST_END = -3.0;
constexpr int32_t BUFFER_MAX_ALIGNMENT = 1024;

class IBuffer {
public:
    // A buffer with its own cleared block of size + alignment bytes. When the
    // block cannot be had, Valid() is false and the buffer holds nothing.
    IBuffer(int32_t size, int32_t type, int32_t alignment);
    // An empty grow buffer: no block, size 0, alignment 1.
    IBuffer();
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // A buffer over the caller's memory, no copy: data is the address as given.
    void InitOverMemory(uint8_t* memory, int32_t size, int32_t type, int32_t alignment, bool ownsBlock);
    void InitEmpty();
    bool Valid() const { return m_valid; }

    // Typed operations. Write and Read align the position first.
    virtual int32_t Write(int32_t dataType, const RValue* value);
    virtual int32_t WriteArray(int32_t dataType, const uint8_t* bytes, int32_t count);
    virtual int32_t Read(int32_t dataType, RValue* out);
    virtual int32_t Seek(int32_t base, int32_t offset);
    // Peek and poke fail silently: the out value is left untouched, nothing is written.
    virtual void Peek(int32_t offset, int32_t dataType, RValue* out);
    virtual void Poke(int32_t offset, int32_t dataType, const RValue* value);
    // False (nothing changed) for a size below 0, one whose block would pass
    // INT32_MAX, or when the memory cannot be had.
    virtual bool Resize(int32_t newSize);

    // Raw bytes at the position, no alignment. The byte counts moved.
    int32_t WriteBytes(const void* bytes, int32_t elementSize, int32_t count);
    int32_t ReadBytes(void* destination, int32_t elementSize, int32_t count);
    // A string value (type 11); an absent text is written as the text "\x04".
    int32_t WriteString(const char* text);
    // A new copy of the next string value's text (MemoryManager::Free it), or null.
    char* ReadString();
    // The one copy into a buffer: the end offset in the buffer, or -1.
    int32_t CopyMemoryIn(const uint8_t* source, int32_t sourceSize, int32_t sourceOffset, int32_t count,
                         int32_t destinationOffset, bool growDestination, bool wrapDestination, bool wrapSource);

    // Whole-range operations (buffer_transforms.cpp). Save, Base64Encode and
    // Compress take their range over the used size; the digests over the
    // size, a wrap buffer's range running on from its start.
    bool Save(const char* fileName, int32_t offset, int32_t size);
    // Reads a file of the save area (tried first) or the game folder into
    // the buffer at bufferOffset; false for a URL or a file that cannot be read.
    bool Load(const char* fileName, int32_t fileOffset, int32_t size, int32_t bufferOffset);
    void Base64Encode(RValue* out, int32_t offset, int32_t size);
    bool Base64Decode(const char* text, int32_t offset, int32_t size);
    void MD5(RValue* out, int32_t offset, int32_t size);
    void SHA1(RValue* out, int32_t offset, int32_t size);
    void CRC32(RValue* out, int32_t offset, int32_t size);
    void Copy(int32_t sourceOffset, int32_t size, IBuffer* destination, int32_t destinationOffset);
    // Stride above 0: an element every stride bytes; else at each multiple
    // of the alignment. Gaps are cleared when zeroGaps is set.
    void Fill(int32_t offset, int32_t size, int32_t dataType, const RValue* value, int32_t stride, bool zeroGaps);
    void GetSurface(int32_t surface);
    int32_t SetSurface(int32_t surface, int32_t offset);
    // New MM_Alloc blocks the caller frees; null when there is nothing to
    // give or zlib fails.
    uint8_t* Compress(int32_t offset, int32_t size, int32_t* outSize);
    // A stream that would give more than `limit` bytes is refused.
    uint8_t* Decompress(int32_t* outSize, int64_t limit = INT32_MAX);

    uint8_t* Data() const { return m_pData; }
    int32_t Size() const { return m_size; }
    int32_t Alignment() const { return m_alignment; }
    int32_t Type() const { return m_type; }
    int32_t Position() const { return m_position; }
    int32_t UsedSize() const { return m_usedSize; }
    int32_t WrapPhase() const { return m_wrapPhase; }
    bool OwnsBlock() const { return m_ownsBlock; }
    uint8_t* Block() const { return m_pBlock; }
    // Never lowers the used size; caps it at the size.
    void RaiseUsedSize(int64_t end);

    // Pending asynchronous loads into this buffer; it cannot be deleted by
    // game code while above 0.
    int32_t asyncUsers = 0;

protected:
    // Aligns the position for a typed write or read; false when a non-wrap,
    // non-grow buffer (or an empty wrap buffer) has no room left.
    bool AlignPosition();
    void WrapAdvance(int64_t steps);

    uint8_t* m_pBlock = nullptr;
    int64_t m_blockSize = 0;
    uint8_t* m_pData = nullptr;
    int32_t m_size = 0;
    int32_t m_alignment = 1;
    int32_t m_type = BUFFER_GROW;
    int32_t m_position = 0;
    int32_t m_usedSize = 0;
    int32_t m_wrapPhase = 0;
    RValue m_scratch;
    bool m_ownsBlock = true;
    bool m_valid = true;

    friend class Buffer_Fast;
};

// The buffers of types fixed, grow, wrap and vbuffer.
class Buffer_Standard final : public IBuffer {
public:
    using IBuffer::IBuffer;
};

// The byte-only buffer of type fast.
class Buffer_Fast final : public IBuffer {
public:
    using IBuffer::IBuffer;
    int32_t Write(int32_t dataType, const RValue* value) override;
    int32_t Read(int32_t dataType, RValue* out) override;
    void Peek(int32_t offset, int32_t dataType, RValue* out) override;
    void Poke(int32_t offset, int32_t dataType, const RValue* value) override;
};

// The width of a data type: 0 for the two text types and unknown codes.
int32_t Buffer_TypeSize(int32_t dataType);
// The alignment a request rounds to: the smallest power of two from 1 to
// 1024 that is not below it.
int32_t Buffer_RoundAlignment(int32_t requested);
// binary16 from a real (rounded to a float first, then half away from zero).
uint16_t Half_FromFloat(double real);
float Half_ToFloat(uint16_t half);
// The copy of CopyMemoryIn between two plain ranges: no growth, no used size.
int32_t Buffer_CopyWrapped(uint8_t* destination, int32_t destinationSize, const uint8_t* source, int32_t sourceSize,
                           int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool wrapDestination,
                           bool wrapSource);
