// One block: every audible source resampled and panned into its bus, the
// buses run, the result converted into the device's format.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/lib/mixer.h"
#include "runner/core/console.h"

float StereoUpmixGain(int32_t sourceChannels, int32_t outputChannels, int32_t speaker, int32_t channel)
{
    if (sourceChannels == 1) return 1.0f;
    if (sourceChannels != 2) return 0.0f;
    const bool left = channel == 0;
    const int32_t front = left ? kSpeakerFrontLeft : kSpeakerFrontRight;
    const int32_t back = left ? kSpeakerBackLeft : kSpeakerBackRight;
    const int32_t side = left ? kSpeakerSideLeft : kSpeakerSideRight;
    switch (outputChannels) {
    case 1: return 0.707f;
    case 2: return speaker == front ? 1.0f : 0.0f;
    case 4: return speaker == front || speaker == back ? 1.0f : 0.0f;
    case 6:
    case 7:
    case 8:
        if (speaker == front || speaker == back) return 1.0f;
        if (speaker == kSpeakerFrontCentre) return 0.707f;
        if (outputChannels == 7 && speaker == kSpeakerBackCentre) return 0.707f;
        if (outputChannels == 8 && speaker == side) return 0.5f;
        return 0.0f;
    default: return 0.0f;
    }
}

namespace {

// The step a gain takes each frame to reach its target over the ramp; 0 when
// the change is too small to ramp.
float RampStep(float gain, float target, int32_t rampFrames)
{
    const float step = rampFrames < 1 ? 0.0f : (target - gain) / static_cast<float>(rampFrames);
    return std::fabs(step) > 1.1920929e-7f ? step : 0.0f;
}

// A gain this small adds nothing worth the pass.
bool Heard(float gain) { return std::fabs(gain) > 0.001f; }

}  // namespace

void Mixer_ApplyGains(const ALCdevice* device, int32_t sourceChannels, const float* scratch, int32_t outputChannels,
                      float* destination, const float* oldGains, const float* newGains, int32_t rampFrames,
                      int32_t frames)
{
    for (int32_t c = 0; c < sourceChannels; ++c) {
        // Each output channel ramps on its own; the steady gains after the
        // ramps go on in one pass over the frames (two at a time into
        // stereo).
        float steady[9];
        int32_t from[9];
        const int32_t outputs = std::min(outputChannels, 9);  // as many as a source's gains
        for (int32_t o = 0; o < outputs; ++o) {
            const float k = StereoUpmixGain(sourceChannels, outputChannels, device->channelMap[o], c);
            const float start = k * oldGains[o];
            const float target = k * newGains[o];
            const float step = RampStep(start, target, rampFrames);
            int32_t frame = 0;
            if (step != 0.0f) {
                // Frame k's gain is start + step x k: no error piles up
                // along the ramp.
                const int32_t ramped = std::min(rampFrames, frames);
                for (; frame < ramped; ++frame) {
                    const float gain = start + step * static_cast<float>(frame);
                    destination[frame * outputChannels + o] += gain * scratch[frame * sourceChannels + c];
                }
            }
            steady[o] = target;
            from[o] = Heard(target) ? frame : frames;
        }
        if (outputChannels == 2 && from[0] == from[1]) {
            const float left = steady[0];
            const float right = steady[1];
            for (int32_t frame = from[0]; frame < frames; ++frame) {
                const float sample = scratch[frame * sourceChannels + c];
                destination[frame * 2] += left * sample;
                destination[frame * 2 + 1] += right * sample;
            }
            continue;
        }
        for (int32_t o = 0; o < outputs; ++o) {
            for (int32_t frame = from[o]; frame < frames; ++frame)
                destination[frame * outputChannels + o] += steady[o] * scratch[frame * sourceChannels + c];
        }
    }
}

