/*
 * Turns a value into text by a recursive walk that appends to one growing buffer.
 * RValue_AppendString wraps the caller's three variables in a TextBuffer, and AppendValue picks a
 * routine by the value's kind; AppendArray calls AppendValue again for its elements. The nesting
 * count and the visited set belong to the whole process, so a toString that converts another value
 * in the middle of a walk sees them as they stand. VisitScope raises and lowers the two together,
 * which keeps them in step.
 */
#include "runner/core/value/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/held_value.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_text_hooks.h"
#include "runner/core/value/visited_set.h"

namespace {

// Arrays and structs whose contents are being converted; strings inside them
// are quoted.
int32_t s_nesting = 0;

class TextBuffer {
public:
    TextBuffer(char** cursor, char** base, int32_t* capacity) : m_cursor(cursor), m_base(base), m_capacity(capacity) {}

    // The text must not lie inside the buffer, because a reallocation may move it. With capacity
    // 10, 6 characters used and 5 to add, 12 bytes are needed, so the buffer grows to 20.
    void Append(const char* text, size_t length)
    {
        // Measured before the reallocation, since the old cursor means nothing once the block has
        // moved.
        const size_t used = *m_base != nullptr ? static_cast<size_t>(*m_cursor - *m_base) : 0;
        if (*m_base == nullptr || used + 1 + length > static_cast<size_t>(*m_capacity)) {
            // With capacity 0 doubling gives 0, so the second term sets the size.
            const size_t grown = std::max(static_cast<size_t>(*m_capacity) * 2, used + length + 1);
            *m_base = static_cast<char*>(MM_ReAlloc(*m_base, grown));
            *m_capacity = static_cast<int32_t>(grown);
            *m_cursor = *m_base + used;
        }
        // The cursor stands on the old terminator, which the new text overwrites.
        std::memcpy(*m_cursor, text, length);
        *m_cursor += length;
        **m_cursor = '\0';
    }
    void Append(const char* text) { Append(text, std::strlen(text)); }
    void AppendRange(const char* text, const char* end) { Append(text, static_cast<size_t>(end - text)); }

private:
    char** m_cursor;
    char** m_base;
    int32_t* m_capacity;
};

// An array record or object whose contents are being converted, for the life of a scope.
class VisitScope {
public:
    explicit VisitScope(const void* key) : m_key(VisitedSet_KeyOf(key)), m_position(VisitedSet_Insert(m_key))
    {
        ++s_nesting;
    }
    ~VisitScope()
    {
        --s_nesting;
        // Scopes opened inside this one have taken their keys out again by now, so the position
        // normally fits; the key covers the case where it does not.
        VisitedSet_Remove(m_position, m_key);
    }
    // A copy would remove the key and lower the nesting count a second time.
    VisitScope(const VisitScope&) = delete;
    VisitScope& operator=(const VisitScope&) = delete;

private:
    // Must stay declared before m_position: members are initialised in declaration order, and the
    // insert reads m_key.
    uint64_t m_key;
    int32_t m_position;
};

void AppendValue(TextBuffer& out, const RValue* value);

// Whole numbers show without decimals and others with two: 3.0 gives "3", 2.5 gives "2.50" and
// 0.001 gives "0.00".
void AppendReal(TextBuffer& out, double real)
{
    if (std::isnan(real)) return out.Append("NaN");
    if (std::isinf(real)) return out.Append(real < 0 ? "-inf" : "inf");
    // Every finite double fits: at most 309 integer digits, a sign and ".00".
    char text[320];
    const int64_t truncated = Real_TruncateToInt64(real);
    // A number too large for int64 fails this comparison and takes the fixed form: 1e20 ends in
    // ".00".
    if (static_cast<double>(truncated) == real)
        out.AppendRange(text, std::to_chars(text, text + sizeof text, truncated).ptr);
    else
        out.AppendRange(text, std::to_chars(text, text + sizeof text, real, std::chars_format::fixed, 2).ptr);
}

void AppendString(TextBuffer& out, const RefString* record)
{
    if (record == nullptr || record->Text() == nullptr) return;
    // Only text at the outermost level goes out bare; a string in an array gets quotes, and its
    // own characters are copied unchanged.
    if (s_nesting == 0) return out.Append(record->Text());
    out.Append("\"", 1);
    out.Append(record->Text());
    out.Append("\"", 1);
}

void AppendArray(TextBuffer& out, const RefArray* array)
{
    // A value of kind array without a record shows as an empty array would.
    if (array == nullptr) return out.Append("[  ]");
    // Must come before the scope is opened, or the array would find its own key. An array that
    // appears twice side by side is no recursion, because its first scope has ended by then.
    if (VisitedSet_Contains(VisitedSet_KeyOf(array))) return out.Append("\"Warning: recursive array found\"");
    VisitScope visit(array);
    out.Append("[ ");
    // The length is read on every pass: a struct's toString may change the array.
    for (int32_t i = 0; i < array->m_length; ++i) {
        if (i > 0) out.Append(",", 1);
        HeldValue element;
        Array_ReadElementForText(array, i, &element.value);
        AppendValue(out, &element.value);
    }
    out.Append(" ]");
}

void AppendObject(TextBuffer& out, OVObjectBase* object)
{
    if (object == nullptr) return out.Append("null");
    if (VisitedSet_Contains(VisitedSet_KeyOf(object))) return out.Append("\"Warning: recursive struct found\"");
    // Opened before toString runs, so that a toString which converts its own object gets the
    // warning instead of calling itself without end.
    VisitScope visit(object);
    HeldValue result;
    // The result is appended without quotes, even inside an array. A result of another kind adds
    // nothing.
    if (Struct_ToStringForText(object, &result.value) && RValue_Kind(&result.value) == VALUE_STRING &&
        result.value.str != nullptr && result.value.str->Text() != nullptr)
        out.Append(result.value.str->Text());
}

void AppendInteger(TextBuffer& out, int64_t integer)
{
    // The longest int64, -9223372036854775808, takes 20 characters; to_chars writes no terminator,
    // hence the range.
    char text[24];
    out.AppendRange(text, std::to_chars(text, text + sizeof text, integer).ptr);
}

void AppendValue(TextBuffer& out, const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_UNSET: Error_Show("STRING argument is unset"); return;
    case VALUE_REAL: return AppendReal(out, value->real);
    case VALUE_STRING: return AppendString(out, value->str);
    case VALUE_ARRAY: return AppendArray(out, value->arr);
    case VALUE_PTR: {
        if (value->ptr == nullptr) return out.Append("null");
        char text[32];
        std::snprintf(text, sizeof text, "%p", value->ptr);
        return out.Append(text);
    }
    case VALUE_UNDEFINED: return out.Append("undefined");
    case VALUE_OBJECT: return AppendObject(out, value->obj);
    case VALUE_INT32: return AppendInteger(out, value->v32);
    case VALUE_INT64: return AppendInteger(out, value->v64);
    case VALUE_BOOL: return out.Append(value->v64 != 0 ? "1" : "0", 1);
    case VALUE_REF: {
        char text[64];
        std::snprintf(text, sizeof text, "ref %s %d", RefType_Name(RValue_RefType(value)), RValue_RefIndex(value));
        return out.Append(text);
    }
    default: return;  // vectors, accessors, null, iterators and unknown kinds have no text
    }
}

}  // namespace

void RValue_AppendString(char** cursor, char** base, int32_t* capacity, const RValue* value)
{
    TextBuffer out(cursor, base, capacity);
    // Some kinds append nothing, so this makes the buffer exist first: a null base with capacity 0
    // becomes one byte holding the terminator.
    out.Append("", size_t{0});
    AppendValue(out, value);
}
