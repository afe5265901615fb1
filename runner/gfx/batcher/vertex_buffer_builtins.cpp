// The vertex_* built-ins that make, open, close, freeze, submit, measure and
// fill vertex buffers; the writers are in vertex_writers.cpp.
#include <algorithm>
#include <cstring>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/vertex_buffers.h"
#include "runner/gfx/batcher/vertex_builtins.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/script/argument_getters.h"

namespace {

// Checks the arguments of script calls, turns them into vertex-buffer records and changes or draws
// those records. The built-ins share no state of their own: each finds its record through the
// vertex-buffer table, and the record's builderFormat and contentFormat tell whether it is open
// for writing and what its bytes mean. Data enters through vertex_begin and the writers, or is
// copied in whole by the from-buffer and update calls, which leave the buffer closed. Freezing and
// submitting need a closed buffer, so vertex_end must come first after a vertex_begin. Errors go
// to Error_Show and the call then returns early.
constexpr uint32_t kDefaultCapacity = 32768;
// Floor for the sizes passed by vertex_create_buffer_ext and for the first allocation of
// vertex_create_buffer_from_buffer, which trims it afterwards.
constexpr uint32_t kMinimumCapacity = 256;

// The index is not checked here; VertexBuffer_Get answers null for one out of range, so callers
// test the record.
int32_t VertexBufferIndexOf(RValue* args, int32_t index)
{
    return static_cast<int32_t>(Arg_GetRef(args, index, REFTYPE_VERTEX_BUFFER));
}

// Callers have already put -1 into the result, so it is released before being written again. A
// negative index, as VertexBuffer_Create gives on failure, comes out as the plain number -1 and
// not as a reference.
void VertexReturnBuffer(RValue& result, int32_t index)
{
    RValue_Release(&result);
    if (index < 0)
        RValue_InitReal(&result, -1.0);
    else
        RValue_InitRefTyped(&result, REFTYPE_VERTEX_BUFFER, index);
}

// Drops the writing state alone. The bytes, writeOffset, vertexCount and contentFormat stay, so
// the caller has to set those that changed.
void VertexCloseBuffer(VertexBufferRecord* record)
{
    record->builderFormat = VERTEX_NO_FORMAT;
    record->writtenMask = 0;
    record->elementIndex = 0;
}

// The byte buffer and the format of the two from-buffer built-ins; null
// (reported with the prefix) when either is missing.
IBuffer* VertexSourceAndFormat(const char* prefix, RValue* args, const VertexFormatRecord** format)
{
    // Both callers take the byte buffer as argument 0 and the format as argument 1. The format
    // pointer is written after the buffer is found, so callers test the returned buffer, which is
    // non-null just when both were found.
    IBuffer* buffer = Buffer_Get(static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_BUFFER)));
    if (buffer == nullptr) {
        Error_Show("%sspecified buffer doesn't exists", prefix);
        return nullptr;
    }
    *format = VertexFormat_Get(static_cast<uint32_t>(Arg_GetRef(args, 1, REFTYPE_VERTEX_FORMAT)));
    if (*format == nullptr) {
        Error_Show("%sspecified vertex format doesn't exist", prefix);
        return nullptr;
    }
    return buffer;
}

// Whether a byte position within a vertex starts a 4-byte component of one
// of the format's elements.
bool VertexStartsComponent(const VertexFormatRecord* format, uint32_t position)
{
    for (int32_t i = 0; i < format->elementCount; ++i) {
        const VertexElementRecord& element = format->elements[i];
        // Without this skip the unsigned subtraction below would wrap for an element that lies
        // after the position.
        if (position < element.offset) continue;
        const uint32_t within = position - element.offset;
        // For a 12-byte element at offset 0, position 8 passes as the start of its third
        // component, while position 6 fails on the remainder and 12 falls to the next element.
        if (within < VertexType_Size(element.type) && within % 4 == 0) return true;
    }
    return false;
}

