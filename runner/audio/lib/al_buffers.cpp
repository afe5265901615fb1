// Buffers: records over the caller's sample memory, and the format table.
#include <cstdlib>
#include <cstring>

#include "runner/audio/lib/al_records.h"

namespace {

// Size of one sample and channel count of a format; their product is the frame size.
struct FormatRow {
    uint32_t format;
    uint8_t bytes;
    uint8_t channels;
};

// Holds more formats than alBufferData accepts; the other rows only answer the AL_FormatBytes and
// AL_FormatChannels lookups.
constexpr FormatRow kFormats[] = {
    {0x1100, 1, 1},  {0x1101, 2, 1},  {0x1102, 1, 2},  {0x1103, 2, 2},  {0x1204, 1, 4},  {0x1205, 2, 4},
    {0x1206, 4, 4},  {0x120A, 1, 6},  {0x120B, 2, 6},  {0x120C, 4, 6},  {0x120D, 1, 7},  {0x120E, 2, 7},
    {0x120F, 4, 7},  {0x1210, 1, 8},  {0x1211, 2, 8},  {0x1212, 4, 8},  {0x10004, 1, 4}, {0x10005, 2, 4},
    {0x10010, 4, 1}, {0x10011, 4, 2}, {0x10012, 8, 1}, {0x10013, 8, 2},
};

const FormatRow* FindFormat(uint32_t format)
{
    for (const FormatRow& row : kFormats) {
        if (row.format == format) return &row;
    }
    return nullptr;
}

// Frees the record and its label, and the sample memory only if the buffer was marked as owning
// it. The caller must have unlinked the record, or be discarding the whole list.
void FreeBuffer(ALbuffer* buffer)
{
    if ((buffer->flags & AL_BUFFER_OWNS_DATA) != 0) AlignedFree(const_cast<void*>(buffer->data));
    std::free(buffer->label);
    delete buffer;
}

// Takes a buffer about to be deleted off the source's queue and current
// buffer, so the mixer never reads freed memory.
void DetachFromSource(ALsource* source, ALbuffer* buffer)
{
    if (buffer->queuedOn == source->name) {
        uint32_t index = 0;
        // The position has to be counted before the links change, as it decides below whether the
        // buffer was among the processed ones.
        for (ALbuffer* walk = source->queueHead; walk != nullptr && walk != buffer; walk = walk->queueNext) ++index;
        if (source->currentBuffer == buffer) {
            // Playback moves on to the start of the next queued buffer, or to none if this was the
            // last.
            source->currentBuffer = buffer->queueNext;
            source->sampleOffset = 0;
            source->fraction = 0;
        }
        if (buffer->queuePrevious != nullptr)
            buffer->queuePrevious->queueNext = buffer->queueNext;
        else
            source->queueHead = buffer->queueNext;
        if (buffer->queueNext != nullptr)
            buffer->queueNext->queuePrevious = buffer->queuePrevious;
        else
            source->queueTail = buffer->queuePrevious;
        --source->buffersQueued;
        // Processed buffers sit at the front of the queue. With three queued and two processed,
        // deleting the second (index 1) leaves one processed, while deleting the third (index 2)
        // leaves the count at two.
        if (index < source->buffersProcessed) --source->buffersProcessed;
    } else if (source->currentBuffer == buffer) {
        // A buffer that is current without being queued on this source has no successor, so the
        // source is left empty.
        source->currentBuffer = nullptr;
        source->sampleOffset = 0;
        source->fraction = 0;
    }
    // A playing source with nothing left to read must stop; one that moved on to a queued
    // successor keeps playing.
    if (source->currentBuffer == nullptr && source->state == AL_PLAYING) source->state = AL_STOPPED;
}

}  // namespace

uint32_t AL_FormatBytes(uint32_t format)
{
    const FormatRow* row = FindFormat(format);
    return row != nullptr ? row->bytes : 0;
}

uint32_t AL_FormatChannels(uint32_t format)
{
    const FormatRow* row = FindFormat(format);
    return row != nullptr ? row->channels : 0;
}

// Linear search of the context's list; 0 is never a valid name. It takes no lock itself, so the
// functions here call it with the context mutex held.
ALbuffer* AL_FindBuffer(ALCcontext* context, uint32_t name)
{
    if (name == 0) return nullptr;
    for (ALbuffer* buffer = context->bufferHead; buffer != nullptr; buffer = buffer->next) {
        if (buffer->name == name) return buffer;
    }
    return nullptr;
}

void alGenBuffers(int32_t count, uint32_t* names)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr || names == nullptr) return;
    std::lock_guard lock(context->mutex);
    for (int32_t i = 0; i < count; ++i) {
        auto* buffer = new ALbuffer;
        // Names come from a counter in the context and are not reused on deletion. New records
        // join at the tail, so the list stays in creation order.
        buffer->name = context->nextBufferName++;
        buffer->previous = context->bufferTail;
        if (context->bufferTail != nullptr)
            context->bufferTail->next = buffer;
        else
            context->bufferHead = buffer;
        context->bufferTail = buffer;
        names[i] = buffer->name;
    }
}

