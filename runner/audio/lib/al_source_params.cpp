// Source parameters: the setters with their ranges and the getters.
#include <cmath>

#include "runner/audio/lib/al_records.h"
#include "runner/core/value/conversions.h"

namespace {

// Every float setter refuses NaN, which fails both comparisons.
bool InRange(float value, float low, float high) { return value >= low && value <= high; }

// There is no upper limit, so positive infinity passes here; SetOffset copes with it by clamping.
bool AtLeastZero(float value) { return value >= 0.0f; }

// Runs with the context's mutex held by alSourcei. A playing or paused source keeps its buffer and
// the call ends in AL_INVALID_VALUE, so the buffer being mixed is not swapped by this path.
void SetCurrentBuffer(ALCcontext* context, ALsource* source, int32_t name)
{
    if (source->state != AL_INITIAL && source->state != AL_STOPPED) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    if (name == 0) {
        // No buffer at all: the queue goes too, so that no buffer keeps links
        // into a source that no longer plays it.
        AL_ClearQueue(source);
        return;
    }
    ALbuffer* buffer = AL_FindBuffer(context, static_cast<uint32_t>(name));
    source->currentBuffer = buffer;
    // The offset counts frames of the current buffer, so one left from the old buffer would start
    // the new one at an unrelated place.
    source->sampleOffset = 0;
    if (buffer == nullptr) source->buffersProcessed = 0;
}

// Turns seconds or frames into a frame position in the current buffer. A byte offset is accepted
// but changes nothing, and without a buffer there is no rate or length to work with, so the value
// is dropped rather than kept for later.
void SetOffset(ALsource* source, uint32_t param, float value)
{
    ALbuffer* buffer = source->currentBuffer;
    if (param == AL_BYTE_OFFSET || buffer == nullptr) return;
    // At 48000 Hz, 0.5 seconds gives frame 24000. The product is taken in double because a float
    // holds every whole number only up to 16777216, under six minutes at that rate.
    double frames = param == AL_SEC_OFFSET ? static_cast<double>(value) * buffer->frequency : value;
    // The comparison comes before the conversion, so a huge or infinite value becomes the buffer's
    // length and is not converted. A source left exactly at the length runs out, or moves on in
    // its queue, at its next advance.
    source->sampleOffset =
        frames >= buffer->length ? buffer->length : static_cast<uint32_t>(Real_TruncateToInt64(frames));
}

// False means the value was refused and the field left as it was; alSourcef turns that into
// AL_INVALID_VALUE. True means there is nothing more to report, which includes an unknown
// parameter.
bool SetFloat(ALsource* source, uint32_t param, float value)
{
    switch (param) {
    case AL_CONE_INNER_ANGLE:
        if (!InRange(value, 0.0f, 360.0f)) return false;
        source->coneInnerAngle = value;
        return true;
    case AL_CONE_OUTER_ANGLE:
        if (!InRange(value, 0.0f, 360.0f)) return false;
        source->coneOuterAngle = value;
        return true;
    case AL_PITCH:
        if (!AtLeastZero(value)) return false;
        // Zero is accepted but raised to the floor, so alSourcef with 0 reads back as 0.001
        // through alGetSourcef.
        source->pitch = value < 0.001f ? 0.001f : value;
        return true;
    case AL_GAIN:
        if (!AtLeastZero(value)) return false;
        source->gain = value;
        return true;
    case AL_MIN_GAIN:
        if (!InRange(value, 0.0f, 1.0f)) return false;
        source->minGain = value;
        return true;
    case AL_MAX_GAIN:
        if (!InRange(value, 0.0f, 1.0f)) return false;
        source->maxGain = value;
        return true;
    case AL_REFERENCE_DISTANCE:
        if (!AtLeastZero(value)) return false;
        source->referenceDistance = value;
        return true;
    case AL_ROLLOFF_FACTOR:
        if (!AtLeastZero(value)) return false;
        source->rolloffFactor = value;
        return true;
    case AL_CONE_OUTER_GAIN:
        if (!InRange(value, 0.0f, 1.0f)) return false;
        source->coneOuterGain = value;
        return true;
    case AL_MAX_DISTANCE:
        if (!AtLeastZero(value)) return false;
        source->maxDistance = value;
        return true;
    // All three pass the same test, so a negative byte offset is still an error although a valid
    // one has no effect.
    case AL_SEC_OFFSET:
    case AL_SAMPLE_OFFSET:
    case AL_BYTE_OFFSET:
        if (!AtLeastZero(value)) return false;
        SetOffset(source, param, value);
        return true;
    case AL_SOURCE_DOPPLER_FACTOR:
        if (!InRange(value, 0.0f, 1.0f)) return false;
        source->dopplerFactor = value;
        return true;
    // The error is raised here, and returning true keeps alSourcef from raising AL_INVALID_VALUE
    // for the same call.
    default: AL_SetError(AL_INVALID_ENUM); return true;
    }
}

// The offset getters must ask the state because alSourceStop leaves sampleOffset in place. An
// offset set on a source that has not been played is stored too, but reads as 0 until it plays.
bool IsPlayingOrPaused(const ALsource* source) { return source->state == AL_PLAYING || source->state == AL_PAUSED; }

// The value of a parameter both getters read; false for one they do not.
bool GetNumber(const ALsource* source, uint32_t param, double* value)
{
    // A double holds both the float fields and a 32-bit frame count exactly, so any rounding is
    // left to the getter: frame 16777217 is exact through alGetSourcei but becomes 16777216
    // through alGetSourcef.
    switch (param) {
    case AL_CONE_INNER_ANGLE: *value = source->coneInnerAngle; return true;
    case AL_CONE_OUTER_ANGLE: *value = source->coneOuterAngle; return true;
    case AL_REFERENCE_DISTANCE: *value = source->referenceDistance; return true;
    case AL_ROLLOFF_FACTOR: *value = source->rolloffFactor; return true;
    case AL_MAX_DISTANCE: *value = source->maxDistance; return true;
    case AL_SOURCE_DOPPLER_FACTOR: *value = source->dopplerFactor; return true;
    // The position is within the current buffer only; queued buffers already played are not added.
    // Frame 24000 at 48000 Hz gives 0.5, which alGetSourcei then cuts to 0.
    case AL_SEC_OFFSET:
        *value = IsPlayingOrPaused(source) && source->currentBuffer != nullptr
                     ? static_cast<double>(source->sampleOffset) / source->currentBuffer->frequency
                     : 0.0;
        return true;
    case AL_SAMPLE_OFFSET: *value = IsPlayingOrPaused(source) ? source->sampleOffset : 0; return true;
    case AL_BYTE_OFFSET: *value = 0; return true;
    default: return false;
    }
}

}  // namespace

