// The library's records: the context (with the listener), sources and
// buffers. Only the library and its mixer include this.
#pragma once

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <mutex>

#include "runner/audio/lib/al.h"

struct ALbuffer {
    ALbuffer* next = nullptr;
    ALbuffer* previous = nullptr;
    ALbuffer* queueNext = nullptr;
    ALbuffer* queuePrevious = nullptr;
    const void* data = nullptr;
    uint32_t size = 0;
    uint32_t format = 0;
    uint32_t frequency = 0;
    uint32_t frameSize = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t length = 0;
    uint32_t flags = 0;
    uint32_t name = 0;
    char* label = nullptr;
    // The source whose queue holds the buffer, or 0: a buffer sits on one
    // queue at most.
    uint32_t queuedOn = 0;
};

constexpr uint32_t AL_BUFFER_OWNS_DATA = 1;

struct ALsource {
    ALsource* next = nullptr;
    ALsource* previous = nullptr;
    ALbuffer* queueHead = nullptr;
    ALbuffer* queueTail = nullptr;
    uint32_t buffersQueued = 0;
    uint32_t buffersProcessed = 0;
    uint32_t listenerMask = 1;
    uint32_t name = 0;
    uint32_t state = AL_INITIAL;
    uint8_t justStarted = 0;
    uint8_t nonSpatial = 0;
    float channelGains[9] = {};
    uint64_t playTime = 0;
    uint32_t framesMixedLastBlock = 0;
    float pitch = 1.0f;
    float appliedGain = 1.0f;
    float gain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = FLT_MAX;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    uint8_t sourceRelative = 0;
    uint8_t looping = 0;
    uint32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t sampleOffset = 0;
    uint32_t fraction = 0;
    float dopplerFactor = 1.0f;
    ALbuffer* currentBuffer = nullptr;
    uint32_t sourceType = AL_STATIC;
    // The doppler factor of the last block mixed; 1 until then.
    float pitchFactor = 1.0f;
    AudioMixBus* bus = nullptr;
};

struct ALCcontext {
    uint32_t distanceModel = 0;
    float listenerPosition[3] = {};
    float listenerVelocity[3] = {};
    float listenerUp[3] = {0.0f, 1.0f, 0.0f};
    float listenerAt[3] = {0.0f, 0.0f, -1.0f};
    float listenerGain = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    uint32_t nextListenerMask = 1;
    // Plain, not re-entrant: no entry point calls another while holding it.
    std::mutex mutex;
    ALsource* sourceHead = nullptr;
    ALsource* sourceTail = nullptr;
    uint32_t nextSourceName = 1;
    ALsource* freeSources = nullptr;
    ALbuffer* bufferHead = nullptr;
    ALbuffer* bufferTail = nullptr;
    uint32_t nextBufferName = 1;
    ALCdevice* device = nullptr;
};

// The library's globals: the current context and the last error, which the
// main thread and the stream threads both write.
extern std::atomic<ALCcontext*> g_alCurrentContext;
void AL_SetError(uint32_t code);

// Lookups in the current context's lists; the caller holds the mutex.
ALsource* AL_FindSource(ALCcontext* context, uint32_t name);
ALbuffer* AL_FindBuffer(ALCcontext* context, uint32_t name);

// Takes every buffer off the source's queue, leaving the source with no
// queue, no current buffer and no counts.
void AL_ClearQueue(ALsource* source);

// The tick time AL_SetTickTime recorded.
uint64_t AL_TickTime();

// Frees every source and buffer of the context (shut-down).
void AL_FreeAll(ALCcontext* context);
