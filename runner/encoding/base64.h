// Base64 with the standard alphabet and "=" padding. Encoding is strict;
// decoding is lenient: it stops quietly at the first character outside the
// alphabet, and a short last group gives one byte less than its characters.
#pragma once

#include <cstdint>

// Writes the text and a zero byte (when there is room for it). A capacity
// below the characters needed is a runtime error, and then only an empty
// text is written.
void Base64_EncodeBytes(const void* bytes, int64_t length, char* out, int64_t capacity);
// Judged by the length of the text and its last group only.
int64_t Base64_DecodedLength(const char* text);
// Decodes into out, dropping what does not fit; answers the bytes stored
// (the terminator not counted).
int64_t Base64_DecodeToMemory(const char* text, int64_t capacity, void* out, bool zeroTerminate);