// Copies bytes in at a byte offset, growing the block exactly to the end,
// and leaves the buffer closed with the bytes counted.
void VertexCopyIn(VertexBufferRecord* record, uint32_t stride, uint64_t offset, const uint8_t* bytes, uint64_t count)
{
    // Callers keep the end within INT32_MAX and the stride above zero, which the narrowing and the
    // division below rely on. The bytes must not lie in this record's own block, as growing it may
    // move the block.
    const uint64_t end = offset + count;
    if (end > record->capacity) VertexBuffer_SetCapacity(record, static_cast<uint32_t>(end));
    std::memmove(record->data + offset, bytes, static_cast<size_t>(count));
    VertexCloseBuffer(record);
    // The larger value wins, so overwriting the front of a buffer does not cut off what follows:
    // with 96 bytes used, a copy ending at 48 leaves 96.
    record->writeOffset = std::max(record->writeOffset, static_cast<uint32_t>(end));
    // Whole vertices are counted: an end of 60 with a stride of 24 gives 2.
    record->vertexCount = std::max(record->vertexCount, static_cast<int32_t>(end / stride));
}

// Serves both submit built-ins; the wanted argument count tells them apart. The arguments are
// buffer, primitive kind and texture, then for the longer form the first vertex and the count. The
// result is set to -1 at the start and keeps that value whether or not anything is drawn.
void VertexSubmitChecked(const char* prefix, RValue& result, int32_t argc, int32_t wanted, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (argc != wanted) {
        Error_Show("%sIllegal argument count", prefix);
        return;
    }
    const int32_t index = VertexBufferIndexOf(args, 0);
    const VertexBufferRecord* record = VertexBuffer_Get(index);
    if (record == nullptr) {
        Error_Show("%sIllegal vertex buffer specified.", prefix);
        return;
    }
    // Both tests are needed: contentFormat is unset until a buffer is first closed or filled, but
    // it survives a later vertex_begin, and then builderFormat is what shows the buffer is open
    // again.
    if (record->contentFormat == VERTEX_NO_FORMAT || record->builderFormat != VERTEX_NO_FORMAT) {
        Error_Show("%sMust finish with vertex_end() before submitting.", prefix);
        return;
    }
    const int32_t kind = Arg_GetInt32(args, 1);
    // A frozen buffer may not be drawn as a triangle fan, so its range ends at the strip. This
    // relies on the numeric order of the kinds, with the fan above the strip.
    if (kind < PRIMITIVE_POINT_LIST || kind > (record->frozen ? PRIMITIVE_TRIANGLE_STRIP : PRIMITIVE_TRIANGLE_FAN)) {
        Error_Show("%sPrimitive type error.", prefix);
        return;
    }
    int32_t first = 0;
    // A count of -1 asks VertexBuffer_Submit for everything from the first vertex on, so the short
    // form draws the whole buffer.
    int32_t count = -1;
    if (wanted == 5) {
        first = Arg_GetInt32(args, 3);
        count = Arg_GetInt32(args, 4);
        if (first < 0) {
            Error_Show("%soffset cannot be a negative number!", prefix);
            return;
        }
    }
    // The texture argument is handed over unread; VertexBuffer_Submit resolves it.
    VertexBuffer_Submit(index, kind, &args[2], first, count);
}

}  // namespace

void F_VertexCreateBuffer(RValue& result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_InitReal(&result, -1.0);
    if (argc != 0) {
        Error_Show("vertex_create_buffer: Illegal argument count");
        return;
    }
    VertexReturnBuffer(result, VertexBuffer_Create(kDefaultCapacity));
}

void F_VertexCreateBufferExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int64_t size = Arg_GetInt64(args, 0);
    // The size is held in 64 bits until it is clamped: -5 and 100 both give 256, and anything
    // above INT32_MAX gives INT32_MAX.
    const uint32_t capacity =
        size < kMinimumCapacity ? kMinimumCapacity : static_cast<uint32_t>(std::min<int64_t>(size, INT32_MAX));
    VertexReturnBuffer(result, VertexBuffer_Create(capacity));
}

