#include "runner/encoding/base64.h"

#include <cstring>
#include <nettle/base64.h>

#include "runner/core/error/error.h"

namespace {

// The C-locale alphanumerics, whatever locale the process has switched to.
bool IsAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

int64_t AlphabetPrefix(const char* text, int64_t from)
{
    int64_t end = from;
    while (IsAlphabet(text[end])) ++end;
    return end - from;
}

// Bytes that would pass the limit are dropped.
struct DecodeSink {
    uint8_t* out;
    int64_t stored;

    void Put(const uint8_t* bytes, size_t count, int64_t limit)
    {
        for (size_t i = 0; i < count; ++i) {
            if (stored < limit) out[stored++] = bytes[i];
        }
    }
};

}  // namespace

void Base64_EncodeBytes(const void* bytes, int64_t length, char* out, int64_t capacity)
{
    if (length < 0) length = 0;
    const int64_t needed = (length + 2) / 3 * 4;
    if (capacity < needed) {
        Error_Show(
            "base64_encode:: error too small a buffer passed in to base64_encode, encoded size %d, buffer size %d\n",
            static_cast<int>(needed), static_cast<int>(capacity));
        if (capacity > 0) out[0] = '\0';
        return;
    }
    base64_encode_raw(out, static_cast<size_t>(length), static_cast<const uint8_t*>(bytes));
    if (needed < capacity) out[needed] = '\0';
}

int64_t Base64_DecodedLength(const char* text)
{
    const auto length = static_cast<int64_t>(std::strlen(text));
    const int64_t lastGroup = (length + 3) / 4 * 4 - 4;
    if (lastGroup < 0) return 0;
    // The first character of the last group is not looked at: it brings no
    // whole byte of its own.
    return AlphabetPrefix(text, lastGroup + 1) + lastGroup / 4 * 3;
}

int64_t Base64_DecodeToMemory(const char* text, int64_t capacity, void* out, bool zeroTerminate)
{
    DecodeSink sink{static_cast<uint8_t*>(out), 0};
    const int64_t characters = AlphabetPrefix(text, 0);
    if (characters == 0) {
        if (zeroTerminate && capacity >= 2) sink.out[0] = 0;
        return 0;
    }
    base64_decode_ctx decoder;
    base64_decode_init(&decoder);
    constexpr int64_t kChunk = 256;  // characters, whole groups
    uint8_t decoded[kChunk / 4 * 3];
    const int64_t whole = characters / 4 * 4;
    for (int64_t at = 0; at < characters; at += kChunk) {
        const int64_t count = characters - at < kChunk ? characters - at : kChunk;
        size_t produced = sizeof decoded;
        base64_decode_update(&decoder, &produced, decoded, static_cast<size_t>(count), text + at);
        // The bytes of a short last group keep one place free for the terminator.
        const size_t full = at + count <= whole ? produced : static_cast<size_t>((whole - at) / 4 * 3);
        sink.Put(decoded, full, capacity);
        sink.Put(decoded + full, produced - full, zeroTerminate ? capacity - 1 : capacity);
    }
    if (zeroTerminate && sink.stored < capacity) sink.out[sink.stored] = 0;
    return sink.stored;
}
