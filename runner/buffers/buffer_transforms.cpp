// The whole-range operations of a buffer: files, base64, digests, copies,
// fills, surfaces and zlib streams.
#include <algorithm>
#include <climits>
#include <cstring>
#include <zlib.h>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_hooks.h"
#include "runner/buffers/buffer_internal.h"
#include "runner/core/checksums.h"
#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/encoding/base64.h"
#include "runner/encoding/md5.h"
#include "runner/encoding/sha1.h"
#include "runner/storage/load_save.h"

namespace {

// A stretch of a buffer in bytes. The default is the empty range, which the piece loop skips; 64
// bits keep offset plus count from overflowing.
struct ByteRange {
    int64_t offset = 0;
    int64_t count = 0;
};

// The range over the used size: the offset clamped into it, the count cut to it.
ByteRange RangeOverUsed(int64_t used, int32_t offset, int32_t size)
{
    if (used <= 0) return {};
    // An offset past the end is pulled back to the last used byte, not refused. With 100 bytes
    // used, offset 150 and size 20 give one byte from 99; offset 90 and size 20 give the 10 bytes
    // from 90.
    const int64_t from = std::clamp<int64_t>(offset, 0, used - 1);
    const int64_t count = size < 0 ? used : size;
    return {from, std::min(count, used - from)};
}

// The range over the size: a wrap buffer keeps the count and runs on from
// its start; any other is clamped.
ByteRange RangeOverSize(const IBuffer& buffer, int32_t offset, int32_t size)
{
    const int64_t total = buffer.Size();
    // The empty range matters for more than the null pointer: with a size of 0 the modulo has no
    // divisor and the piece loop would make no progress.
    if (total <= 0 || buffer.Data() == nullptr) return {};
    const int64_t count = size < 0 ? total : size;
    // The count is not cut, so it may go round more than once; consumers must go through
    // ForEachPiece and not read straight on from the offset.
    if (buffer.Type() == BUFFER_WRAP) return {Buffer_Modulo(offset, total), count};
    const int64_t from = std::clamp<int64_t>(offset, 0, total - 1);
    return {from, std::min(count, total - from)};
}

// Hands the range to `feed` in contiguous pieces, without copying.
template <typename Feed>
void ForEachPiece(const IBuffer& buffer, ByteRange range, Feed feed)
{
    int64_t at = range.offset;
    int64_t left = range.count;
    while (left > 0) {
        // Each piece runs to the end of the buffer at most, and the next starts at 0. Size 10,
        // offset 8 and count 25 give pieces of 2, 10, 10 and 3 bytes; a clamped range is done in
        // one.
        const int64_t piece = std::min<int64_t>(left, buffer.Size() - at);
        feed(buffer.Data() + at, piece);
        left -= piece;
        at = 0;
    }
}

bool IsUrl(const char* name) { return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0; }

// Bytes to the buffer's bytes from `at` (modulo the size for a wrap
// buffer), or cleared when `bytes` is null.
void PutBytes(IBuffer& buffer, int64_t at, const uint8_t* bytes, int64_t count)
{
    const int64_t size = buffer.Size();
    while (count > 0) {
        // Needs a size above 0, which Fill has checked. In a 10-byte buffer, 4 bytes from offset 8
        // go as 2 bytes at 8 and 2 at 0.
        const int64_t position = Buffer_Modulo(at, size);
        const int64_t piece = std::min(count, size - position);
        if (bytes != nullptr) {
            std::memcpy(buffer.Data() + position, bytes, static_cast<size_t>(piece));
            bytes += piece;
        } else {
            std::memset(buffer.Data() + position, 0, static_cast<size_t>(piece));
        }
        at += piece;
        count -= piece;
    }
}

}  // namespace

bool IBuffer::Save(const char* fileName, int32_t offset, int32_t size)
{
    if (fileName == nullptr) return false;
    // Only the used part is written, not the allocated size. With nothing used, the write is still
    // asked for, with a count of 0.
    const ByteRange range = RangeOverUsed(m_usedSize, offset, size);
    return LoadSave_WriteSaveFile(fileName, m_pData + range.offset, static_cast<size_t>(range.count));
}

bool IBuffer::Load(const char* fileName, int32_t fileOffset, int32_t size, int32_t bufferOffset)
{
    if (fileName == nullptr || IsUrl(fileName)) return false;
    int32_t length = 0;
    uint8_t* data = nullptr;
    // A save file hides a bundle file of the same name: the bundle is looked at only when no save
    // file exists.
    if (LoadSave_SaveFileExists(fileName))
        data = LoadSave_LoadSaveFile(fileName, &length);
    else if (LoadSave_BundleFileExists(fileName))
        data = LoadSave_LoadBundleFile(fileName, &length);
    if (data == nullptr) return false;
    if (length > 0) {
        // The range is taken over the file's length, as the offset and size choose a part of the
        // file; the place in the buffer is passed on separately, with a negative one taken as 0.
        const ByteRange range = RangeOverUsed(length, fileOffset, size);
        const bool grow = m_type == BUFFER_GROW;
        if (grow || range.count >= 1)
            CopyMemoryIn(data, length, static_cast<int32_t>(range.offset), static_cast<int32_t>(range.count),
                         std::max(bufferOffset, 0), grow, m_type == BUFFER_WRAP, false);
    }
    MM_Free(data);
    return true;
}

