// A growable text buffer; its text is always zero-terminated once it has data.
#pragma once

#include <cstdint>

struct RValue;

// The destructor frees the data, so a buffer on the stack is released on every exit.
struct CharBuffer {
    char* data = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;  // bytes before the terminator

    CharBuffer() = default;
    ~CharBuffer();
    CharBuffer(const CharBuffer&) = delete;
    CharBuffer& operator=(const CharBuffer&) = delete;
};

// Room for n more bytes and the terminator. Growth takes half as much again as
// the capacity (or as n, for a buffer without data), or half as much again as
// length + n when that is more. Answers the end of the text, where the caller
// writes; the caller then advances length and writes the terminator.
char* CharBuffer_Reserve(CharBuffer* buffer, int32_t n);
void CharBuffer_AppendText(CharBuffer* buffer, const char* text);
// Appends the decimal form of the number.
void CharBuffer_AppendInt(CharBuffer* buffer, int32_t number);
// Appends the value's text form.
void CharBuffer_AppendValue(CharBuffer* buffer, const RValue* value);
void CharBuffer_Free(CharBuffer* buffer);
