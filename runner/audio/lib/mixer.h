// The mixer the devices call once a period: a block of frames in the device
// format (sources resampled, panned into their buses, the buses run), then
// the sources advanced by the same count. Mixing reads source positions;
// only the advance moves them.
#pragma once

#include <cstdint>

class ALCdevice;
struct ALCcontext;
struct ALsource;
struct ALbuffer;

// Speaker channels of a panning row.
enum : int32_t {
    kSpeakerFrontLeft = 0,
    kSpeakerFrontRight = 1,
    kSpeakerFrontCentre = 2,
    kSpeakerLowFrequency = 3,
    kSpeakerBackLeft = 4,
    kSpeakerBackRight = 5,
    kSpeakerBackCentre = 6,
    kSpeakerSideLeft = 7,
    kSpeakerSideRight = 8,
};

// One source's gains per output channel (0 at or beyond the device's channel
// count) and its doppler pitch factor.
struct SourceMixParams {
    float gains[9] = {};
    float pitchFactor = 1.0f;
};

// Sets the device's channel count and channel map from its format and builds
// its panning table.
void Device_InitPanning(ALCdevice* device);
// The panning row (0 ahead, 128 right, 256 behind, 384 left) of a direction.
int32_t PanIndex(float front, float right);

// The listener's right, up and ahead directions (unit length, or zero),
// the same for every source of a block.
struct ListenerAxes {
    float right[3], up[3], ahead[3];
};
ListenerAxes Listener_Axes(const ALCcontext* context);

// The listener's axes are worked out once a block, for all its sources.
void CalcSourceParams(const ALsource* source, const ALCcontext* context, const ALCdevice* device, float gain,
                      SourceMixParams* out, bool pan, const ListenerAxes& axes);
float StereoUpmixGain(int32_t sourceChannels, int32_t outputChannels, int32_t speaker, int32_t channel);
void Mixer_ApplyGains(const ALCdevice* device, int32_t sourceChannels, const float* scratch, int32_t outputChannels,
                      float* destination, const float* oldGains, const float* newGains, int32_t rampFrames,
                      int32_t frames);

// The resampling step in 1/16384 frames, clamped so that a block's advance
// stays within 64 bits and never jumps a whole 32-bit buffer in one frame.
uint64_t Mixer_Step(const ALsource* source, const ALbuffer* buffer, const ALCdevice* device);

// A resampler: interleaved frames of the buffer's channel count; returns the
// frames written (fewer when the source's buffers run out).
using MixerResample = uint32_t (*)(float* destination, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                                   const ALCdevice* device);
// Null for a format without one (more than 2 channels, 3 or more than 4 bytes).
MixerResample Mixer_FindResampler(uint32_t channels, uint32_t bytes);
// A mono resampler that adds each frame k times gains[c] + steps[c] x k
// into channel c of interleaved stereo: the sums of the plain one followed
// by Mixer_ApplyGains, in one pass. Returns the frames added.
using MixerResampleIntoStereo = uint32_t (*)(float* destination, uint32_t frames, const ALbuffer* buffer,
                                             const ALsource* source, const ALCdevice* device, const float gains[2],
                                             const float steps[2]);
// Null for a sample size without one (3 or more than 4 bytes).
MixerResampleIntoStereo Mixer_FindMonoIntoStereo(uint32_t bytes);

void Mixer_MixBlock(ALCdevice* device, void* out, uint32_t frames, bool rampGains);
void Mixer_AdvanceSources(ALCdevice* device, uint32_t frames);
