// Buffer sounds and play queues: sounds that play a slice of a game buffer
// in place (ids from 100000), and queues (ids from 200000) with one voice
// that plays such slices one after another and reports each slice it is
// done with as an asynchronous event.
//
// A slice points into the game buffer's bytes: every buffer sound holds
// them (Buffer_HoldData), so that a resize or the buffer's deletion never
// leaves the mixer reading freed memory, and raises the game buffer's
// reference count, which the release of the slice lowers again.
#pragma once

#include <cstdint>
#include <vector>

// The wrappers of the built-ins: the checks (each a runtime error), then the
// core operation; -1 or false on failure and with audio disabled.
int32_t Audio_CreateBufferSoundChecked(int32_t bufferIndex, int32_t dataType, int32_t sampleRate, int32_t offset,
                                       int32_t length, int32_t channels);
bool Audio_FreeBufferSoundChecked(int32_t id);
int32_t Audio_CreatePlayQueueChecked(int32_t dataType, int32_t sampleRate, int32_t channels);
int32_t Audio_QueueSoundChecked(int32_t queueId, int32_t bufferIndex, int32_t offset, int32_t length);
// Frees the queue and posts its queue events at once.
bool Audio_FreePlayQueueChecked(int32_t id);

// A buffer sound over data + offset (length bytes); `held`: data is a hold
// of the game buffer's bytes that the sound now owns (released also when it
// cannot be made). The id or -1.
int32_t Audio_CreateBufferSound(const uint8_t* data, int32_t bufferIndex, int32_t bytesPerSample, int32_t sampleRate,
                                int32_t offset, int32_t length, int32_t channels, bool held = false);
// Stops the sound's voices and destroys it: its game buffer index, or -1.
int32_t Audio_FreeBufferSound(int32_t id);
int32_t Audio_CreatePlayQueue(int32_t bytesPerSample, int32_t sampleRate, int32_t channels, bool reportsBuffers);
// Appends a slice to the queue (giving it a voice first when it has none):
// the voice id, or -1. `held` as for Audio_CreateBufferSound.
int32_t Audio_QueueBufferSound(int32_t queueId, const uint8_t* data, int32_t bufferIndex, int32_t offset,
                               int32_t length, bool held = false);
bool Audio_FreePlayQueue(int32_t id);

struct AudioVoice;
// Frees the buffer sounds of the voice's processed slices and lists their
// queue events.
void Audio_CollectQueueBuffers(AudioVoice* voice, int32_t queueId, bool shutdown);
// The tick's share: the processed slices of every queue's voice.
void Audio_CollectAllQueueBuffers();

struct QueueEvent {
    int32_t queueId = 0;
    int32_t bufferIndex = -1;
    uint8_t shutdown = 0;
};
std::vector<QueueEvent>& Audio_QueueEvents();
// Takes the whole list: lowers each game buffer's reference count and posts
// the events (subtype 74) in order.
void Audio_PostQueueEvents();
