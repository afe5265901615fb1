// Sources: the pool's records, playing states and buffer queues.
#include "runner/audio/lib/al_records.h"

// Searches the live list only, so a deleted source is not found even though its record still
// carries the name. The caller must hold the context's mutex and keep it for as long as it uses
// the pointer.
ALsource* AL_FindSource(ALCcontext* context, uint32_t name)
{
    for (ALsource* source = context->sourceHead; source != nullptr; source = source->next) {
        if (source->name == name) return source;
    }
    return nullptr;
}

// Detaches every queued buffer and leaves the source with no buffer at all, including one set
// through AL_BUFFER that was never in the queue. The buffers themselves are not deleted. The
// caller holds the context's mutex.
void AL_ClearQueue(ALsource* source)
{
    ALbuffer* buffer = source->queueHead;
    while (buffer != nullptr) {
        // Taken first, since the next statement wipes the link the walk depends on.
        ALbuffer* next = buffer->queueNext;
        buffer->queueNext = nullptr;
        buffer->queuePrevious = nullptr;
        // Zero marks the buffer as free; alSourceQueueBuffers refuses it for any source until
        // then.
        buffer->queuedOn = 0;
        buffer = next;
    }
    source->queueHead = nullptr;
    source->queueTail = nullptr;
    source->buffersQueued = 0;
    source->buffersProcessed = 0;
    source->currentBuffer = nullptr;
    source->sampleOffset = 0;
    source->fraction = 0;
}

void alGenSources(int32_t count, uint32_t* names)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr || names == nullptr) return;
    std::lock_guard lock(context->mutex);
    for (int32_t i = 0; i < count; ++i) {
        // The pool is a stack, so the record deleted last is used first. Delete source 5 and the
        // next source generated is named 5 again.
        ALsource* source = context->freeSources;
        if (source != nullptr) {
            // A reused record keeps its name and its properties.
            context->freeSources = source->next;
        } else {
            source = new ALsource;
            source->name = context->nextSourceName++;
        }
        // The same link serves the pool and the live list, so it may be cleared only after
        // freeSources has moved past this record.
        source->next = nullptr;
        source->previous = context->sourceTail;
        if (context->sourceTail != nullptr)
            context->sourceTail->next = source;
        else
            context->sourceHead = source;
        context->sourceTail = source;
        names[i] = source->name;
    }
}

void alDeleteSources(int32_t count, const uint32_t* names)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr || names == nullptr) return;
    std::lock_guard lock(context->mutex);
    for (int32_t i = 0; i < count; ++i) {
        ALsource* source = AL_FindSource(context, names[i]);
        // A name given twice is harmless: the first pass takes the record off the live list, so
        // the second does not find it.
        if (source == nullptr) continue;
        if (source->previous != nullptr)
            source->previous->next = source->next;
        else
            context->sourceHead = source->next;
        if (source->next != nullptr)
            source->next->previous = source->previous;
        else
            context->sourceTail = source->previous;
        // The record goes back to the pool with its gain, pitch and position,
        // but without its queue: the buffers on it may be deleted before the
        // record is used again.
        AL_ClearQueue(source);
        // alGenSources does not reset the state, so a record pooled as playing would come back
        // playing, and SetCurrentBuffer would refuse it a buffer.
        source->state = AL_INITIAL;
        source->previous = nullptr;
        // Overwrites the live-list link, so it must follow the unlinking above. The pool uses only
        // next.
        source->next = context->freeSources;
        context->freeSources = source;
    }
}

// The sample offset is not touched, so a paused source resumes where it was. With no current
// buffer the source stays in AL_PLAYING but the advance passes over it.
void alSourcePlay(uint32_t name)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    ALsource* source = AL_FindSource(context, name);
    if (source == nullptr) return;
    source->state = AL_PLAYING;
    // Each play takes the context's mask anew, so a mask of the source's own must be set with
    // alSourceListenerMask after this call, not before.
    source->listenerMask = context->nextListenerMask;
    source->playTime = AL_TickTime();
    source->justStarted = 1;
    // With zero here AdvanceSource falls back on the full block's frame count, instead of a count
    // left from the last time the source played.
    source->framesMixedLastBlock = 0;
}

void alSourcePause(uint32_t name)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    if (ALsource* source = AL_FindSource(context, name)) source->state = AL_PAUSED;
}

void alSourceStop(uint32_t name)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    if (ALsource* source = AL_FindSource(context, name)) {
        // Everything queued counts as processed, so the whole queue can be taken off at once: with
        // 4 queued and 1 processed, alSourceUnqueueBuffers would allow 1 before the stop and 4
        // after it.
        source->buffersProcessed = source->buffersQueued;
        source->state = AL_STOPPED;
    }
}

// Works name by name, not all or nothing: zero, unknown and already queued names are skipped, and
// the rest are still appended in the order given.
void alSourceQueueBuffers(uint32_t name, int32_t count, const uint32_t* names)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr || names == nullptr) return;
    std::lock_guard lock(context->mutex);
    ALsource* source = AL_FindSource(context, name);
    if (source == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        if (names[i] == 0) continue;
        ALbuffer* buffer = AL_FindBuffer(context, names[i]);
        if (buffer == nullptr) continue;
        // Its queue links are in use: a second queue would tear the first.
        if (buffer->queuedOn != 0) {
            AL_SetError(AL_INVALID_VALUE);
            continue;
        }
        buffer->queueNext = nullptr;
        buffer->queuePrevious = source->queueTail;
        if (source->queueTail != nullptr)
            source->queueTail->queueNext = buffer;
        else
            source->queueHead = buffer;
        source->queueTail = buffer;
        // AdvanceSource compares this with the source's name to decide whether a finished buffer
        // leads to the next one or ends the source.
        buffer->queuedOn = source->name;
        ++source->buffersQueued;
    }
    // Only a source without a buffer is started on its queue; one already on a buffer keeps it,
    // and the advance reaches the new ones through queueNext.
    if (source->currentBuffer == nullptr) source->currentBuffer = source->queueHead;
}

