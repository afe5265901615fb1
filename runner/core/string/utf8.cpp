/*
 * Encodes, decodes, counts, compares and searches UTF-8 text. The comparisons step through both
 * texts with the same forward decoder, which stays on the terminator; the backward search finds
 * each character's start and decodes there. Counting decodes nothing and only tallies continuation
 * bytes.
 */
#include "runner/core/string/utf8.h"

#include <cstring>

#include "platform/kernel/locale_text.h"

namespace {

inline bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Number of bytes of the character that starts with this byte.
inline int SequenceLength(unsigned char lead)
{
    // C3 gives 2, E2 gives 3 and F0 gives 4. A stray continuation byte is treated as a lead too:
    // 80 gives 2 and A0 gives 3.
    if (lead < 0x80) return 1;
    if ((lead & 0xF8) == 0xF0) return 4;
    return (lead & 0x20) != 0 ? 3 : 2;
}

// Case mapping is fixed to the C.UTF-8 tables, whatever locale the process has
// switched to; the plain "C" locale's towlower knows ASCII only.
inline uint32_t LowerLow16(uint32_t codePoint) { return LocaleText_ToLower(codePoint & 0xFFFF); }

// Decoded values have at most 21 bits, so neither the casts nor the subtraction can overflow.
inline int32_t Difference(uint32_t a, uint32_t b) { return static_cast<int32_t>(a) - static_cast<int32_t>(b); }

}  // namespace

// The caller must have room for up to four bytes. U+00E9 becomes C3 A9; surrogate values are
// written as three bytes like their neighbours.
void UTF8_Encode(char** cursor, uint32_t codePoint)
{
    auto* out = reinterpret_cast<unsigned char*>(*cursor);
    if (codePoint < 0x80) {
        *out++ = static_cast<unsigned char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | ((codePoint >> 18) & 0x07));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    }
    *cursor = reinterpret_cast<char*>(out);
}

uint32_t UTF8_Next(const char** cursor)
{
    const auto* in = reinterpret_cast<const unsigned char*>(*cursor);
    const unsigned char lead = *in;
    if (lead < 0x80) {
        // Staying on the terminator lets a caller ask again and get 0 again.
        if (lead != 0) ++in;
        *cursor = reinterpret_cast<const char*>(in);
        return lead;
    }
    const int length = SequenceLength(lead);
    // The mask keeps the lead's payload bits. For E2 82 AC the value runs 0x2, 0x82, 0x20AC.
    uint32_t codePoint = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    ++in;
    // The zero test stops a truncated sequence at the terminator; other bytes give their low six
    // bits, whether or not they are continuation bytes.
    for (int i = 1; i < length && *in != 0; ++i, ++in) codePoint = (codePoint << 6) | (*in & 0x3F);
    *cursor = reinterpret_cast<const char*>(in);
    return codePoint;
}

uint32_t UTF8_Decode(const char* position) { return UTF8_Next(&position); }

int32_t UTF8_Length(const char* text)
{
    // The length is found first, so the word loop below can stay within the text.
    const size_t bytes = std::strlen(text);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + bytes;
    size_t continuations = 0;
    while (p < end && (reinterpret_cast<uintptr_t>(p) & 7) != 0) continuations += IsContinuation(*p++);
    // A continuation byte has bit 7 set and bit 6 clear; shifting left by one
    // puts each byte's bit 6 under its bit 7.
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    // The loop before this one reaches an 8-byte boundary, and the one after it takes the last
    // bytes, fewer than eight.
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // Byte A9 has bit 7 set and bit 6 clear, so it leaves one bit to count; C3 has both set
        // and leaves none. The bit shifted in from a neighbouring byte lands on bit 0, which the
        // mask drops.
        continuations += static_cast<size_t>(__builtin_popcountll(word & ~(word << 1) & kHighBits));
    }
    while (p < end) continuations += IsContinuation(*p++);
    return static_cast<int32_t>(bytes - continuations);
}

int32_t UTF8_CompareNoCase(const char* a, const char* b)
{
    for (;;) {
        const uint32_t ca = UTF8_Next(&a);
        const uint32_t cb = UTF8_Next(&b);
        // When both texts end together the difference is 0, the only way this function answers
        // equal.
        if (ca == 0 || cb == 0) return Difference(ca, cb);
        // Identical code points skip the case mapping.
        if (ca != cb && LowerLow16(ca) != LowerLow16(cb)) return Difference(ca, cb);
    }
}

int32_t UTF8_CompareN(const char* a, const char* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t ca = UTF8_Next(&a);
        const uint32_t cb = UTF8_Next(&b);
        if (ca != cb) return Difference(ca, cb);
        // The values are equal here, so both texts have ended. Going on would only compare
        // terminators.
        if (ca == 0) break;
    }
    return 0;
}

const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2)
{
    const char* p = text + std::strlen(text);
    while (p > text) {
        --p;
        while (p > text && IsContinuation(static_cast<unsigned char>(*p))) --p;
        // The step back may pass any number of continuation bytes, and decoding then reads forward
        // from the byte where it stopped.
        const uint32_t codePoint = UTF8_Decode(p);
        if (codePoint == c1 || codePoint == c2) return p;
    }
    return nullptr;
}
