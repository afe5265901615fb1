// Stream channels: one decoder each, decoding Ogg Vorbis into two 16 KiB
// halves of its own memory that two library buffers reference in turn,
// kept queued on the voice's source and refilled as the source plays them.
// Loop points wrap the decode, and each queued buffer keeps the stream
// frame it begins at and the jumps inside it, for the track position.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "runner/audio/ogg/ogg_decoder.h"

struct SoundData;
struct AudioVoice;

constexpr int32_t kOggHalfBytes = 16384;

// What a group lends its channels: the lock over their shared fields and the
// error text its worker writes and the main thread prints. Library calls
// take the context mutex themselves, always after this lock, never before.
struct OggHost {
    std::recursive_mutex lock;
    char errorText[2048] = {};
    size_t errorLength = 0;
    uint8_t errorFlag = 0;
};
// Appends the formatted text (at most 255 characters) under the host's lock;
// without a host the text goes to the debug console.
void OggHost_Report(OggHost* host, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Prints a pending error after the prefix (none when null) and clears it.
void OggHost_PrintPending(OggHost& host, const char* prefix);

// The 16-bit library format of a channel count (mono, else stereo).
uint32_t OggFormatOf(int32_t channels);

// A jump of the decode inside one buffer: at `frame` of the buffer the
// stream continues from `position`.
struct OggLoopMarker {
    int64_t frame = 0;
    int64_t position = 0;
};
struct OggBufferRecord {
    int64_t start = 0;
    std::vector<OggLoopMarker> markers;
};

struct SOggChannel {
    OggDecoder decoder;
    int32_t channels = 0;
    int32_t rate = 0;
    // 32 KiB: half 0, then half 1.
    uint8_t* memory = nullptr;
    int32_t half = 0;
    uint32_t buffers[2] = {0, 0};
    int64_t source = -1;
    // The voice slot served; -1 in a sync group.
    int32_t slot = -1;
    SoundData* sound = nullptr;
    AudioVoice* voice = nullptr;
    OggMemorySource memorySource;
    // 0 idle, 1 opening, 2 opened, 3 playing, 4 playing and looping,
    // 5 data exhausted. The main thread's loop switch changes them while the
    // worker runs.
    std::atomic<uint32_t> state{0};
    std::atomic<uint8_t> loop{0};
    int32_t startOffsetMs = 0;
    // Frames: where the next decode continues, the stream's length, the
    // loop range (an end of 0 is the length).
    int64_t position = 0;
    int64_t total = 0;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    // The queued buffers' records, oldest first (a ring whose vectors are
    // reused).
    std::array<OggBufferRecord, 4> records;
    uint32_t recordHead = 0;
    uint32_t recordCount = 0;
    uint8_t buffersGenerated = 0;
    // Set while the voice should count as playing.
    uint8_t playing = 0;
    // Bits: 1 play, 2 loop, 4 paused, 8 stop (alone), 16 seek.
    uint8_t command = 0;
    SoundData* pendingSound = nullptr;
    AudioVoice* pendingVoice = nullptr;
    // The voice's loop points (seconds), taken with the play command.
    double pendingLoopStart = 0.0;
    double pendingLoopEnd = 0.0;
    uint32_t listenerMask = 1;
    uint32_t consumed = 0;
    int32_t nextOffsetMs = 0;
    float nextOffsetSeconds = 0.0f;
    // Sync groups: the gain of the last mixed block, the sound's gain now,
    // frames handed over, and the length the decode wraps at.
    float lastGain = 1.0f;
    float gain = 1.0f;
    int64_t syncLength = 0;
    int64_t wrapLength = INT64_MAX;

    SOggChannel() = default;
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;
};

// Two buffers on the source (-1: none) and the decode memory; false when the
// memory cannot be had.
bool SOggChannel_Init(SOggChannel& channel, int64_t source);
// Opens the active sound: a streamed sound from its path, else its
// compressed image. State 2 on success; failures are reported to the host.
bool SOggChannel_Open(SOggChannel& channel, OggHost* host);
bool SOggChannel_OpenFile(SOggChannel& channel, const char* path, OggHost* host);
bool SOggChannel_OpenMemory(SOggChannel& channel, OggHost* host);
// Loop points in seconds and the loop flag; the caller holds the host's lock.
void SOggChannel_SetLoopStart(SOggChannel& channel, double seconds);
void SOggChannel_SetLoopEnd(SOggChannel& channel, double seconds);
void SOggChannel_SetLoop(SOggChannel& channel, bool loop);
// Decodes the next block into the buffer's half and gives it to the buffer;
// the bytes (0 when nothing was decoded).
int32_t SOggChannel_FillBuffer(SOggChannel& channel, OggHost* host, uint32_t buffer, bool loop);
void SOggChannel_Start(SOggChannel& channel, OggHost* host);
void SOggChannel_Stop(SOggChannel& channel, OggHost* host);
// Refills what the source has played; stops the channel once it is done.
void SOggChannel_Service(SOggChannel& channel, OggHost* host, bool loop);
// Stops the source, drops its queue and decodes from the frame again
// (seconds to milliseconds), keeping a paused source paused.
void SOggChannel_Restart(SOggChannel& channel, OggHost* host, int32_t milliseconds);
// The stream frame the source plays now; the caller holds the host's lock.
int64_t SOggChannel_PlayedFrame(const SOggChannel& channel);
// The record of the buffer `index` places after the oldest queued one; null
// when there is none.
const OggBufferRecord* SOggChannel_Record(const SOggChannel& channel, uint32_t index);
