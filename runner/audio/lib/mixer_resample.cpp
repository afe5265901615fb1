// The six resamplers: linear interpolation in 14-bit fixed point, walking
// loop points and the buffer queue exactly as the advance later does.
#include <cstring>

#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/lib/mixer.h"

namespace {

constexpr uint32_t kFractionBits = 14;
constexpr uint32_t kFractionMask = (1u << kFractionBits) - 1;
// No more than 2^16 buffer frames per output frame: far above any pitch the
// runner asks for, and small enough that frames x step stays exact.
constexpr uint64_t kMaxStep = uint64_t{1} << 30;

struct Unsigned8 {
    static float Read(const uint8_t* p) { return (static_cast<float>(*p) - 128.0f) / 128.0f; }
};
struct Signed16 {
    static float Read(const uint8_t* p)
    {
        int16_t s;
        std::memcpy(&s, p, sizeof s);
        return static_cast<float>(s) / 32768.0f;
    }
};
struct Float32 {
    static float Read(const uint8_t* p)
    {
        float s;
        std::memcpy(&s, p, sizeof s);
        return s;
    }
};

// The next buffer of the source's queue, or null. A buffer of another
// format is not read into this block; the advance reaches it and the next
// block mixes it with its own resampler.
const ALbuffer* NextQueued(const ALbuffer* buffer, const ALsource* source)
{
    const ALbuffer* next = buffer->queuedOn == source->name ? buffer->queueNext : nullptr;
    return next != nullptr && next->format == buffer->format ? next : nullptr;
}

bool Loops(const ALsource* source, const ALbuffer* buffer)
{
    return source->looping != 0 && buffer->loopEnd > buffer->loopStart;
}

// A place in the source's buffers: the buffer and a frame inside it.
struct Place {
    const ALbuffer* buffer;
    uint64_t frame;
};

// The frame read with the current one: the next, the loop start at the loop
// end, the next buffer's first at the end, else the current frame itself.
Place Partner(const ALsource* source, Place current)
{
    const uint64_t next = current.frame + 1;
    if (Loops(source, current.buffer) && next == current.buffer->loopEnd)
        return {current.buffer, current.buffer->loopStart};
    if (next >= current.buffer->length) {
        const ALbuffer* following = NextQueued(current.buffer, source);
        return following != nullptr && following->length > 0 ? Place{following, 0} : current;
    }
    return {current.buffer, next};
}

// Moves a place that lies at or past its buffer's end into the queued
// buffers; false when the queue runs out.
bool Settle(const ALsource* source, Place& place)
{
    while (place.frame >= place.buffer->length) {
        const ALbuffer* following = NextQueued(place.buffer, source);
        if (following == nullptr) return false;
        place.frame -= place.buffer->length;
        place.buffer = following;
    }
    return true;
}

// How many frames, from the current one on, leave the position below
// boundary - 1: each of them reads its frame and the next one of the same
// buffer and moves without wrapping, so the resampler runs them with no
// checks. `position` is below boundary - 1.
uint32_t PlainFrames(uint64_t position, uint64_t fraction, uint64_t step, uint64_t boundary, uint32_t left)
{
    if (step == 0) return left;
    // After k frames the position is below boundary - 1 while
    // fraction + k x step < limit.
    const uint64_t limit = (boundary - 1 - position) << kFractionBits;
    const uint64_t frames = (limit - fraction - 1) / step;
    return frames < left ? static_cast<uint32_t>(frames) : left;
}

// Interpolates `count` frames between two neighbours each, starting at
// `position` and `fraction` of one buffer; the caller made sure that every
// frame read lies inside it.
template <typename Sample, uint32_t Channels>
void ResamplePlain(float* destination, uint32_t count, const ALbuffer* buffer, uint64_t position, uint64_t fraction,
                   uint64_t step)
{
    const uint32_t frameSize = buffer->frameSize;
    const uint32_t channelSize = frameSize / Channels;
    const auto* data = static_cast<const uint8_t*>(buffer->data);
    for (uint32_t i = 0; i < count; ++i) {
        const float f = static_cast<float>(fraction & kFractionMask) / 16384.0f;
        const uint8_t* a = data + (position + (fraction >> kFractionBits)) * frameSize;
        for (uint32_t c = 0; c < Channels; ++c) {
            destination[i * Channels + c] =
                (1.0f - f) * Sample::Read(a + c * channelSize) + f * Sample::Read(a + frameSize + c * channelSize);
        }
        fraction += step;
    }
}

template <typename Sample, uint32_t Channels>
uint32_t Resample(float* destination, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                  const ALCdevice* device)
{
    const uint64_t step = Mixer_Step(source, buffer, device);
    Place current{buffer, source->sampleOffset};
    uint64_t fraction = source->fraction & kFractionMask;
    if (!Settle(source, current)) return 0;
    uint32_t i = 0;
    while (i < frames) {
        // The first frame whose pair would not be this frame and the next:
        // the loop end while it lies ahead, else the buffer's end.
        const uint32_t loopEnd = current.buffer->loopEnd;
        const bool beforeLoopEnd = Loops(source, current.buffer) && current.frame < loopEnd;
        const uint64_t boundary = beforeLoopEnd && loopEnd < current.buffer->length ? loopEnd : current.buffer->length;
        if (current.frame + 1 < boundary) {
            const uint32_t plain = PlainFrames(current.frame, fraction, step, boundary, frames - i);
            ResamplePlain<Sample, Channels>(destination + i * Channels, plain, current.buffer, current.frame,
                                            fraction, step);
            const uint64_t moved = fraction + plain * step;
            current.frame += moved >> kFractionBits;
            fraction = moved & kFractionMask;
            i += plain;
            if (i == frames) break;
        }

        // One frame at a time across the boundary.
        const Place partner = Partner(source, current);
        const float f = static_cast<float>(fraction) / 16384.0f;
        const auto* a = static_cast<const uint8_t*>(current.buffer->data) + current.frame * current.buffer->frameSize;
        const auto* b = static_cast<const uint8_t*>(partner.buffer->data) + partner.frame * partner.buffer->frameSize;
        for (uint32_t c = 0; c < Channels; ++c) {
            const uint32_t at = c * (current.buffer->frameSize / Channels);
            destination[i * Channels + c] = (1.0f - f) * Sample::Read(a + at) + f * Sample::Read(b + at);
        }
        ++i;
        fraction += step;
        const uint64_t moved = current.frame + (fraction >> kFractionBits);
        fraction &= kFractionMask;
        const uint32_t end = current.buffer->loopEnd;
        if (Loops(source, current.buffer) && current.frame < end && moved >= end) {
            current.frame = (moved - end) % (end - current.buffer->loopStart) + current.buffer->loopStart;
        } else {
            current.frame = moved;
            if (!Settle(source, current)) return i;
        }
    }
    return frames;
}

}  // namespace

uint64_t Mixer_Step(const ALsource* source, const ALbuffer* buffer, const ALCdevice* device)
{
    if (device->frequency == 0) return 0;
    const float step = source->pitchFactor * source->pitch * static_cast<float>(buffer->frequency) /
                       static_cast<float>(device->frequency) * 16384.0f;
    if (!(step > 0.0f)) return 0;
    if (step >= static_cast<float>(kMaxStep)) return kMaxStep;
    return static_cast<uint64_t>(step);
}

MixerResample Mixer_FindResampler(uint32_t channels, uint32_t bytes)
{
    static constexpr MixerResample kTable[3][5] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr},
        {nullptr, Resample<Unsigned8, 1>, Resample<Signed16, 1>, nullptr, Resample<Float32, 1>},
        {nullptr, Resample<Unsigned8, 2>, Resample<Signed16, 2>, nullptr, Resample<Float32, 2>},
    };
    if (channels > 2 || bytes > 4) return nullptr;
    return kTable[channels][bytes];
}
