// One value of a text form: its kind word and payload, written in the
// current generation and read in any of them.
#include <cstring>

#include "runner/collections/ds_text.h"
#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/encoding/memory_stream.h"

namespace {

// Bytes the smallest value takes: a kind word.
constexpr int64_t kMinValueBytes = 4;

bool IsUnsupported(uint32_t kind)
{
    if (kind > VALUE_REF) return true;
    switch (kind) {
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
    case VALUE_NULL:
    case VALUE_ITERATOR: return true;
    default: return false;
    }
}

void WriteAt(CStream* stream, const RValue* value, int32_t depth, const RefArray** path)
{
    const uint32_t kind = value->kind & KIND_MASK;
    if (kind == VALUE_ARRAY && value->arr != nullptr) {
        // An array inside itself would write for ever: that occurrence is undefined.
        bool cycle = depth >= kDsTextMaxDepth;
        for (int32_t i = 0; i < depth && !cycle; ++i) cycle = path[i] == value->arr;
        if (cycle) {
            stream->WriteInt32(VALUE_UNDEFINED);
            return;
        }
    }
    stream->WriteInt32(static_cast<int32_t>(kind));
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL: stream->WriteDouble(value->real); break;
    case VALUE_STRING:
        if (value->str != nullptr)
            stream->WriteString(value->str->Text(), value->str->Length());
        else
            stream->WriteString(nullptr);
        break;
    case VALUE_ARRAY: {
        const RefArray* array = value->arr;
        const int32_t length = array != nullptr ? array->m_length : 0;
        stream->WriteInt32(length);
        if (length == 0) break;
        path[depth] = array;
        for (int32_t i = 0; i < length; ++i) WriteAt(stream, &array->m_pItems[i], depth + 1, path);
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF: stream->WriteInt64(value->v64); break;
    case VALUE_UNDEFINED: break;
    case VALUE_INT32: stream->WriteInt32(value->v32); break;
    default: g_DebugConsole->Output("Attempting to WriteValue for unsupported type %d\n", value->kind); break;
    }
}

// A count read from the data, cut to what the bytes left can hold.
int32_t BoundedCount(CStream* stream, int64_t bytesEach)
{
    const int32_t count = stream->ReadInt32();
    if (count < 0) return 0;
    const int64_t most = stream->BytesLeft() / bytesEach;
    return static_cast<int32_t>(count < most ? count : most);
}

// out := a new array of n elements, each the real 0.
RefArray* NewArray(RValue* out, int32_t n)
{
    RefArray* made = Array_Create();
    made->m_ownerTag = g_CurrentArrayOwner;
    if (n > 0) Array_GrowToInclude(made, n - 1);
    out->arr = made;
    out->flags = 0;
    out->kind = VALUE_ARRAY;
    return made;
}

void ReadAt(RValue* out, CStream* stream, int32_t mode, int32_t depth);

// Fills the array's elements from the stream, each read in the mode.
void ReadElements(RefArray* array, CStream* stream, int32_t mode, int32_t depth)
{
    GCContextScope filling(array->m_pOwner);
    for (int32_t i = 0; i < array->m_length; ++i) {
        RValue element;
        RValue_InitUndefined(&element);
        ReadAt(&element, stream, mode, depth + 1);
        RValue_Assign(&array->m_pItems[i], &element);
        RValue_Release(&element);
    }
}

// Rows, each a length word and that many values: an array of arrays.
void ReadRows(RValue* out, CStream* stream, int32_t rows, int32_t mode, int32_t depth)
{
    RefArray* outer = NewArray(out, rows);
    GCContextScope filling(outer->m_pOwner);
    for (int32_t r = 0; r < rows; ++r) {
        RValue row;
        RefArray* inner = NewArray(&row, BoundedCount(stream, kMinValueBytes));
        ReadElements(inner, stream, mode, depth + 1);
        RValue_Assign(&outer->m_pItems[r], &row);
        RValue_Release(&row);
    }
}

void ReadString(RValue* out, CStream* stream)
{
    char* text = stream->ReadString();
    RValue_InitString(out, text != nullptr ? text : "");
    MM_Free(text);
}

void ReadArray(RValue* out, CStream* stream, int32_t mode, int32_t depth)
{
    if (depth >= kDsTextMaxDepth) {
        // Nesting this deep is no record the writer makes: the rest is dropped.
        stream->Seek(0, 2);
        return;
    }
    if (mode == DS_READ_GENERATION1) {
        ReadRows(out, stream, BoundedCount(stream, kMinValueBytes), mode, depth);
        return;
    }
    const int32_t count = BoundedCount(stream, kMinValueBytes);
    if (mode == DS_READ_GENERATION2) {
        if (count == 1) {
            ReadElements(NewArray(out, BoundedCount(stream, kMinValueBytes)), stream, mode, depth);
            return;
        }
        ReadRows(out, stream, count, mode, depth);
        return;
    }
    ReadElements(NewArray(out, count), stream, mode, depth);
}

void ReadLegacy(RValue* out, CStream* stream, uint32_t kindWord)
{
    const double number = stream->ReadDouble();
    char* text = stream->ReadString();
    // A string record keeps its text; every other record its number.
    if (kindWord == VALUE_STRING)
        RValue_InitString(out, text != nullptr ? text : "");
    else
        RValue_InitReal(out, number);
    MM_Free(text);
}

void ReadGeneration1(RValue* out, CStream* stream, uint32_t kindWord, int32_t depth)
{
    switch (kindWord) {
    case VALUE_REAL: RValue_InitReal(out, stream->ReadDouble()); break;
    case VALUE_STRING: ReadString(out, stream); break;
    case VALUE_ARRAY: ReadArray(out, stream, DS_READ_GENERATION1, depth); break;
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        // No payload in this generation: the kind with a zero payload.
        out->v64 = 0;
        out->kind = kindWord;
        break;
    default: break;  // every other word (marks included) carries nothing a value can be made of
    }
}

void ReadAt(RValue* out, CStream* stream, int32_t mode, int32_t depth)
{
    RValue_Release(out);
    RValue_InitUndefined(out);
    const auto kindWord = static_cast<uint32_t>(stream->ReadInt32());
    if (mode == DS_READ_LEGACY) {
        ReadLegacy(out, stream, kindWord);
        return;
    }
    if (mode == DS_READ_GENERATION1) {
        ReadGeneration1(out, stream, kindWord, depth);
        return;
    }
    if (IsUnsupported(kindWord)) {
        g_DebugConsole->Output("Attempting to ReadValue for unsupported type %d\n", static_cast<int32_t>(kindWord));
        return;
    }
    switch (kindWord) {
    case VALUE_REAL:
    case VALUE_BOOL:
        out->real = stream->ReadDouble();
        out->kind = kindWord;
        break;
    case VALUE_STRING: ReadString(out, stream); break;
    case VALUE_ARRAY: ReadArray(out, stream, mode, depth); break;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        out->v64 = stream->ReadInt64();
        out->kind = kindWord;
        break;
    case VALUE_INT32:
        out->v64 = 0;
        out->v32 = stream->ReadInt32();
        out->kind = kindWord;
        break;
    default: break;  // undefined
    }
}

// The digit as the colon text counts it: below 'A' from '0', else from '7'.
uint32_t HexDigit(char c) { return static_cast<uint32_t>(c < 'A' ? c - '0' : c - '7') & 0xF; }

}  // namespace