void IBuffer::Base64Encode(RValue* out, int32_t offset, int32_t size)
{
    if (out == nullptr) return;
    const ByteRange range = RangeOverUsed(m_usedSize, offset, size);
    // Four characters for every three bytes begun, plus the terminator: 10 bytes need 4 groups, so
    // 17 characters.
    const int64_t capacity = (range.count + 2) / 3 * 4 + 1;
    char* text = static_cast<char*>(MM_Alloc(static_cast<size_t>(capacity)));
    text[0] = '\0';
    if (range.count > 0) Base64_EncodeBytes(m_pData + range.offset, range.count, text, capacity);
    RValue_InitString(out, text);
    MM_Free(text);
}

bool IBuffer::Base64Decode(const char* text, int32_t offset, int32_t size)
{
    if (text == nullptr) return false;
    const int64_t length = Base64_DecodedLength(text);
    // The copy below takes a 32-bit length, so anything longer is refused before memory is asked
    // for.
    if (length < 1 || length > INT32_MAX) return false;
    auto* bytes = static_cast<uint8_t*>(MM_AllocClear(static_cast<size_t>(length)));
    Base64_DecodeToMemory(text, length, bytes, false);
    // A buffer of size 0 may grow here whatever its type, otherwise there would be no room to
    // decode into. The size limits how many decoded bytes are taken.
    CopyMemoryIn(bytes, static_cast<int32_t>(length), 0, size, offset, m_type == BUFFER_GROW || m_size == 0,
                 m_type == BUFFER_WRAP, false);
    MM_Free(bytes);
    return true;
}

void IBuffer::MD5(RValue* out, int32_t offset, int32_t size)
{
    // With a size of 0 the output is left untouched, so the caller must have set it beforehand.
    if (out == nullptr || m_size == 0) return;
    MD5Context context;
    MD5_Init(&context);
    ForEachPiece(*this, RangeOverSize(*this, offset, size),
                 [&](const uint8_t* bytes, int64_t count) { MD5_Update(&context, bytes, count); });
    MD5_Final(&context);
    // 32 hex digits and the terminator; SHA1 below needs 40 and one.
    char hex[33];
    MD5_Hex(&context, hex);
    RValue_InitString(out, hex);
}

void IBuffer::SHA1(RValue* out, int32_t offset, int32_t size)
{
    if (out == nullptr) return;
    SHA1Context context;
    SHA1_Reset(&context);
    ForEachPiece(*this, RangeOverSize(*this, offset, size),
                 [&](const uint8_t* bytes, int64_t count) { SHA1_Input(&context, bytes, count); });
    SHA1_Result(&context);
    char hex[41];
    SHA1_Hex(&context, hex);
    RValue_InitString(out, hex);
}

void IBuffer::CRC32(RValue* out, int32_t offset, int32_t size)
{
    if (out == nullptr) return;
    uint32_t crc = 0xFFFFFFFFu;
    ForEachPiece(*this, RangeOverSize(*this, offset, size),
                 [&](const uint8_t* bytes, int64_t count) { crc = CRC32_Continue(crc, bytes, count); });
    // Goes out as the last CRC32_Continue left it, with no inversion here, so an empty range gives
    // the starting value 4294967295. A double holds every 32-bit value exactly.
    RValue_InitReal(out, static_cast<double>(crc));
}

void IBuffer::Copy(int32_t sourceOffset, int32_t size, IBuffer* destination, int32_t destinationOffset)
{
    if (destination == nullptr || m_pData == nullptr) return;
    // Only a size of 0 or more stops at the used size: a negative size asks
    // for the rest of the source, and the copy below takes it from the size.
    const int64_t used = m_usedSize;
    // With 50 bytes used, offset 60 and size 10 leave 0 available and nothing is copied; with size
    // -1 the smaller value is -1, so the copy goes ahead.
    const int64_t available = used - std::min<int64_t>(sourceOffset, used);
    if (std::min<int64_t>(size, available) == 0) return;
    destination->CopyMemoryIn(m_pData, m_size, sourceOffset, size, destinationOffset,
                              destination->Type() == BUFFER_GROW || destination->Size() == 0,
                              destination->Type() == BUFFER_WRAP, m_type == BUFFER_WRAP);
}

