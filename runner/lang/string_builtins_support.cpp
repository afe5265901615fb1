/*
 * Counts characters, tests code points for white space, and builds the string and array values
 * that built-ins return. Text gathers in a TextBuilder buffer, which MoveTo passes through Release
 * to AdoptText, where a counted string record takes over the pointer itself. SetTextRange runs
 * that whole path for one byte range. The new value is complete before the old one in result is
 * released.
 */
#include <algorithm>
#include <cstring>

#include "runner/core/array/array_thing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/lang/string_builtins_internal.h"

namespace string_builtins {

// A character that end cuts through still counts as one, since p is tested only where a character
// starts.
int32_t CountChars(const char* text, const char* end)
{
    int32_t count = 0;
    for (const char* p = text; p < end && *p != '\0'; p = NextChar(p)) ++count;
    return count;
}

bool UTF8_IsSpace(uint32_t c)
{
    if ((c >= 9 && c <= 13) || c == 32) return true;
    if (c < 0x85) return false;
    if (c == 0x85 || c == 0xA0 || c == 0x1680 || c == 0x180E) return true;
    if (c >= 0x2000 && c <= 0x200D) return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

// --- TextBuilder ---------------------------------------------------------------------

TextBuilder::TextBuilder(size_t reserve)
{
    // The extra byte is for the terminator that Release writes, so even an empty builder has room
    // for it.
    m_capacity = reserve + 1;
    m_base = static_cast<char*>(MM_Alloc(m_capacity));
}

TextBuilder::~TextBuilder() { MM_Free(m_base); }

char* TextBuilder::Reserve(size_t n)
{
    const size_t needed = m_length + n + 1;
    if (needed > m_capacity) {
        m_capacity = std::max(m_capacity * 2, needed);
        m_base = static_cast<char*>(MM_ReAlloc(m_base, m_capacity));
    }
    // m_length is unchanged here: whoever writes through this pointer must add the bytes written,
    // as Append does.
    return m_base + m_length;
}

void TextBuilder::Append(const char* text, size_t length)
{
    if (length == 0) return;
    std::memcpy(Reserve(length), text, length);
    m_length += length;
}

void TextBuilder::Append(const char* text) { Append(text, std::strlen(text)); }

char* TextBuilder::Release()
{
    m_base[m_length] = '\0';
    char* text = m_base;
    m_base = nullptr;
    m_capacity = 0;
    m_length = 0;
    return text;
}

void TextBuilder::MoveTo(RValue* result)
{
    const size_t length = m_length;
    // Only a buffer that grew well past its text is worth a copy to trim it.
    if (m_capacity > length + 1 + 64) {
        // With a length of 100, a capacity of 201 is above 165 and shrinks to 101; a capacity of
        // 165 stays.
        m_base = static_cast<char*>(MM_ReAlloc(m_base, length + 1));
        m_capacity = length + 1;
    }
    AdoptText(result, Release(), length);
}

void AdoptText(RValue* result, char* text, size_t length)
{
    auto* record = static_cast<RefString*>(MM_AllocClear(sizeof(RefString)));
    record->m_pText = text;
    record->m_refCount = 1;
    record->m_length = static_cast<uint32_t>(length) & ~RefString::NOT_OWNED;
    RValue_Release(result);
    result->str = record;
    result->kind = VALUE_STRING;
}

void SetTextRange(RValue* result, const char* text, size_t length)
{
    // The bytes are copied before result is released, so text may lie inside the string result
    // still holds.
    TextBuilder builder(length);
    builder.Append(text, length);
    builder.MoveTo(result);
}

RefArray* SetNewArray(RValue* result, int32_t length)
{
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    if (length > 0) {
        array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(length)));
        array->m_length = length;
    }
    RValue_Release(result);
    result->arr = array;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    return array;
}

}  // namespace string_builtins
