// What the string built-in files share: stepping over characters, building
// result texts, and new arrays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runner/core/value/value.h"

namespace string_builtins {

// Bytes of the character whose lead byte is given: continuation bytes met as
// lead bytes step by 2 or 3 like any other lead byte.
inline size_t LeadLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xF8) == 0xF0) return 4;
    return (lead & 0x20) != 0 ? 3 : 2;
}

// The start of the next character. A character cut short by the terminator
// ends at the terminator, and at the terminator itself nothing moves, so no
// walk leaves the text.
inline const char* NextChar(const char* p)
{
    if (*p == '\0') return p;
    const size_t length = LeadLength(static_cast<unsigned char>(*p));
    ++p;
    for (size_t i = 1; i < length && *p != '\0'; ++i) ++p;
    return p;
}

// Skips up to count characters. False when the terminator came before all of
// them were skipped; the cursor is left where the walk stopped.
inline bool SkipChars(const char** cursor, int64_t count)
{
    const char* p = *cursor;
    for (int64_t i = 0; i < count; ++i) {
        if (*p == '\0') {
            *cursor = p;
            return false;
        }
        p = NextChar(p);
    }
    *cursor = p;
    return true;
}

// Characters from the start of the text up to (not including) end.
int32_t CountChars(const char* text, const char* end);

// The white space of the trims.
bool UTF8_IsSpace(uint32_t codePoint);

// A text collected in one growing buffer from the memory manager and handed
// over without a copy. The buffer is freed if it is never handed over, also
// when an error throws out of the built-in.
class TextBuilder {
public:
    explicit TextBuilder(size_t reserve);
    ~TextBuilder();
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    void Append(const char* text, size_t length);
    void Append(const char* text);
    // Room for n more bytes; the caller writes there and then calls Advance(n).
    char* Reserve(size_t n);
    void Advance(size_t n) { m_length += n; }
    size_t Length() const { return m_length; }
    // The bytes written so far (not terminated); valid until the next append.
    char* Data() { return m_base; }
    void Truncate(size_t length) { m_length = length < m_length ? length : m_length; }

    // The value (undefined or released by the caller) becomes a new string
    // owning the text, trimmed to its length.
    void MoveTo(RValue* result);
    // The zero-terminated text, from the memory manager, for the caller to free.
    char* Release();

private:
    char* m_base = nullptr;
    size_t m_capacity = 0;
    size_t m_length = 0;
};

// The value becomes a new string that owns text (from the memory manager,
// zero-terminated after length bytes).
void AdoptText(RValue* result, char* text, size_t length);
// The value becomes a new string holding a copy of length bytes of text.
void SetTextRange(RValue* result, const char* text, size_t length);

// The value becomes a new array of length elements, all the real 0, tagged by
// the scope that is writing arrays; answers the record.
RefArray* SetNewArray(RValue* result, int32_t length);

}  // namespace string_builtins