// Deletes under one lock, detaching each buffer from the sources before its record is freed.
// Unknown names are skipped without an error, as is a name repeated in the array, since its second
// lookup finds nothing.
void alDeleteBuffers(int32_t count, const uint32_t* names)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr || names == nullptr) return;
    std::lock_guard lock(context->mutex);
    for (int32_t i = 0; i < count; ++i) {
        ALbuffer* buffer = AL_FindBuffer(context, names[i]);
        if (buffer == nullptr) continue;
        for (ALsource* source = context->sourceHead; source != nullptr; source = source->next)
            DetachFromSource(source, buffer);
        // Sources on the free list are detached as well, so none of them keeps a pointer to the
        // freed record.
        for (ALsource* source = context->freeSources; source != nullptr; source = source->next)
            DetachFromSource(source, buffer);
        if (buffer->previous != nullptr)
            buffer->previous->next = buffer->next;
        else
            context->bufferHead = buffer->next;
        if (buffer->next != nullptr)
            buffer->next->previous = buffer->previous;
        else
            context->bufferTail = buffer->previous;
        FreeBuffer(buffer);
    }
}

// Points the buffer at the caller's samples without copying them. All checks come before the first
// write, so a rejected call leaves the buffer as it was. Without a current context it does nothing
// and sets no error.
void alBufferData(uint32_t name, uint32_t format, const void* data, int32_t size, int32_t frequency)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    ALbuffer* buffer = AL_FindBuffer(context, name);
    if (buffer == nullptr || size < 1) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    // Every format in these two ranges has a row in kFormats, so frameSize below cannot be 0 and
    // the remainder is well defined.
    if ((format < AL_FORMAT_MONO8 || format > AL_FORMAT_STEREO16) &&
        (format < AL_FORMAT_MONO_FLOAT32 || format > AL_FORMAT_STEREO_DOUBLE)) {
        AL_SetError(AL_INVALID_ENUM);
        return;
    }
    uint32_t frameSize = AL_FormatBytes(format) * AL_FormatChannels(format);
    // Only whole frames are accepted. For 16-bit stereo a frame is 4 bytes, so 4096 bytes make
    // 1024 frames, while 4098 bytes are refused.
    if (static_cast<uint32_t>(size) % frameSize != 0 || frequency < 1 || data == nullptr) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    buffer->data = data;
    buffer->size = static_cast<uint32_t>(size);
    buffer->format = format;
    buffer->frequency = static_cast<uint32_t>(frequency);
    buffer->frameSize = frameSize;
    // New data discards earlier loop points: the loop spans the whole buffer, with its end at the
    // frame count, one past the last frame.
    buffer->loopStart = 0;
    buffer->length = buffer->size / frameSize;
    buffer->loopEnd = buffer->length;
}

// Reports one property of a buffer. On an error the caller's value stays untouched, so it should
// be initialised before the call.
void alGetBufferi(uint32_t name, uint32_t param, int32_t* value)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    if (value == nullptr) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    std::lock_guard lock(context->mutex);
    ALbuffer* buffer = AL_FindBuffer(context, name);
    if (buffer == nullptr) {
        AL_SetError(AL_INVALID_NAME);
        return;
    }
    switch (param) {
    case AL_FREQUENCY: *value = static_cast<int32_t>(buffer->frequency); return;
    // Bits of one sample, not of a frame: 16-bit stereo reports 16.
    case AL_BITS: *value = static_cast<int32_t>(AL_FormatBytes(buffer->format) * 8); return;
    case AL_CHANNELS: *value = static_cast<int32_t>(AL_FormatChannels(buffer->format)); return;
    case AL_SIZE: *value = static_cast<int32_t>(buffer->size); return;
    default: AL_SetError(AL_INVALID_ENUM);
    }
}

bool alIsBuffer(uint32_t name)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return false;
    std::lock_guard lock(context->mutex);
    return AL_FindBuffer(context, name) != nullptr;
}

void alBufferLabel(uint32_t name, const char* text)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    ALbuffer* buffer = AL_FindBuffer(context, name);
    if (buffer == nullptr) return;
    std::free(buffer->label);
    // The label is a private copy, so the caller's text need not outlive the call; a null text
    // removes the label.
    buffer->label = text != nullptr ? strdup(text) : nullptr;
}

// Hands the sample memory to the buffer: FreeBuffer will pass it to AlignedFree, so it must come
// from AlignedAlloc and the caller must not free it. The mark lasts as long as the buffer.
void alBufferOwnData(uint32_t name)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    if (ALbuffer* buffer = AL_FindBuffer(context, name)) buffer->flags |= AL_BUFFER_OWNS_DATA;
}

// Empties the context but does not delete it. Buffers are freed without detaching them, which
// works because every source, active or free, is deleted under the same lock.
void AL_FreeAll(ALCcontext* context)
{
    std::lock_guard lock(context->mutex);
    for (ALbuffer* buffer = context->bufferHead; buffer != nullptr;) {
        // The link is read first, as the record is gone after FreeBuffer.
        ALbuffer* next = buffer->next;
        FreeBuffer(buffer);
        buffer = next;
    }
    context->bufferHead = context->bufferTail = nullptr;
    for (ALsource* list : {context->sourceHead, context->freeSources}) {
        for (ALsource* source = list; source != nullptr;) {
            ALsource* next = source->next;
            delete source;
            source = next;
        }
    }
    context->sourceHead = context->sourceTail = context->freeSources = nullptr;
}
