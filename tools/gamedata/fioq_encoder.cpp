// The encoder mirrors the runner's decoder: the same ops, the same index
// (stored after difference and colour ops only), the previous pixel
// starting as opaque black.
#include "tools/gamedata/fioq_encoder.h"

#include <bzlib.h>

#include <cstring>

namespace gamedata {
namespace {

// A default pixel is opaque black, which is what EncodeFioq needs for its first previous pixel.
struct FioqPixel {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const FioqPixel&) const = default;
};

// Least significant byte first: 0x01020304 goes out as 04 03 02 01.
void FioqEncode_PutWord(std::vector<uint8_t>* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Twelve bytes: magic, two 16-bit sides and a 32-bit word. Sides are cut to 16 bits here, so
// callers must have ruled out larger ones.
void FioqEncode_PutHeader(std::vector<uint8_t>* out, const char* magic, uint32_t width, uint32_t height,
                          uint32_t word)
{
    out->insert(out->end(), magic, magic + 4);
    out->push_back(static_cast<uint8_t>(width));
    out->push_back(static_cast<uint8_t>(width >> 8));
    out->push_back(static_cast<uint8_t>(height));
    out->push_back(static_cast<uint8_t>(height >> 8));
    FioqEncode_PutWord(out, word);
}

// Writes the pending run and leaves it at 0; a run of 0 writes nothing. Lengths 1 to 32 take one
// byte, and 33 to 8224 take two with 13 bits for length - 33: a run of 40 gives 60 07. Longer runs
// are split, so 8225 gives 7F FF and then 40.
void FioqEncode_FlushRun(std::vector<uint8_t>* out, uint32_t* run)
{
    while (*run > 0) {
        if (*run <= 32) {
            out->push_back(static_cast<uint8_t>(0x40 | (*run - 1)));
            *run = 0;
        } else {
            const uint32_t length = *run > 8224 ? 8224 : *run;
            const uint32_t value = length - 33;
            out->push_back(static_cast<uint8_t>(0x60 | (value >> 8)));
            out->push_back(static_cast<uint8_t>(value));
            *run -= length;
        }
    }
}

bool FioqEncode_Fits(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The difference wraps modulo 256 into -128..127: from 255 to 1 is +2, so steps across the end of
// the range stay small.
int32_t FioqEncode_Diff(uint8_t now, uint8_t before) { return static_cast<int8_t>(static_cast<uint8_t>(now - before)); }

// Tries the forms from shortest to longest, one, two and three bytes, so the order of the tests
// decides the size. Differences are stored as two's complement in their few bits: +1, 0, -1 with
// equal alpha gives 0x80 | 0x10 | 0 | 3 = 0x93.
void FioqEncode_PutPixel(std::vector<uint8_t>* out, const FioqPixel& p, const FioqPixel& previous)
{
    const int32_t dr = FioqEncode_Diff(p.r, previous.r);
    const int32_t dg = FioqEncode_Diff(p.g, previous.g);
    const int32_t db = FioqEncode_Diff(p.b, previous.b);
    const int32_t da = FioqEncode_Diff(p.a, previous.a);
    if (da == 0 && FioqEncode_Fits(dr, -2, 1) && FioqEncode_Fits(dg, -2, 1) && FioqEncode_Fits(db, -2, 1)) {
        out->push_back(static_cast<uint8_t>(0x80 | ((dr & 3) << 4) | ((dg & 3) << 2) | (db & 3)));
    } else if (da == 0 && FioqEncode_Fits(dr, -16, 15) && FioqEncode_Fits(dg, -8, 7) && FioqEncode_Fits(db, -8, 7)) {
        out->push_back(static_cast<uint8_t>(0xC0 | (dr & 31)));
        out->push_back(static_cast<uint8_t>(((dg & 15) << 4) | (db & 15)));
    } else if (FioqEncode_Fits(dr, -16, 15) && FioqEncode_Fits(dg, -16, 15) && FioqEncode_Fits(db, -16, 15) &&
               FioqEncode_Fits(da, -16, 15)) {
        const uint32_t bits = (static_cast<uint32_t>(dr & 31) << 15) | (static_cast<uint32_t>(dg & 31) << 10) |
                              (static_cast<uint32_t>(db & 31) << 5) | static_cast<uint32_t>(da & 31);
        out->push_back(static_cast<uint8_t>(0xE0 | (bits >> 16)));
        out->push_back(static_cast<uint8_t>(bits >> 8));
        out->push_back(static_cast<uint8_t>(bits));
    } else {
        // Whole channel values follow the flag byte, changed ones only: alpha going from 255 to
        // 128 alone gives F1 80.
        const uint8_t flags = static_cast<uint8_t>((p.r != previous.r ? 8 : 0) | (p.g != previous.g ? 4 : 0) |
                                                   (p.b != previous.b ? 2 : 0) | (p.a != previous.a ? 1 : 0));
        out->push_back(static_cast<uint8_t>(0xF0 | flags));
        if ((flags & 8) != 0) out->push_back(p.r);
        if ((flags & 4) != 0) out->push_back(p.g);
        if ((flags & 2) != 0) out->push_back(p.b);
        if ((flags & 1) != 0) out->push_back(p.a);
    }
}

}  // namespace

std::vector<uint8_t> EncodeFioq(const uint8_t* rgba, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> out;
    if (width > 0xFFFF || height > 0xFFFF) return out;
    FioqEncode_PutHeader(&out, "fioq", width, height, 0);
    FioqPixel index[64] = {};
    // The index starts as transparent black, not the struct's opaque default, so a first pixel of
    // 0, 0, 0, 0 already matches slot 0.
    for (FioqPixel& entry : index) entry.a = 0;
    FioqPixel previous;
    uint32_t run = 0;
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        const FioqPixel p{rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]};
        if (p == previous) {
            ++run;
            continue;
        }
        // The run covers pixels before this one, so its ops must go out first.
        FioqEncode_FlushRun(&out, &run);
        // The slot is below 64, so an index op is a byte under 0x40 and cannot be mistaken for a
        // run. Pixels sharing a slot replace each other, hence the full comparison.
        const uint32_t slot = (p.r ^ p.g ^ p.b ^ p.a) & 63u;
        if (index[slot] == p) {
            out.push_back(static_cast<uint8_t>(slot));
        } else {
            FioqEncode_PutPixel(&out, p, previous);
            index[slot] = p;
        }
        previous = p;
    }
    // An image that ends inside a run still has those pixels pending.
    FioqEncode_FlushRun(&out, &run);
    return out;
}

std::vector<uint8_t> EncodeFioqBzip2(const uint8_t* rgba, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> image = EncodeFioq(rgba, width, height);
    // Empty means a side was too large; an image without pixels still has its 12-byte header and
    // goes on.
    if (image.empty()) return image;
    // bzip2's own bound for its output: 1% more than the input, plus 600 bytes.
    std::vector<char> packed(image.size() + image.size() / 100 + 600);
    // Holds the buffer's capacity going in and the compressed length coming out.
    auto packedLength = static_cast<unsigned int>(packed.size());
    if (BZ2_bzBuffToBuffCompress(packed.data(), &packedLength, reinterpret_cast<char*>(image.data()),
                                 static_cast<unsigned int>(image.size()), 9, 0, 0) != BZ_OK)
        return {};
    std::vector<uint8_t> out;
    // The word holds the unpacked length, counting the inner "fioq" header, which is compressed
    // along with the pixels.
    FioqEncode_PutHeader(&out, "2zoq", width, height, static_cast<uint32_t>(image.size()));
    out.insert(out.end(), packed.begin(), packed.begin() + packedLength);
    return out;
}

}  // namespace gamedata
