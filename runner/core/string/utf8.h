// Walking zero-terminated UTF-8 text.
//
// Nothing is validated: the lead byte alone decides a character's length
// (below 0x80 one byte, 11110xxx four, otherwise bit 0x20 three, else two).
// A sequence cut short by the terminator ends at the terminator, so no walk
// ever reads past the end of the text.
#pragma once

#include <cstdint>

// Writes 1 to 4 bytes and advances the cursor; no terminator is written.
// Code points from 0x10000 keep bits 0 to 20.
void UTF8_Encode(char** cursor, uint32_t codePoint);

// The code point at the cursor; the cursor moves past it (not past the terminator).
uint32_t UTF8_Next(const char** cursor);
// The code point at the position, without moving.
uint32_t UTF8_Decode(const char* position);

// Number of code points: the bytes that are not continuation bytes (10xxxxxx).
int32_t UTF8_Length(const char* text);

// 0 when the texts are equal code point by code point after lower-casing the low
// 16 bits of each; otherwise the difference of the first differing raw code
// points. Only for equality: the sign means nothing useful.
int32_t UTF8_CompareNoCase(const char* a, const char* b);

// 0 when the first n code points are equal (a ending early ends the comparison);
// otherwise the difference of the first differing code points.
int32_t UTF8_CompareN(const char* a, const char* b, int32_t n);

// The last code point equal to c1 or c2, or null.
const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2);
