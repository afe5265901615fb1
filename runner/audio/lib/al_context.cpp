// The current context, the last error, the listener and the context calls.
#include <atomic>
#include <cmath>

#include "runner/audio/lib/al_records.h"

// Atomic because it is read before any lock is held: the mutex lives inside the context, so
// callers load the pointer, test it for null and only then lock.
std::atomic<ALCcontext*> g_alCurrentContext{nullptr};

namespace {

// A single slot shared by all threads: a later error replaces one that has not been read yet.
std::atomic<uint32_t> s_lastError{AL_NO_ERROR};
std::atomic<uint64_t> s_tickTime{0};

}  // namespace

void AL_SetError(uint32_t code) { s_lastError.store(code, std::memory_order_relaxed); }

// Reading and clearing are one exchange, so an error set by another thread at the same moment is
// either returned now or kept for the next call.
uint32_t alGetError() { return s_lastError.exchange(AL_NO_ERROR, std::memory_order_relaxed); }

void AL_SetTickTime(uint64_t nanoseconds) { s_tickTime.store(nanoseconds, std::memory_order_relaxed); }

uint64_t AL_TickTime() { return s_tickTime.load(std::memory_order_relaxed); }

ALCcontext* alcCreateContext(ALCdevice* device)
{
    auto* context = new ALCcontext;
    context->device = device;
    return context;
}

void alcDestroyContext(ALCcontext* context)
{
    if (context == nullptr) return;
    // The exchange clears the current context only if it is this one; another current context
    // stays. It works on a copy because a failed exchange overwrites its expected value. The
    // delete frees the record alone, not the device or the sources it points to.
    ALCcontext* expected = context;
    g_alCurrentContext.compare_exchange_strong(expected, nullptr);
    delete context;
}

bool alcMakeContextCurrent(ALCcontext* context)
{
    g_alCurrentContext.store(context);
    return true;
}

ALCcontext* alcGetCurrentContext() { return g_alCurrentContext.load(); }

ALCdevice* alcGetContextsDevice(ALCcontext* context) { return context != nullptr ? context->device : nullptr; }

void alcSetContextsDevice(ALCcontext* context, ALCdevice* device)
{
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    context->device = device;
}

void alDistanceModel(uint32_t model)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    // Zero is accepted besides the range between the two constants. Anything else records an error
    // and leaves the old model in place.
    if (model != 0 && (model < AL_INVERSE_DISTANCE || model > AL_EXPONENT_DISTANCE_FADED)) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    std::lock_guard lock(context->mutex);
    context->distanceModel = model;
}

void alSetNextListenerMask(uint32_t mask)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    context->nextListenerMask = mask;
}

namespace {

void SetVector(float* target, float x, float y, float z)
{
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

// The body of the listener setters; the caller holds the mutex.
void SetListenerVector(ALCcontext* context, uint32_t param, float x, float y, float z)
{
    if (param == AL_POSITION)
        SetVector(context->listenerPosition, x, y, z);
    else if (param == AL_VELOCITY)
        SetVector(context->listenerVelocity, x, y, z);
    else
        AL_SetError(AL_INVALID_ENUM);
}

void SetListenerGain(ALCcontext* context, uint32_t param, float value)
{
    if (param != AL_GAIN)
        AL_SetError(AL_INVALID_ENUM);
    else if (!(value >= 0.0f))
        AL_SetError(AL_INVALID_VALUE);
    else
        context->listenerGain = value;
}

}  // namespace

void alListener3f(uint32_t param, float x, float y, float z)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    SetListenerVector(context, param, x, y, z);
}

void alListenerf(uint32_t param, float value)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    std::lock_guard lock(context->mutex);
    SetListenerGain(context, param, value);
}

void alListenerfv(uint32_t param, const float* values)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr) return;
    if (values == nullptr) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    std::lock_guard lock(context->mutex);
    // The length values must have depends on param: one float for gain, three for position or
    // velocity, six for orientation. The cases go through the helpers, not alListener3f or
    // alListenerf, because those would lock the same plain mutex again.
    switch (param) {
    case AL_POSITION:
    case AL_VELOCITY: SetListenerVector(context, param, values[0], values[1], values[2]); break;
    case AL_GAIN: SetListenerGain(context, param, values[0]); break;
    case AL_ORIENTATION:
        // The first three floats are the at vector and the last three the up vector: 0, 0, -1, 0,
        // 1, 0 gives the context's starting orientation.
        SetVector(context->listenerAt, values[0], values[1], values[2]);
        SetVector(context->listenerUp, values[3], values[4], values[5]);
        break;
    default: AL_SetError(AL_INVALID_ENUM);
    }
}
