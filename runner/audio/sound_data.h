// One playable sound of any kind (asset, buffer sound, play queue, stream).
#pragma once

#include <cstdint>

#include "runner/audio/gain_ramp.h"

struct AudioVoice;

struct SoundData {
    // The file name of a sound asset; a stream's path. Owned.
    char* fileName = nullptr;
    GainRamp gain;
    float pitch = 1.0f;
    // Seconds; a loop end of 0 means the end of the sound.
    double loopStart = 0.0;
    double loopEnd = 0.0;
    // The data entry (length word, then the image) in the game data or a
    // group file, which outlives the record.
    const uint8_t* data = nullptr;
    int32_t bufferIndex = 0;
    uint32_t audioIndex = 0;
    // The library buffer, -1 (or 0) for none.
    int32_t buffer = -1;
    // Plays through the stream channels rather than a library buffer.
    uint8_t streamed = 0;
    uint8_t compressed = 0;
    uint8_t decompressOnLoad = 0;
    // A stream deleted while a channel may still play it.
    uint8_t destroyed = 0;
    const uint8_t* compressedData = nullptr;
    uint32_t compressedLength = 0;
    // The resolved file of a streamed sound. Owned.
    char* path = nullptr;
    // Seconds, cached; -1 unknown.
    float length = 0.0f;
    int32_t sampleRate = 0;
    int32_t channels = 1;
    // Seconds at which new voices start.
    float startPosition = 0.0f;
    int32_t group = 0;
    int32_t queueFormat = 0;
    int32_t queueChannels = 0;
    AudioVoice* queueVoice = nullptr;
    uint8_t isPlayQueue = 0;
    uint8_t reportsBuffers = 0;
    // A buffer sound's hold on its game buffer's bytes (released with the
    // record, after its library buffer); null for none.
    const uint8_t* heldData = nullptr;
};

// Releases the record's texts, its library buffer (when the library still
// knows it) and its ramp entries, then the record.
void SoundData_Destroy(SoundData* sound);
// Deletes the library buffer when the library still knows it; buffer -1.
void SoundData_ReleaseBuffer(SoundData* sound);