void F_VertexCreateBufferFromBuffer(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    constexpr const char* kPrefix = "vertex_create_buffer_from_buffer: ";
    RValue_InitReal(&result, -1.0);
    if (argc != 2) {
        Error_Show("%sIllegal argument count", kPrefix);
        return;
    }
    const VertexFormatRecord* format = nullptr;
    IBuffer* buffer = VertexSourceAndFormat(kPrefix, args, &format);
    if (buffer == nullptr) return;
    // A negative used size is taken as 0 before the cast, which would otherwise turn it into a
    // huge unsigned number.
    const auto used = static_cast<uint32_t>(std::max(buffer->UsedSize(), 0));
    const int32_t index = VertexBuffer_Create(std::max(used, kMinimumCapacity));
    VertexBufferRecord* record = VertexBuffer_Get(index);
    // A failed create gives index -1, for which VertexBuffer_Get returns null, so this one test
    // covers it.
    if (record == nullptr) {
        Error_Show("%scould not create vertex buffer", kPrefix);
        return;
    }
    if (used != 0) std::memcpy(record->data, buffer->Data(), used);
    // Trims the block to the copied bytes. With 100 used bytes the buffer is created with 256,
    // filled with 100 and ends with a capacity of 100, the size vertex_get_buffer_size then
    // reports.
    VertexBuffer_SetCapacity(record, used);
    record->writeOffset = used;
    // A trailing part of a vertex is left out of the count but stays in writeOffset: 100 bytes at
    // a stride of 24 are 4 vertices. The stride test avoids a division by zero.
    record->vertexCount = format->stride != 0 ? static_cast<int32_t>(used / format->stride) : 0;
    // Setting the content format directly marks the buffer as closed, so it can be submitted or
    // frozen without a vertex_begin and vertex_end.
    record->contentFormat = format->id;
    VertexReturnBuffer(result, index);
}

// A negative vertex count is refused: it gives the copy no size to take.
void F_VertexCreateBufferFromBufferExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    constexpr const char* kPrefix = "vertex_create_buffer_from_buffer_ext: ";
    RValue_InitReal(&result, -1.0);
    if (argc != 4) {
        Error_Show("%sIllegal argument count", kPrefix);
        return;
    }
    const VertexFormatRecord* format = nullptr;
    IBuffer* buffer = VertexSourceAndFormat(kPrefix, args, &format);
    if (buffer == nullptr) return;
    const int32_t sourceOffset = Arg_GetInt32(args, 2);
    const int32_t count = Arg_GetInt32(args, 3);
    if (count < 0) {
        Error_Show("%svertex count cannot be a negative number!", kPrefix);
        return;
    }
    // The product is taken in 64 bits, since 200,000,000 vertices of 24 bytes would not fit in 32.
    // The limit below is INT32_MAX because Buffer_CopyWrapped gets the size as a signed 32-bit
    // number.
    const uint64_t bytes = static_cast<uint64_t>(count) * format->stride;
    if (bytes > INT32_MAX) {
        Error_Show("%scould not create vertex buffer", kPrefix);
        return;
    }
    // The block is exactly as large as asked, with no minimum; a count of 0 gives an empty buffer
    // that still has an index.
    const int32_t index = VertexBuffer_Create(static_cast<uint32_t>(bytes));
    VertexBufferRecord* record = VertexBuffer_Get(index);
    if (record == nullptr) {
        Error_Show("%scould not create vertex buffer", kPrefix);
        return;
    }
    // The source offset is not checked here. Buffer_CopyWrapped gets it together with the source's
    // full size, not its used size, and is told whether the source is a wrap buffer.
    Buffer_CopyWrapped(record->data, static_cast<int32_t>(bytes), buffer->Data(), buffer->Size(), sourceOffset,
                       static_cast<int32_t>(bytes), 0, false, buffer->Type() == BUFFER_WRAP);
    record->writeOffset = static_cast<uint32_t>(bytes);
    record->vertexCount = count;
    record->contentFormat = format->id;
    VertexReturnBuffer(result, index);
}

