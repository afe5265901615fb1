/*
 * Builds zero-terminated text in a block that grows on demand. The append functions turn their
 * input into bytes and a length and pass them to one helper, which reserves room, copies, advances
 * the length and writes the terminator again.
 */
#include "runner/core/string/char_buffer.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value_text.h"

namespace {

// The text must not lie inside this buffer, since reserving may free the old block before the
// copy.
void Append(CharBuffer* buffer, const char* text, size_t length)
{
    // The check comes before the cast, which could otherwise turn a huge length into a small or
    // negative one.
    if (length > static_cast<size_t>(INT32_MAX)) MemoryManager::ReportAllocFailure(length);
    char* end = CharBuffer_Reserve(buffer, static_cast<int32_t>(length));
    std::memcpy(end, text, length);
    buffer->length += static_cast<int32_t>(length);
    buffer->data[buffer->length] = '\0';
}

// The text form of a value, in a block freed even when building it throws.
struct ValueTextBlock {
    char* cursor = nullptr;
    char* base = nullptr;
    int32_t capacity = 0;
    ~ValueTextBlock() { MM_Free(base); }
};

}  // namespace

CharBuffer::~CharBuffer() { CharBuffer_Free(this); }

char* CharBuffer_Reserve(CharBuffer* buffer, int32_t n)
{
    if (n < 0) n = 0;
    const int64_t length = buffer->length;
    // The 1 keeps a byte for the terminator: with capacity 10 and length 6, three more bytes fit,
    // but a fourth forces growth to 15.
    if (buffer->data == nullptr || n > buffer->capacity - buffer->length - 1) {
        const int64_t needed = length + n;
        int64_t grown = static_cast<int64_t>(buffer->capacity != 0 ? buffer->capacity : n) * 3 / 2;
        if (grown < needed) grown = needed * 3 / 2;
        // The rule leaves a buffer of one byte no room for its terminator.
        if (grown < needed + 1) grown = needed + 1;
        if (grown > INT32_MAX) MemoryManager::ReportAllocFailure(static_cast<uint64_t>(grown));
        char* data = static_cast<char*>(MM_Alloc(static_cast<uint64_t>(grown)));
        if (buffer->data != nullptr) {
            std::memcpy(data, buffer->data, static_cast<size_t>(length));
            MM_Free(buffer->data);
        }
        data[length] = '\0';
        buffer->data = data;
        buffer->capacity = static_cast<int32_t>(grown);
    }
    return buffer->data + length;
}

void CharBuffer_AppendText(CharBuffer* buffer, const char* text)
{
    if (text == nullptr) text = "";
    Append(buffer, text, std::strlen(text));
}

void CharBuffer_AppendInt(CharBuffer* buffer, int32_t number)
{
    // The longest result, -2147483648, takes 11 characters and a terminator, so it fits.
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", number);
    Append(buffer, digits, static_cast<size_t>(length));
}

void CharBuffer_AppendValue(CharBuffer* buffer, const RValue* value)
{
    ValueTextBlock block;
    RValue_AppendString(&block.cursor, &block.base, &block.capacity, value);
    // The cursor stands at the end of the text, so its distance from base is the length.
    Append(buffer, block.base, static_cast<size_t>(block.cursor - block.base));
}

void CharBuffer_Free(CharBuffer* buffer)
{
    if (buffer->data != nullptr) MM_Free(buffer->data);
    // Clearing the fields lets the destructor run after an explicit call without freeing twice,
    // and lets the buffer be filled again.
    buffer->data = nullptr;
    buffer->capacity = 0;
    buffer->length = 0;
}
