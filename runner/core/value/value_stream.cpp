#include "runner/core/value/value_stream.h"

#include <cstring>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/gc/gc.h"
#include "runner/core/value/value.h"

// --- the in-memory stream ----------------------------------------------------------

void MemoryValueStream::WriteLittleEndian(uint64_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t MemoryValueStream::ReadLittleEndian(int byteCount)
{
    if (m_bytes.size() - m_readPosition < static_cast<size_t>(byteCount)) {
        m_readPosition = m_bytes.size();
        return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < byteCount; ++i) value |= static_cast<uint64_t>(m_bytes[m_readPosition++]) << (8 * i);
    return value;
}

void MemoryValueStream::WriteF64(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    WriteU64(bits);
}

double MemoryValueStream::ReadF64()
{
    const uint64_t bits = ReadU64();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void MemoryValueStream::WriteString(const char* text)
{
    if (text != nullptr) m_bytes.insert(m_bytes.end(), text, text + std::strlen(text));
    m_bytes.push_back(0);
}

const char* MemoryValueStream::ReadString()
{
    const size_t left = m_bytes.size() - m_readPosition;
    if (left == 0) return String_Empty;
    const uint8_t* start = m_bytes.data() + m_readPosition;
    if (const void* end = std::memchr(start, 0, left)) {
        m_readPosition += static_cast<size_t>(static_cast<const uint8_t*>(end) - start) + 1;
        return reinterpret_cast<const char*>(start);
    }
    // Text cut short by the end of the stream: what there is, terminated here.
    m_unterminatedText.assign(reinterpret_cast<const char*>(start), left);
    m_readPosition = m_bytes.size();
    return m_unterminatedText.c_str();
}

// --- values ------------------------------------------------------------------------

namespace {

// The arrays being written, innermost first, to find one that contains itself.
struct ArrayChain {
    const RefArray* array;
    const ArrayChain* outer;

    bool Contains(const RefArray* wanted) const
    {
        for (const ArrayChain* link = this; link != nullptr; link = link->outer)
            if (link->array == wanted) return true;
        return false;
    }
};

void WriteValue(const RValue* value, ValueStream* buffer, const ArrayChain* writing)
{
    buffer->WriteU32(value->kind);
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: buffer->WriteF64(value->real); break;
    case VALUE_STRING: {
        const char* text = RValue_GetStringOrEmpty(value);
        buffer->WriteString(text != nullptr ? text : String_Empty);
        break;
    }
    case VALUE_ARRAY: {
        const RefArray* array = value->arr;
        if (array == nullptr || (writing != nullptr && writing->Contains(array))) {
            buffer->WriteS32(0);
            break;
        }
        buffer->WriteS32(array->m_length);
        const ArrayChain inner{array, writing};
        for (int32_t i = 0; i < array->m_length; ++i) WriteValue(&array->m_pItems[i], buffer, &inner);
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF: buffer->WriteU64(static_cast<uint64_t>(value->v64)); break;
    case VALUE_INT32: buffer->WriteS32(value->v32); break;
    default: break;
    }
}

// Deeper than any array a game writes, and shallow enough that reading it
// stays far inside a thread's stack whatever the build.
constexpr int32_t kMaxArrayDepth = 4096;

// Reads the stream to its end and once past it, so that the reader of the
// whole record sees it fail rather than read on from the wrong place.
void DrainStream(ValueStream* buffer)
{
    while (buffer->BytesLeft() >= 8) buffer->ReadU64();
    buffer->ReadU64();
}

void ReadValue(RValue* value, ValueStream* buffer, int32_t depth);

void ReadArrayElements(RValue* value, ValueStream* buffer, int32_t depth)
{
    RefArray* array = Array_Create();
    value->arr = array;
    GC_WriteBarrier(GCContext_Top(), array->m_pOwner);
    const int32_t count = buffer->ReadS32();
    if (count <= 0) return;
    // Every element is at least its kind word: a count the rest of the
    // stream cannot hold is refused before anything is allocated for it.
    if (static_cast<size_t>(count) > buffer->BytesLeft() / 4) {
        g_DebugConsole->Output("Saved array holds a count of %d that does not fit\n", count);
        DrainStream(buffer);
        return;
    }
    if (depth >= kMaxArrayDepth) {
        g_DebugConsole->Output("Saved array nests deeper than %d levels\n", kMaxArrayDepth);
        DrainStream(buffer);
        return;
    }
    Array_GrowToInclude(array, count - 1);
    GCContextScope context(array->m_pOwner);
    for (int32_t i = 0; i < count; ++i) ReadValue(&array->m_pItems[i], buffer, depth + 1);
}

void ReadValue(RValue* value, ValueStream* buffer, int32_t depth)
{
    value->v64 = 0;
    value->kind = static_cast<uint32_t>(buffer->ReadS32());
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: value->real = buffer->ReadF64(); break;
    case VALUE_STRING: {
        const uint32_t kind = value->kind;
        RValue_InitString(value, buffer->ReadString());
        value->kind = kind;
        break;
    }
    case VALUE_ARRAY: ReadArrayElements(value, buffer, depth); break;
    case VALUE_PTR:
        // The pointee was not made by this run: nothing may delete it.
        value->flags &= ~VALUE_FLAG_OWNED;
        value->v64 = static_cast<int64_t>(buffer->ReadU64());
        break;
    case VALUE_INT64:
    case VALUE_REF: value->v64 = static_cast<int64_t>(buffer->ReadU64()); break;
    case VALUE_INT32: value->v32 = buffer->ReadS32(); break;
    default: break;
    }
}

}  // namespace

void RValue_WriteToBuffer(const RValue* value, ValueStream* buffer) { WriteValue(value, buffer, nullptr); }

void RValue_ReadFromBuffer(RValue* value, ValueStream* buffer) { ReadValue(value, buffer, 0); }

int32_t Buffer_ReadInt32Value(ValueStream* buffer) { return buffer->ReadS32(); }
