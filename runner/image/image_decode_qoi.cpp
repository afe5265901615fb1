// The packer's own image format: "fioq" (a 12-byte header, then ops of the
// QOI kind) and "2zoq" (the same image, header and ops, bzip2-compressed
// behind a 12-byte header of its own).
#include <algorithm>
#include <bzlib.h>
#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/image/image_decode.h"

namespace {

constexpr uint32_t kQoiMagic = 0x716F6966u;       // "fioq"
constexpr uint32_t kQoiBzip2Magic = 0x716F7A32u;  // "2zoq"
constexpr uint32_t kQoiHeaderSize = 12;
// One op byte writes at most this many pixels (a long run: 2 bytes, 8224
// pixels); an image needing more than its ops can write is refused before
// its pixels are allocated.
constexpr uint64_t kQoiPixelsPerByte = 4112;
// The largest op, a colour op with all four channels, takes 5 bytes.
constexpr uint64_t kQoiMaxBytesPerPixel = 5;

uint32_t QoiDecode_Word(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint16_t QoiDecode_Half(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// The low `bits` bits of value as a two's-complement number.
int32_t QoiDecode_Signed(uint32_t value, int bits)
{
    const uint32_t mask = (1u << bits) - 1;
    const uint32_t sign = 1u << (bits - 1);
    value &= mask;
    return (value & sign) != 0 ? static_cast<int32_t>(value) - static_cast<int32_t>(mask + 1)
                               : static_cast<int32_t>(value);
}

struct QoiPixel {
    uint8_t r, g, b, a;
};

void QoiDecode_Add(QoiPixel* p, int32_t r, int32_t g, int32_t b, int32_t a)
{
    p->r = static_cast<uint8_t>(p->r + r);
    p->g = static_cast<uint8_t>(p->g + g);
    p->b = static_cast<uint8_t>(p->b + b);
    p->a = static_cast<uint8_t>(p->a + a);
}

// Decodes the ops of a whole "fioq" image into pixels. Damaged data stops
// at the end of the ops; pixels not reached stay as allocated (zero).
void QoiDecode_Ops(const uint8_t* ops, size_t opsSize, uint8_t* pixels, uint64_t pixelCount)
{
    QoiPixel index[64];
    std::memset(index, 0, sizeof index);
    QoiPixel p{0, 0, 0, 255};
    size_t at = 0;
    uint64_t written = 0;
    while (written < pixelCount && at < opsSize) {
        const uint8_t op = ops[at++];
        uint64_t repeat = 1;
        bool store = true;
        if ((op & 0x80) == 0) {
            store = false;
            if ((op & 0x40) == 0) {
                p = index[op & 63];
            } else if ((op & 0x20) == 0) {
                repeat = (op & 31) + 1u;
            } else {
                if (at >= opsSize) break;
                repeat = ((static_cast<uint64_t>(op & 31) << 8) | ops[at++]) + 33;
            }
        } else if ((op & 0x40) == 0) {
            QoiDecode_Add(&p, QoiDecode_Signed(op >> 4, 2), QoiDecode_Signed(op >> 2, 2), QoiDecode_Signed(op, 2), 0);
        } else if ((op & 0x20) == 0) {
            if (at >= opsSize) break;
            const uint8_t gb = ops[at++];
            QoiDecode_Add(&p, QoiDecode_Signed(op, 5), QoiDecode_Signed(gb >> 4, 4), QoiDecode_Signed(gb, 4), 0);
        } else if ((op & 0x10) == 0) {
            if (opsSize - at < 2) break;
            const uint32_t bits =
                (static_cast<uint32_t>(op & 15) << 16) | (static_cast<uint32_t>(ops[at]) << 8) | ops[at + 1];
            at += 2;
            QoiDecode_Add(&p, QoiDecode_Signed(bits >> 15, 5), QoiDecode_Signed(bits >> 10, 5),
                          QoiDecode_Signed(bits >> 5, 5), QoiDecode_Signed(bits, 5));
        } else {
            const size_t needed = static_cast<size_t>(((op >> 3) & 1) + ((op >> 2) & 1) + ((op >> 1) & 1) + (op & 1));
            if (opsSize - at < needed) break;
            if ((op & 8) != 0) p.r = ops[at++];
            if ((op & 4) != 0) p.g = ops[at++];
            if ((op & 2) != 0) p.b = ops[at++];
            if ((op & 1) != 0) p.a = ops[at++];
        }
        if (store) index[(p.r ^ p.g ^ p.b ^ p.a) & 63] = p;
        if (repeat > pixelCount - written) repeat = pixelCount - written;
        for (uint64_t i = 0; i < repeat; ++i, ++written) std::memcpy(pixels + written * 4, &p, 4);
    }
}

// A "fioq" image: its pixels are allocated only when its ops can fill them.
uint8_t* QoiDecode_Image(const uint8_t* data, size_t size, int32_t* width, int32_t* height)
{
    if (size < kQoiHeaderSize || QoiDecode_Word(data) != kQoiMagic) return nullptr;
    const int32_t w = QoiDecode_Half(data + 4);
    const int32_t h = QoiDecode_Half(data + 6);
    const uint64_t pixelCount = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if (!Image_SizeAllowed(w, h) || pixelCount > (size - kQoiHeaderSize) * kQoiPixelsPerByte) return nullptr;
    uint8_t* pixels = Image_AllocPixels(w, h, true);
    if (pixels == nullptr) return nullptr;
    QoiDecode_Ops(data + kQoiHeaderSize, size - kQoiHeaderSize, pixels, pixelCount);
    *width = w;
    *height = h;
    return pixels;
}

// The bzip2 stream, at most `limit` bytes of it, into a block that grows
// as the stream gives bytes (a header's size alone allocates nothing). False
// for a damaged stream, one that ends early or one that passes the limit.
bool QoiDecode_Unpack(const uint8_t* packed, uint32_t packedSize, uint32_t limit, uint8_t** out, uint32_t* length)
{
    *out = nullptr;
    *length = 0;
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 1) != BZ_OK) return false;
    stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(packed));
    stream.avail_in = packedSize;
    uint8_t* block = nullptr;
    uint64_t capacity = 0;
    uint64_t used = 0;
    int result = BZ_OK;
    for (;;) {
        if (used == capacity) {
            // One byte past the limit shows a stream that passes it.
            const uint64_t most = uint64_t{limit} + 1;
            const uint64_t grown = std::min(std::max<uint64_t>(capacity * 2, 1 << 16), most);
            if (grown == capacity) break;
            auto* larger = static_cast<uint8_t*>(MemoryManager::TryAlloc(grown, __FILE__, __LINE__, false));
            if (larger == nullptr) break;
            if (block != nullptr) std::memcpy(larger, block, used);
            MM_Free(block);
            block = larger;
            capacity = grown;
        }
        stream.next_out = reinterpret_cast<char*>(block + used);
        stream.avail_out = static_cast<unsigned int>(capacity - used);
        const unsigned int inBefore = stream.avail_in;
        result = BZ2_bzDecompress(&stream);
        const uint64_t made = (capacity - used) - stream.avail_out;
        used += made;
        if (result != BZ_OK) break;
        // All the data taken and nothing more made: the stream ends early.
        if (made == 0 && stream.avail_in == inBefore) break;
    }
    BZ2_bzDecompressEnd(&stream);
    if (result != BZ_STREAM_END || used > limit) {
        MM_Free(block);
        return false;
    }
    *out = block;
    *length = static_cast<uint32_t>(used);
    return true;
}

}  // namespace

