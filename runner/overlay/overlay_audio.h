// What the Audio window reads of the audio layer: its mix buffers and its
// voices (the library's sources).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OverlayMixBuffer {
    const void* samples;
    int32_t totalSamples;
    int32_t channels;
    int32_t bytesPerSample;  // 2: signed 16-bit; 4: float
};

struct OverlayVoice {
    int32_t source;
    int32_t buffer;  // -1: none
    std::string bufferName;  // "none" without a buffer or a label
    int32_t processed;
    int32_t queued;
    int32_t gain;  // x 65535
    int32_t position;
    float fraction;
    int32_t state;  // 0 initial, 1 playing, 2 paused, 3 stopped
};

std::vector<OverlayMixBuffer> OverlayAudio_MixBuffers();
std::vector<OverlayVoice> OverlayAudio_Voices();