void IBuffer::Fill(int32_t offset, int32_t size, int32_t dataType, const RValue* value, int32_t stride, bool zeroGaps)
{
    if (m_size <= 0 || m_pData == nullptr || dataType < BUFFER_U8 || dataType > BUFFER_TEXT) return;
    // A fill takes u16 and u32 values through the signed getter, as s16 and
    // s32: the bytes are the same wherever the two getters agree.
    const int32_t encodeAs = dataType == BUFFER_U16 ? BUFFER_S16 : dataType == BUFFER_U32 ? BUFFER_S32 : dataType;
    BufferEncoded encoded;
    // The value is encoded once and the same bytes are repeated. One that cannot be encoded leaves
    // the buffer unchanged.
    if (BufferValue_Encode(encodeAs, value, &encoded) != BUFFER_OK) return;
    const bool wrap = m_type == BUFFER_WRAP;
    int64_t start = offset;
    int64_t total = size < 0 ? m_size : size;
    if (wrap) {
        start = Buffer_Modulo(offset, m_size);
    } else {
        // A start outside the buffer means no fill at all, where the digests would clamp it. Only
        // a wrap buffer brings it back in range.
        if (offset < 0 || offset >= m_size) return;
        total = std::min<int64_t>(total, m_size - offset);
    }
    const bool strideMode = stride > 0;
    // With a stride the element is cut to it, so that one element never runs into the next.
    const int64_t width = strideMode ? std::min<int64_t>(encoded.count, stride) : encoded.count;
    // Serves as a divisor when there is no stride, so it must be at least 1.
    const int64_t alignment = m_alignment;
    const int64_t end = start + total;
    int64_t cursor = start;
    int64_t elementStart = start;
    // A start off the alignment begins with a gap. For one-byte elements, alignment 4, start 2 and
    // end 10: clear 2 to 3, write 4, clear 5 to 7, write 8, clear 9.
    bool mayWrite = width <= total && (strideMode || start % alignment == 0);
    while (cursor < end) {
        if (mayWrite) {
            PutBytes(*this, cursor, encoded.bytes, width);
            cursor += width;
            // The -1 and +1 keep a cursor exactly at the end from turning into 0: in 16 bytes,
            // cursor 16 gives 16. Once a wrap buffer has run past its end, all of it counts as
            // used.
            RaiseUsedSize(wrap && cursor > m_size ? m_size : Buffer_Modulo(cursor - 1, m_size) + 1);
            mayWrite = false;
            continue;
        }
        // With a stride, the next element is counted from the start of the last one, not from its
        // end. Otherwise the cursor is rounded up to the alignment: 5 becomes 8 for alignment 4,
        // and 8 stays 8, an empty gap.
        int64_t gapEnd = strideMode ? elementStart + stride : (cursor + alignment - 1) / alignment * alignment;
        gapEnd = std::min(gapEnd, end);
        // Too little left for another element: the rest is one gap.
        if (width > end - gapEnd || width == 0) gapEnd = end;
        // Without zeroGaps the old bytes stay in the gaps, yet the used size still grows over
        // them.
        if (zeroGaps) PutBytes(*this, cursor, nullptr, gapEnd - cursor);
        if (gapEnd > cursor) RaiseUsedSize(wrap && gapEnd > m_size ? m_size : Buffer_Modulo(gapEnd - 1, m_size) + 1);
        cursor = elementStart = gapEnd;
        mayWrite = true;
    }
}

void IBuffer::GetSurface(int32_t surface)
{
    BufferSurfaceInfo info;
    if (g_BufferHooks.surfaceExists == nullptr || !g_BufferHooks.surfaceExists(surface)) return;
    if (g_BufferHooks.surfaceInfo == nullptr || !g_BufferHooks.surfaceInfo(surface, &info)) return;
    const int64_t row = static_cast<int64_t>(info.width) * info.bytesPerPixel;
    const int64_t bytes = row * info.height;
    // The products are made in 64 bits so that a surface too big for a 32-bit size is caught
    // before the allocation.
    if (row <= 0 || info.height <= 0 || bytes > INT32_MAX || g_BufferHooks.readSurface == nullptr) return;
    auto* pixels = static_cast<uint8_t*>(MM_Alloc(static_cast<size_t>(bytes)));
    if (g_BufferHooks.readSurface(surface, pixels)) {
        for (int32_t y = 0; y < info.height; ++y) {
            // A row is written whole or not at all, and the first that does not fit ends the copy.
            // With 16-byte rows in a 40-byte fixed buffer, position 32 leaves room for only 8
            // bytes, so the third row is dropped.
            if (m_type != BUFFER_GROW && m_position + row > m_size) break;
            WriteArray(BUFFER_U8, pixels + y * row, static_cast<int32_t>(row));
        }
    }
    MM_Free(pixels);
}

