// The operators' texts: the result strings they build and the type-error message.
#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_operators.h"
#include "runner/core/value/value_operators_internal.h"
#include "runner/core/value/value_text.h"

namespace {

// A value's text form for a message; freed even when the message throws.
class ValueText {
public:
    explicit ValueText(const RValue* value) { RValue_AppendString(&m_cursor, &m_base, &m_capacity, value); }
    ~ValueText() { MM_Free(m_base); }
    ValueText(const ValueText&) = delete;
    ValueText& operator=(const ValueText&) = delete;

    const char* Text() const { return m_base; }

private:
    char* m_cursor = nullptr;
    char* m_base = nullptr;
    int32_t m_capacity = 0;
};

}  // namespace

void SetOwnedText(RValue* target, char* text, size_t length)
{
    auto* record = static_cast<RefString*>(MM_AllocClear(sizeof(RefString)));
    record->m_pText = text;
    record->m_refCount = 1;
    record->m_length = static_cast<uint32_t>(length) & ~RefString::NOT_OWNED;
    RValue_Release(target);
    target->str = record;
    target->kind = VALUE_STRING;
}

void RValue_RepeatString(RValue* target, const RValue* string)
{
    const int32_t count = RValue_ToInt32(target);
    // A record may hold no text, which repeats as an empty one.
    const char* piece = RValue_TextOrEmpty(string);
    const size_t pieceLength = std::strlen(piece);
    const size_t length = count > 0 ? pieceLength * static_cast<size_t>(count) : 0;
    char* text = static_cast<char*>(MM_Alloc(length + 1));
    // Doubling the part already written keeps long repetitions to a few copies.
    if (length > 0) {
        std::memcpy(text, piece, pieceLength);
        size_t written = pieceLength;
        while (written < length) {
            const size_t chunk = written < length - written ? written : length - written;
            std::memcpy(text + written, text, chunk);
            written += chunk;
        }
    }
    text[length] = '\0';
    SetOwnedText(target, text, length);
}

void RValue_TypeError(const char* operatorText, const RValue* left, const RValue* right)
{
    const ValueText leftText(left);
    const ValueText rightText(right);
    Error_Show("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", operatorText, leftText.Text(),
               static_cast<int>(RValue_Kind(left)), rightText.Text(), static_cast<int>(RValue_Kind(right)));
}