void WriteValue(CStream* stream, const RValue* value)
{
    const RefArray* path[kDsTextMaxDepth];
    WriteAt(stream, value, 0, path);
}

void ReadValue(RValue* out, CStream* stream, int32_t mode) { ReadAt(out, stream, mode, 0); }

int32_t DsText_Open(CStream* stream, const char* text)
{
    stream->FromHex(text);
    return stream->ReadInt32();
}

int32_t DsText_Mode(int32_t version, int32_t base, bool legacy)
{
    const int64_t generation = static_cast<int64_t>(version) - base;
    if (generation < 1 || generation > 3) return -1;
    if (legacy) return DS_READ_LEGACY;
    return generation == 1 ? DS_READ_GENERATION1 : generation == 2 ? DS_READ_GENERATION2 : DS_READ_CURRENT;
}

bool DsTextPositions::Make(int64_t count)
{
    if (count < 0) return false;
    if (count == 0) return true;
    // Cleared on allocation: a large block comes from the system already
    // zero, so positions the data never reaches cost no memory until used.
    m_pBlock = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
    return m_pBlock != nullptr;
}

DsTextPositions::~DsTextPositions() { MM_Free(m_pBlock); }

bool DsText_Spent(const CStream* stream) { return stream->BytesLeft() == 0; }

int32_t DsText_Capacity(int64_t values)
{
    constexpr int64_t kHeader = 16;
    constexpr int64_t kRealBytes = 12;
    constexpr int64_t kMost = 64 << 20;  // beyond this the stream grows as it needs
    const int64_t bytes = kHeader + (values > 0 ? values : 0) * kRealBytes;
    return static_cast<int32_t>(bytes < kMost ? bytes : kMost);
}

void DsText_Begin(CStream* stream, int32_t base) { stream->WriteInt32(base + DS_TEXT_GENERATION); }

char* DsText_Finish(const CStream* stream) { return stream->ToHex(); }

char* DS_ReadHexString(const char** cursor)
{
    const char* start = *cursor;
    size_t n = 0;
    while (start[n] != '\0' && start[n] != ',' && start[n] != ':') ++n;
    const size_t bytes = n / 2;
    auto* text = static_cast<char*>(MM_AllocClear(bytes + 1));
    for (size_t i = 0; i < bytes; ++i)
        text[i] = static_cast<char>(HexDigit(start[2 * i]) << 4 | HexDigit(start[2 * i + 1]));
    *cursor = start + 2 * bytes;
    return text;
}