int32_t IBuffer::SetSurface(int32_t surface, int32_t offset)
{
    BufferSurfaceInfo info;
    if (g_BufferHooks.surfaceExists == nullptr || !g_BufferHooks.surfaceExists(surface)) return 0;
    if (g_BufferHooks.surfaceInfo == nullptr || !g_BufferHooks.surfaceInfo(surface, &info)) return 0;
    // The offset counts towards the need: 64 by 32 pixels of 4 bytes at offset 16 take 8208 bytes.
    // A negative offset counts as 0, here and in the write.
    const int64_t needed = static_cast<int64_t>(info.bytesPerPixel) * info.height * info.width + std::max(offset, 0);
    if (m_size < needed || g_BufferHooks.writeSurface == nullptr)
        return static_cast<int32_t>(std::min<int64_t>(needed, INT32_MAX));
    return g_BufferHooks.writeSurface(surface, m_pData + std::max(offset, 0));
}

uint8_t* IBuffer::Compress(int32_t offset, int32_t size, int32_t* outSize)
{
    const ByteRange range = RangeOverUsed(m_usedSize, offset, size);
    if (range.count < 1) return nullptr;
    // compressBound gives zlib's worst case, so the output cannot run out of room. compress2 then
    // replaces the capacity with the length really written.
    uLongf capacity = compressBound(static_cast<uLong>(range.count));
    auto* output = static_cast<uint8_t*>(MM_Alloc(capacity));
    const int result =
        compress2(output, &capacity, m_pData + range.offset, static_cast<uLong>(range.count), Z_DEFAULT_COMPRESSION);
    if (result != Z_OK || capacity > INT32_MAX) {
        MM_Free(output);
        return nullptr;
    }
    // Trims the worst-case block to the stream's length, because the caller keeps it as a buffer's
    // memory.
    output = static_cast<uint8_t*>(MM_ReAlloc(output, capacity));
    *outSize = static_cast<int32_t>(capacity);
    return output;
}

uint8_t* IBuffer::Decompress(int32_t* outSize, int64_t limit)
{
    *outSize = 0;
    if (m_pData == nullptr || m_usedSize < 1) return nullptr;
    // The zeroed structure makes zlib use its default allocators, and inflateInit reads these
    // fields, so it has to be cleared first.
    z_stream stream{};
    stream.next_in = m_pData;
    stream.avail_in = static_cast<uInt>(m_usedSize);
    int result = inflateInit(&stream);
    if (result != Z_OK) {
        g_DebugConsole->Output("inflateInit failed with error:%d\n", result);
        return nullptr;
    }
    // Output grows in steps of twice the input; a stream that would pass
    // the limit is refused as a failed one.
    limit = std::clamp<int64_t>(limit, 1, INT32_MAX);
    // 1000 bytes of input grow the output by 8192 at a time, 10000 bytes by 20000. The lower bound
    // keeps tiny inputs from reallocating over and over.
    const int64_t step = std::max<int64_t>(2 * static_cast<int64_t>(m_usedSize), 8192);
    int64_t capacity = std::min(step, limit);
    auto* output = static_cast<uint8_t*>(MM_Alloc(static_cast<size_t>(capacity)));
    for (;;) {
        // Worked out afresh each round because the reallocation below may have moved the block.
        stream.next_out = output + stream.total_out;
        stream.avail_out = static_cast<uInt>(capacity - static_cast<int64_t>(stream.total_out));
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) break;
        // Z_BUF_ERROR with no output room left only asks for more room, so it passes. With room
        // left it means the input ended early, so a truncated stream fails here instead of looping
        // forever.
        if (result != Z_OK && !(result == Z_BUF_ERROR && stream.avail_out == 0)) {
            g_DebugConsole->Output("inflate failed with error:%d %s\n", result,
                                   stream.msg != nullptr ? stream.msg : "");
            inflateEnd(&stream);
            MM_Free(output);
            return nullptr;
        }
        if (stream.avail_out == 0) {
            if (capacity >= limit) {
                g_DebugConsole->Output("inflate failed with error:%d %s\n", Z_MEM_ERROR, "output too large");
                inflateEnd(&stream);
                MM_Free(output);
                return nullptr;
            }
            capacity = std::min(capacity + step, limit);
            output = static_cast<uint8_t*>(MM_ReAlloc(output, static_cast<size_t>(capacity)));
        }
    }
    *outSize = static_cast<int32_t>(stream.total_out);
    // Releases zlib's own state, which every way out after inflateInit succeeded must do. The
    // block goes to the caller untrimmed, so only outSize tells how much of it is filled.
    inflateEnd(&stream);
    return output;
}
