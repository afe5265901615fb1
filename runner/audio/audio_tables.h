// The audio core's tables: the four sound tables behind one id space, the
// voice records (one per source of the pool) and the source pool itself.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/audio/gain_ramp.h"

struct SoundData;
struct AudioEmitter;

// Id ranges: sounds from 0, buffer sounds from 100000, play queues from
// 200000, streams from 300000, voices from 400000.
constexpr int32_t kAudioBufferSoundBase = 100000;
constexpr int32_t kAudioQueueBase = 200000;
constexpr int32_t kAudioStreamBase = 300000;
constexpr int32_t kAudioVoiceBase = 400000;

enum class SoundTable { Sound = 0, BufferSound = 1, PlayQueue = 2, Stream = 3 };

// One playing (or paused) instance of a sound on voice slot `slot`, which
// always uses source `slot` of the pool.
struct AudioVoice {
    uint8_t active = 0;
    // 0, or the ticks since a soft stop began.
    int32_t stopping = 0;
    uint8_t streamed = 0;
    // Stopped by a call rather than by reaching its end.
    uint8_t stopped = 0;
    int32_t slot = -1;
    int32_t id = 0;
    int32_t sound = -1;
    float priority = 0.0f;
    uint8_t loop = 0;
    GainRamp gain;
    // Seconds; -1 for the sound's own start.
    float offset = -1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    AudioEmitter* emitter = nullptr;
    double loopStart = 0.0;
    double loopEnd = 0.0;
};

// The table's records (null for an empty slot).
std::vector<SoundData*>& Audio_SoundTable(SoundTable table);
// Enters a record in the first empty slot, else at the end; its id. A name
// is kept beside a sound asset.
int32_t Audio_AddSoundData(SoundTable table, SoundData* record, const char* name = nullptr);
SoundData* Audio_GetSound(int32_t id);
bool Audio_IsQueueId(int32_t id);
bool Audio_IsStreamId(int32_t id);
// Destroys every record of the four tables and the names.
void Audio_FreeSoundTables();

std::vector<AudioVoice*>& Audio_Voices();
// The next voice id (400001 first); ids are never reused within a run.
int32_t Audio_TakeVoiceId();
AudioVoice* Audio_FindVoice(int32_t voiceId);
AudioVoice* Audio_FindVoiceOfSound(int32_t soundId);
bool Audio_IsGroupSilent(int32_t group);
// Destroys every voice record (their ramp entries first).
void Audio_FreeVoices();

// The source pool: source names by voice slot.
std::vector<uint32_t>& Audio_SourcePool();
int32_t Audio_ChannelCount();
void Audio_SetChannelCountValue(int32_t count);

// Back to a fresh start: no records, voice ids from 400001, 128 channels.
void Audio_ResetTables();