namespace {

void Convert(const float* samples, size_t count, uint32_t bytes, void* out)
{
    if (bytes == 2) {
        auto* target = static_cast<int16_t*>(out);
        for (size_t i = 0; i < count; ++i)
            target[i] = static_cast<int16_t>(std::min(32767.0f, std::max(-32768.0f, samples[i] * 32768.0f)));
    } else if (bytes == 4) {
        std::memcpy(out, samples, count * sizeof(float));
    }
}

// The start of a source played during the last block, in output frames from
// the block's start; 0 when it starts with the block.
int64_t StartDelay(const ALsource* source, const ALbuffer* buffer)
{
    const int64_t lastMix = MixClock_LastMixTime();
    if (source->sampleOffset != 0 || lastMix <= 0) return 0;
    const double seconds = (static_cast<double>(source->playTime) - static_cast<double>(lastMix)) / 1e9;
    return static_cast<int64_t>(seconds * buffer->frequency);
}

void MixSource(ALsource* source, ALCcontext* context, ALCdevice* device, const ListenerAxes& axes,
               AudioBusManager* manager, int32_t outputChannels, uint32_t frames, bool rampGains)
{
    if (source->bus == nullptr) source->bus = manager->MainBus();
    AudioBuffer& target = source->bus->Buffer();
    // A bus the manager no longer sizes (never the case while buses are
    // deleted through the manager) falls back to the main bus.
    AudioBuffer& bus = target.Channels() == outputChannels && target.Frames() == static_cast<int32_t>(frames)
                           ? target
                           : manager->MainBus()->Buffer();
    float* destination = bus.Data();
    const ALbuffer* buffer = source->currentBuffer;

    uint32_t count = frames;
    const int64_t delay = StartDelay(source, buffer);
    if (delay > 0 && delay < static_cast<int64_t>(frames)) {
        destination += delay * outputChannels;
        count = frames - static_cast<uint32_t>(delay);
        source->framesMixedLastBlock = count;
    } else {
        source->framesMixedLastBlock = 0;
    }

    const float gain = source->gain;
    const bool started = source->justStarted != 0;
    SourceMixParams params;
    CalcSourceParams(source, context, device, gain, &params, rampGains, axes);
    if (started) {
        // No ramp towards the first gains.
        source->appliedGain = gain;
        std::copy(std::begin(params.gains), std::end(params.gains), source->channelGains);
        source->justStarted = 0;
    }

    const uint32_t channels = AL_FormatChannels(buffer->format);
    const uint32_t bytes = AL_FormatBytes(buffer->format);
    MixerResample resample = Mixer_FindResampler(channels, bytes);
    if (resample == nullptr) {
        g_DebugConsole->Output("no mixing function for %d source channels %d source bytes\n",
                               static_cast<int>(channels), static_cast<int>(bytes));
        return;
    }
    source->pitchFactor = params.pitchFactor;
    const float* oldGains = rampGains ? source->channelGains : params.gains;
    const int32_t rampFrames = started ? 0 : static_cast<int32_t>(count);
    // A mono source into stereo goes straight into the bus with its gains,
    // as Mixer_ApplyGains would add it; a steady side too quiet to add gets
    // a gain of 0, which adds nothing to a bus sample but where a float
    // sample is not finite, so float data with one such side takes the
    // general path. Nothing is added when neither side is heard.
    const float* gains = params.gains;
    float steps[2], starts[2];
    bool added[2];
    for (int c = 0; c < 2; ++c) {
        steps[c] = RampStep(oldGains[c], gains[c], rampFrames);
        added[c] = steps[c] != 0.0f || Heard(gains[c]);
        starts[c] = steps[c] != 0.0f ? oldGains[c] : added[c] ? gains[c] : 0.0f;
    }
    if (channels == 1 && outputChannels == 2 && (added[0] == added[1] || bytes != 4)) {
        if (added[0] || added[1])
            Mixer_FindMonoIntoStereo(bytes)(destination, count, buffer, source, device, starts, steps);
    } else {
        float* scratch = manager->OutputBuffer().Data();
        const uint32_t produced = resample(scratch, count, buffer, source, device);
        Mixer_ApplyGains(device, static_cast<int32_t>(channels), scratch, outputChannels, destination, oldGains,
                         params.gains, rampFrames, static_cast<int32_t>(std::min(count, produced)));
    }
    std::copy(std::begin(params.gains), std::end(params.gains), source->channelGains);
    source->appliedGain = gain;
}

}  // namespace

void Mixer_MixBlock(ALCdevice* device, void* out, uint32_t frames, bool rampGains)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr || device == nullptr || AudioBus_Manager() == nullptr) return;
    std::unique_lock contextLock(context->mutex);
    std::lock_guard busLock(AudioBus_Lock());
    AudioBusManager* manager = AudioBus_Manager();
    if (manager == nullptr) return;

    // Reused between blocks: the mixing thread allocates only when the
    // number of audible sources grows past any block before.
    thread_local std::vector<ALsource*> audible;
    audible.clear();
    uint32_t widest = 1;
    for (ALsource* source = context->sourceHead; source != nullptr; source = source->next) {
        if (source->state != AL_PLAYING || source->currentBuffer == nullptr ||
            (source->listenerMask & device->listenerMask) == 0)
            continue;
        audible.push_back(source);
        widest = std::max(widest, AL_FormatChannels(source->currentBuffer->format));
    }
    const auto outputChannels = static_cast<int32_t>(AL_FormatChannels(device->format));
    const uint32_t bytes = AL_FormatBytes(device->format);
    manager->PrepareBuffers(static_cast<int32_t>(widest), outputChannels, static_cast<int32_t>(frames));
    const ListenerAxes axes = Listener_Axes(context);
    for (ALsource* source : audible)
        MixSource(source, context, device, axes, manager, outputChannels, frames, rampGains);
    contextLock.unlock();

    AudioBuffer& output = manager->OutputBuffer();
    output.Resize(outputChannels, static_cast<int32_t>(frames));
    manager->ProcessBuses(output.Data(), outputChannels, static_cast<int32_t>(frames));
    Convert(output.Data(), static_cast<size_t>(outputChannels) * frames, bytes, out);

    MixClock_SetLastMixTime(AudioClock_Now());
    MixClock_SetBase(MixClock_LastMixTime(), frames, device->frequency);
}