bool Image_GetQOISize(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    if (data == nullptr || size < kQoiHeaderSize) {
        *width = -1;
        *height = -1;
        return false;
    }
    *width = QoiDecode_Half(data + 4);
    *height = QoiDecode_Half(data + 6);
    return true;
}

uint8_t* Image_DecodeQOI(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool /*flag*/)
{
    *width = -1;
    *height = -1;
    if (data == nullptr || size < kQoiHeaderSize) return nullptr;
    const uint32_t magic = QoiDecode_Word(data);
    if (magic == kQoiMagic) return QoiDecode_Image(data, size, width, height);
    if (magic != kQoiBzip2Magic) return nullptr;
    // The unpacked image must fit what its own sizes can need.
    const int32_t outerWidth = QoiDecode_Half(data + 4);
    const int32_t outerHeight = QoiDecode_Half(data + 6);
    const uint32_t unpackedSize = QoiDecode_Word(data + 8);
    if (!Image_SizeAllowed(outerWidth, outerHeight) || unpackedSize < kQoiHeaderSize ||
        unpackedSize > kQoiHeaderSize + static_cast<uint64_t>(outerWidth) * outerHeight * kQoiMaxBytesPerPixel)
        return nullptr;
    uint8_t* unpacked = nullptr;
    uint32_t unpackedLength = 0;
    uint8_t* pixels = nullptr;
    if (QoiDecode_Unpack(data + kQoiHeaderSize, size - kQoiHeaderSize, unpackedSize, &unpacked, &unpackedLength) &&
        unpackedLength >= kQoiHeaderSize && QoiDecode_Half(unpacked + 4) == outerWidth &&
        QoiDecode_Half(unpacked + 6) == outerHeight)
        pixels = QoiDecode_Image(unpacked, unpackedLength, width, height);
    MM_Free(unpacked);
    return pixels;
}

void Image_FreeQOI(uint8_t* pixels) { MM_Free(pixels); }