void F_VertexDeleteBuffer(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (argc != 1) {
        Error_Show("vertex_delete_buffer: Illegal argument count");
        return;
    }
    const int32_t index = VertexBufferIndexOf(args, 0);
    // VertexBuffer_Delete passes over an empty slot silently, so the bad index has to be reported
    // here.
    if (VertexBuffer_Get(index) == nullptr) {
        Error_Show("vertex_delete_buffer: Invalid vertex buffer specified");
        return;
    }
    VertexBuffer_Delete(index);
}

void F_VertexBegin(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    VertexBufferRecord* record = VertexBuffer_Get(VertexBufferIndexOf(args, 0));
    if (record == nullptr || record->frozen) {
        Error_Show("Illegal vertex buffer specified");
        return;
    }
    // The format is looked up before the record is touched, so a failed begin leaves the buffer's
    // contents and state as they were.
    const VertexFormatRecord* format =
        VertexFormat_Get(static_cast<uint32_t>(Arg_GetRef(args, 1, REFTYPE_VERTEX_FORMAT)));
    if (format == nullptr) {
        Error_Show("Illegal vertex format specified");
        return;
    }
    // Writing starts again from the front. The block, its capacity and the previous contentFormat
    // are kept; the new format replaces contentFormat at vertex_end.
    record->writeOffset = 0;
    record->vertexCount = 0;
    record->writtenMask = 0;
    record->elementIndex = 0;
    record->elementsPerVertex = static_cast<uint32_t>(format->elementCount);
    record->builderFormat = format->id;
}

void F_VertexEnd(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    VertexBufferRecord* record = VertexBuffer_Get(VertexBufferIndexOf(args, 0));
    if (record == nullptr || record->frozen) {
        Error_Show("Illegal vertex buffer specified.");
        return;
    }
    // A vertex is half written when either the mask of the checked writers or the element index of
    // the fast ones is not zero. The buffer then stays open, so the script can complete the vertex
    // and end again.
    if (record->writtenMask != 0 || record->elementIndex != 0) {
        Error_Show("Must finish writing vertex before end.");
        return;
    }
    // Ending a buffer that is not open does nothing. Going on would overwrite a valid
    // contentFormat with VERTEX_NO_FORMAT.
    if (record->builderFormat == VERTEX_NO_FORMAT) return;
    record->contentFormat = record->builderFormat;
    record->builderFormat = VERTEX_NO_FORMAT;
}

void F_VertexFreeze(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (argc != 1) {
        Error_Show("vertex_freeze: Illegal argument count");
        return;
    }
    VertexBufferRecord* record = VertexBuffer_Get(VertexBufferIndexOf(args, 0));
    if (record == nullptr || record->frozen) {
        Error_Show("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    if (record->builderFormat != VERTEX_NO_FORMAT) {
        Error_Show("vertex_freeze: must end the vertex builder first");
        return;
    }
    // Gives 0 on success and -1 otherwise. A closed buffer without vertices ends as -1 with no
    // message from here.
    RValue_InitReal(&result, VertexBuffer_Freeze(record));
}

void F_VertexSubmit(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    VertexSubmitChecked("vertex_submit: ", result, argc, 3, args);
}

void F_VertexSubmitExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    VertexSubmitChecked("vertex_submit_ext: ", result, argc, 5, args);
}