void alSourceUnqueueBuffers(uint32_t name, int32_t count, uint32_t* names)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    ALsource* source = AL_FindSource(context, name);
    if (source == nullptr) return;
    // The negative test must come first, as the cast would turn -1 into 4294967295. The call is
    // refused as a whole before any buffer is removed; a count of 0 passes even with null names.
    if (count < 0 || static_cast<uint32_t>(count) > source->buffersProcessed || (count > 0 && names == nullptr)) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Processed buffers are the oldest and lie at the front, so removal starts at the head and
        // hands the names back in queue order.
        ALbuffer* buffer = source->queueHead;
        if (buffer == nullptr) break;
        names[i] = buffer->name;
        source->queueHead = buffer->queueNext;
        if (source->queueHead != nullptr)
            source->queueHead->queuePrevious = nullptr;
        else
            source->queueTail = nullptr;
        buffer->queueNext = nullptr;
        buffer->queuePrevious = nullptr;
        buffer->queuedOn = 0;
        if (source->currentBuffer == buffer) source->currentBuffer = nullptr;
        // Both counts fall together, as a removed buffer was queued and processed: 3 queued and 2
        // processed become 1 and 0 after two removals.
        --source->buffersQueued;
        --source->buffersProcessed;
    }
}

void alSourceBus(uint32_t name, AudioMixBus* bus)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    if (ALsource* source = AL_FindSource(context, name)) source->bus = bus;
}

void alRerouteBus(AudioMixBus* from, AudioMixBus* to)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    // Pooled records are walked too, because they keep their bus and would bring the old pointer
    // back when reused. A null from matches every source.
    for (ALsource* list : {context->sourceHead, context->freeSources}) {
        for (ALsource* source = list; source != nullptr; source = source->next) {
            if (from == nullptr || source->bus == from) source->bus = to;
        }
    }
}

void alSourceListenerMask(uint32_t name, uint32_t mask)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    if (ALsource* source = AL_FindSource(context, name)) source->listenerMask = mask;
}

// The points are stored on the current buffer, not the source, so they hold for every source
// playing that buffer. Each is clamped against the other, so the order matters: to move a loop
// from 100-200 to 500-600, set the end first, as setting the start first would cut it to 199. To
// move a loop back, set the start first.
void alSourceLoopPointd(uint32_t name, uint32_t param, double seconds)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    ALsource* source = AL_FindSource(context, name);
    if (source == nullptr) return;
    if (param != AL_LOOP_POINT_START && param != AL_LOOP_POINT_END) {
        AL_SetError(AL_INVALID_ENUM);
        return;
    }
    ALbuffer* buffer = source->currentBuffer;
    if (buffer == nullptr) return;
    double framesReal = seconds * buffer->frequency;
    // Negative times and NaN fail the first comparison and give 0; huge ones saturate, because
    // converting a double that does not fit in 32 bits is undefined.
    uint32_t frames =
        framesReal > 0.0 ? (framesReal >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(framesReal)) : 0;
    if (param == AL_LOOP_POINT_START) {
        // A loop end of 0 means none was set, so the buffer's length stands in. The start stays at
        // least one frame below the end: with an end of 1000, a request for 2000 becomes 999.
        uint32_t end = buffer->loopEnd != 0 ? buffer->loopEnd : buffer->length;
        uint32_t highest = end >= 2 ? end - 1 : 0;
        buffer->loopStart = frames < highest ? frames : highest;
    } else {
        // Zero asks for the end of the buffer. Otherwise the end is held between one past the
        // start and the length: with start 400 and length 1000, 300 becomes 401 and 5000 becomes
        // 1000. The end is exclusive, as AdvanceSource wraps on reaching it.
        if (frames == 0) frames = buffer->length;
        uint32_t lowest = buffer->loopStart + 1 < buffer->length ? buffer->loopStart + 1 : buffer->length;
        if (frames < lowest) frames = lowest;
        if (frames > buffer->length) frames = buffer->length;
        buffer->loopEnd = frames;
    }
}

bool AL_ListSources(std::vector<ALSourceInfo>& out)
{
    // Cleared before the context is looked up, so a false result comes with an empty list and not
    // an old one.
    out.clear();
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return false;
    std::lock_guard lock(context->mutex);
    for (const ALsource* source = context->sourceHead; source != nullptr; source = source->next) {
        ALSourceInfo& info = out.emplace_back();
        info.name = source->name;
        // A source without a buffer is still listed, with the buffer fields at their defaults.
        if (const ALbuffer* buffer = source->currentBuffer) {
            info.buffer = static_cast<int32_t>(buffer->name);
            if (buffer->label != nullptr) info.label = buffer->label;
            info.bufferFrames = buffer->length;
        }
        info.buffersProcessed = source->buffersProcessed;
        info.buffersQueued = source->buffersQueued;
        info.appliedGain = source->appliedGain;
        info.sampleOffset = source->sampleOffset;
        info.state = source->state;
    }
    return true;
}