// The mutex is held from the lookup to the store because Mixer_AdvanceSources walks the same list
// and changes the same records under it. An unknown name raises no error here, unlike in the
// getters.
void alSourcef(uint32_t name, uint32_t param, float value)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    ALsource* source = AL_FindSource(context, name);
    if (source != nullptr && !SetFloat(source, param, value)) AL_SetError(AL_INVALID_VALUE);
}

void alSource3f(uint32_t name, uint32_t param, float x, float y, float z)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    ALsource* source = AL_FindSource(context, name);
    if (source == nullptr) return;
    // The parameter picks the array to write, and null marks one that is not a vector. The three
    // components are stored under one lock, so code holding the mutex cannot see half a vector.
    float* target = param == AL_POSITION    ? source->position
                    : param == AL_DIRECTION ? source->direction
                    : param == AL_VELOCITY  ? source->velocity
                                            : nullptr;
    if (target == nullptr) {
        AL_SetError(AL_INVALID_ENUM);
        return;
    }
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

void alSourcei(uint32_t name, uint32_t param, int32_t value)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    ALsource* source = AL_FindSource(context, name);
    if (source == nullptr) return;
    switch (param) {
    case AL_SOURCE_RELATIVE:
    case AL_LOOPING:
        // These two flags take exactly 0 or 1; AL_SOURCE_NON_SPATIAL below takes any non-zero
        // value as 1.
        if (value != 0 && value != 1) {
            AL_SetError(AL_INVALID_VALUE);
            return;
        }
        (param == AL_LOOPING ? source->looping : source->sourceRelative) = static_cast<uint8_t>(value);
        return;
    case AL_BUFFER: SetCurrentBuffer(context, source, value); return;
    case AL_SOURCE_DISTANCE_MODEL: source->distanceModel = static_cast<uint32_t>(value); return;
    case AL_SOURCE_NON_SPATIAL: source->nonSpatial = value != 0 ? 1 : 0; return;
    default: AL_SetError(AL_INVALID_ENUM);
    }
}

// On every error path the caller's value is left untouched, so it should be set beforehand if the
// result is used without asking alGetError.
void alGetSourcef(uint32_t name, uint32_t param, float* value)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    if (value == nullptr) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    std::lock_guard lock(context->mutex);
    ALsource* source = AL_FindSource(context, name);
    if (source == nullptr) {
        AL_SetError(AL_INVALID_NAME);
        return;
    }
    double number = 0.0;
    if (GetNumber(source, param, &number)) {
        *value = static_cast<float>(number);
        return;
    }
    switch (param) {
    case AL_PITCH: *value = source->pitch; return;
    // This is a different field from the gain that alSourcef stores, so a gain just set need not
    // read back.
    case AL_GAIN: *value = source->appliedGain; return;
    case AL_MIN_GAIN: *value = source->minGain; return;
    case AL_MAX_GAIN: *value = source->maxGain; return;
    case AL_CONE_OUTER_GAIN: *value = source->coneOuterGain; return;
    default: AL_SetError(AL_INVALID_ENUM);
    }
}

void alGetSourcei(uint32_t name, uint32_t param, int32_t* value)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    if (value == nullptr) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    std::lock_guard lock(context->mutex);
    ALsource* source = AL_FindSource(context, name);
    if (source == nullptr) {
        AL_SetError(AL_INVALID_NAME);
        return;
    }
    double number = 0.0;
    if (GetNumber(source, param, &number)) {
        // Truncated towards zero; the largest float maximum distance saturates.
        *value = number >= 2147483647.0 ? INT32_MAX : Real_TruncateToInt32(number);
        return;
    }
    switch (param) {
    case AL_SOURCE_RELATIVE: *value = source->sourceRelative; return;
    case AL_LOOPING: *value = source->looping; return;
    // Tells only whether there is a buffer: the result is 1 whatever the buffer's name.
    // AL_ListSources gives the name itself.
    case AL_BUFFER: *value = source->currentBuffer != nullptr ? 1 : 0; return;
    case AL_SOURCE_STATE: *value = static_cast<int32_t>(source->state); return;
    case AL_BUFFERS_QUEUED: *value = static_cast<int32_t>(source->buffersQueued); return;
    case AL_BUFFERS_PROCESSED: *value = static_cast<int32_t>(source->buffersProcessed); return;
    case AL_SOURCE_TYPE: *value = static_cast<int32_t>(source->sourceType); return;
    case AL_SOURCE_DISTANCE_MODEL: *value = static_cast<int32_t>(source->distanceModel); return;
    default: AL_SetError(AL_INVALID_ENUM);
    }
}