void F_VertexGetNumber(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Failure leaves 0 here, not the -1 of the neighbouring built-ins.
    RValue_InitReal(&result, 0.0);
    if (argc != 1) {
        Error_Show("vertex_get_number: Illegal argument count");
        return;
    }
    const VertexBufferRecord* record = VertexBuffer_Get(VertexBufferIndexOf(args, 0));
    if (record == nullptr) {
        Error_Show("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    RValue_InitReal(&result, record->vertexCount);
}

void F_VertexGetBufferSize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    const VertexBufferRecord* record = VertexBuffer_Get(VertexBufferIndexOf(args, 0));
    if (record == nullptr) {
        Error_Show("Vertex Buffer index is out of range");
        return;
    }
    // This is the allocated size, not the bytes in use: a new buffer from vertex_create_buffer
    // reports 32768 while empty.
    RValue_InitReal(&result, record->capacity);
}

// A source offset at or past the used size leaves nothing to copy (the
// count would be negative).
void F_VertexUpdateBufferFromBuffer(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    constexpr const char* kPrefix = "vertex_update_buffer_from_buffer: ";
    RValue_InitReal(&result, -1.0);
    if (argc < 3 || argc > 5) {
        Error_Show("%sIllegal argument count", kPrefix);
        return;
    }
    VertexBufferRecord* record = VertexBuffer_Get(VertexBufferIndexOf(args, 0));
    if (record == nullptr) {
        Error_Show("%sVertex Buffer index is out of range", kPrefix);
        return;
    }
    const int32_t destinationOffset = Arg_GetInt32(args, 1);
    if (destinationOffset < 0) {
        Error_Show("%sdestination offset must be a positive number", kPrefix);
        return;
    }
    IBuffer* buffer = Buffer_Get(static_cast<int32_t>(Arg_GetRef(args, 2, REFTYPE_BUFFER)));
    if (buffer == nullptr) {
        Error_Show("%sspecified buffer doesn't exists", kPrefix);
        return;
    }
    const int32_t sourceOffset = argc >= 4 ? Arg_GetInt32(args, 3) : 0;
    if (sourceOffset < 0) {
        Error_Show("%ssource offset must be a positive number", kPrefix);
        return;
    }
    // A frozen buffer is normally drawn from its device buffer, which new CPU bytes would not
    // reach.
    if (record->frozen) {
        Error_Show("%scannot update a frozen vertex buffer", kPrefix);
        return;
    }
    // The alignment tests need a layout, so a buffer that has no content format yet is refused.
    const VertexFormatRecord* format = VertexFormat_Get(record->contentFormat);
    if (format == nullptr || format->stride == 0) {
        Error_Show("%sunknown vertex buffer format", kPrefix);
        return;
    }
    // From here on the result is undefined, also when nothing is copied or an alignment error is
    // reported; the earlier errors leave -1.
    RValue_InitUndefined(&result);
    const int64_t used = buffer->UsedSize();
    int64_t size = argc >= 5 ? Arg_GetInt64(args, 4) : -1;
    if (size < 0) size = used;
    // Clamps to what the source holds past the offset: with 100 bytes used, offset 40 and size 80,
    // 60 bytes are copied. A missing or negative size starts as 100 and gives the same 60.
    const int64_t n = std::min(size, used - sourceOffset);
    if (n <= 0) return;
    const uint64_t end = static_cast<uint64_t>(destinationOffset) + static_cast<uint64_t>(n);
    // The offset is reduced to a position within one vertex: with a stride of 24, offset 30 is
    // position 6, which starts no 4-byte component.
    if (!VertexStartsComponent(format, static_cast<uint32_t>(destinationOffset) % format->stride)) {
        Error_Show("%sdestination offset must be aligned to a vertex element", kPrefix);
        return;
    }
    // The limit is tested first, as VertexCopyIn narrows the end to 32 bits. An end on a vertex
    // border is position 0 and passes where an element begins there.
    if (end > INT32_MAX || !VertexStartsComponent(format, static_cast<uint32_t>(end % format->stride))) {
        Error_Show("%sdestination size must be aligned to a vertex element", kPrefix);
        return;
    }
    VertexCopyIn(record, format->stride, static_cast<uint64_t>(destinationOffset), buffer->Data() + sourceOffset,
                 static_cast<uint64_t>(n));
}

// Works in vertices where the from-buffer update works in bytes: arguments 1, 3 and 4 are the
// destination vertex, source vertex and vertex count, the last two optional.
void F_VertexUpdateBufferFromVertex(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    constexpr const char* kPrefix = "vertex_update_buffer_from_vertex: ";
    RValue_InitReal(&result, -1.0);
    if (argc < 3 || argc > 5) {
        Error_Show("%sIllegal argument count", kPrefix);
        return;
    }
    const int32_t destinationIndex = VertexBufferIndexOf(args, 0);
    VertexBufferRecord* destination = VertexBuffer_Get(destinationIndex);
    if (destination == nullptr) {
        Error_Show("%sdestination vertex buffer index is out of range", kPrefix);
        return;
    }
    const int32_t destinationVertex = Arg_GetInt32(args, 1);
    if (destinationVertex < 0) {
        Error_Show("%sdestination vertex must be a positive number", kPrefix);
        return;
    }
    const int32_t sourceIndex = VertexBufferIndexOf(args, 2);
    const VertexBufferRecord* source = VertexBuffer_Get(sourceIndex);
    if (source == nullptr) {
        Error_Show("%ssource vertex buffer index is out of range", kPrefix);
        return;
    }
    // Growing the destination may move its block, which would leave the source pointer dangling if
    // both were one buffer.
    if (sourceIndex == destinationIndex) {
        Error_Show("%ssource and destination cannot be the same vertex buffer", kPrefix);
        return;
    }
    if (destination->frozen) {
        Error_Show("%sdestination vertex buffer cannot be frozen", kPrefix);
        return;
    }
    if (source->frozen) {
        Error_Show("%ssource vertex buffer cannot be frozen", kPrefix);
        return;
    }
    const VertexFormatRecord* format = VertexFormat_Get(source->contentFormat);
    if (format == nullptr || format->stride == 0) {
        Error_Show("%sunknown source vertex buffer format", kPrefix);
        return;
    }
    // A destination without a format takes the source's. Otherwise the layouts are compared by
    // VertexFormat_Equal, so different ids alone do not refuse the copy.
    if (destination->contentFormat != VERTEX_NO_FORMAT &&
        !VertexFormat_Equal(VertexFormat_Get(destination->contentFormat), format)) {
        Error_Show("%ssource and destination vertex buffers must use the same vertex format", kPrefix);
        return;
    }
    const int32_t sourceVertex = argc >= 4 ? Arg_GetInt32(args, 3) : 0;
    if (sourceVertex < 0) {
        Error_Show("%ssource vertex must be a positive number", kPrefix);
        return;
    }
    destination->contentFormat = format->id;
    RValue_InitUndefined(&result);
    const int64_t stride = format->stride;
    const int64_t count = argc >= 5 ? Arg_GetInt64(args, 4) : -1;
    // Goes negative when the source vertex is past the end, and the test below then stops the
    // copy.
    const int64_t available = (static_cast<int64_t>(source->vertexCount) - sourceVertex) * stride;
    // With 10 source vertices of 24 bytes, source vertex 4 and count 8, 192 bytes are asked for,
    // 144 are available and 144 are copied.
    const int64_t bytes = std::min(count < 0 ? available : count * stride, available);
    const uint64_t offset = static_cast<uint64_t>(destinationVertex) * static_cast<uint64_t>(stride);
    if (bytes <= 0 || offset + static_cast<uint64_t>(bytes) > INT32_MAX) return;
    VertexCopyIn(destination, format->stride, offset, source->data + sourceVertex * stride,
                 static_cast<uint64_t>(bytes));
}
