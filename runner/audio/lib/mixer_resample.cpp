// The resamplers: linear interpolation in 14-bit fixed point, walking loop
// points and the buffer queue exactly as the advance later does. Each either
// stores its frames (interleaved, the buffer's channels) or, for a mono
// source, adds them into stereo with a steady gain each side.
#include <bit>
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
    static constexpr uint32_t kBytes = 1;
    static float Read(const uint8_t* p) { return (static_cast<float>(*p) - 128.0f) / 128.0f; }
};
struct Signed16 {
    static constexpr uint32_t kBytes = 2;
    static float Read(const uint8_t* p)
    {
        int16_t s;
        std::memcpy(&s, p, sizeof s);
        return static_cast<float>(s) / 32768.0f;
    }
};
struct Float32 {
    static constexpr uint32_t kBytes = 4;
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

// Four lanes of floats and of integers, as the compiler's vector extension
// gives them: SSE on x86-64, plain code where a target has no such unit.
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = int32_t __attribute__((vector_size(16)));
using Uints4 = uint32_t __attribute__((vector_size(16)));

// Where a resampler's frames go: stored as they are ...
template <uint32_t Channels>
struct Store {
    float* destination;
    void Put(uint32_t frame, uint32_t channel, float value) { destination[frame * Channels + channel] = value; }
    // Four mono frames, each the value given times `scale`, a power of two.
    void Put4(uint32_t frame, Floats4 values, float scale)
    {
        values *= scale;
        std::memcpy(destination + frame, &values, sizeof values);
    }
};

// ... or, from a mono source, each frame times a left and a right gain
// added into interleaved stereo. With Ramp the gains move by a step a frame,
// frame k's gain being start + step x k.
template <bool Ramp>
struct AddStereo {
    float* destination;
    float left, right, leftStep, rightStep;
    float Left(uint32_t frame) const { return Ramp ? left + leftStep * static_cast<float>(frame) : left; }
    float Right(uint32_t frame) const { return Ramp ? right + rightStep * static_cast<float>(frame) : right; }
    void Put(uint32_t frame, uint32_t, float value)
    {
        destination[frame * 2] += Left(frame) * value;
        destination[frame * 2 + 1] += Right(frame) * value;
    }
    // Steady gains take the power of two exactly (they are 0 or heard, so
    // not near the smallest floats), which leaves every product as it would be
    // with the values scaled first; ramping ones may pass near zero, so the
    // values are scaled.
    void Put4(uint32_t frame, Floats4 values, float scale)
    {
        const Floats4 start{left, right, left, right};
        Floats4 gains[2];
        if constexpr (Ramp) {
            values *= scale;
            const Floats4 step{leftStep, rightStep, leftStep, rightStep};
            const auto f = static_cast<float>(frame);
            gains[0] = start + step * Floats4{f, f, f + 1.0f, f + 1.0f};
            gains[1] = start + step * Floats4{f + 2.0f, f + 2.0f, f + 3.0f, f + 3.0f};
        } else {
            gains[0] = gains[1] = start * scale;
        }
        float* out = destination + frame * 2;
        Floats4 first, second;
        std::memcpy(&first, out, sizeof first);
        std::memcpy(&second, out + 4, sizeof second);
        first += __builtin_shufflevector(values, values, 0, 0, 1, 1) * gains[0];
        second += __builtin_shufflevector(values, values, 2, 2, 3, 3) * gains[1];
        std::memcpy(out, &first, sizeof first);
        std::memcpy(out + 4, &second, sizeof second);
    }
};

// Four mono frames, each interpolated between the frame at `at[k]` and the
// next by `fraction[k]` (in 1/16384): in general the plain formula, to be
// scaled by 1 ...
template <typename Sample>
constexpr float kLaneScale = 1.0f;
template <typename Sample>
[[gnu::always_inline]] inline Floats4 Interpolate4(const uint8_t* const at[4], Uints4 fraction)
{
    constexpr uint32_t size = Sample::kBytes;
    const Floats4 f = __builtin_convertvector(__builtin_convertvector(fraction, Ints4), Floats4) / 16384.0f;
    const Floats4 a{Sample::Read(at[0]), Sample::Read(at[1]), Sample::Read(at[2]), Sample::Read(at[3])};
    const Floats4 b{Sample::Read(at[0] + size), Sample::Read(at[1] + size), Sample::Read(at[2] + size),
                    Sample::Read(at[3] + size)};
    return (1.0f - f) * a + f * b;
}

// A 16-bit frame and the next in one read.
int32_t FramePair(const uint8_t* p)
{
    int32_t pair;
    std::memcpy(&pair, p, sizeof pair);
    return pair;
}

// ... and for 16-bit, (16384 - fraction) x a + fraction x b over the whole
// sample values, to be scaled by 2^-29: every product and sum is the plain
// formula's times 2^29, rounded alike, as a power of two moves no rounding.
template <>
constexpr float kLaneScale<Signed16> = 1.0f / 536870912.0f;
template <>
[[gnu::always_inline]] inline Floats4 Interpolate4<Signed16>(const uint8_t* const at[4], Uints4 fraction)
{
    Ints4 a, b;
    if constexpr (std::endian::native == std::endian::little) {
        const Ints4 pairs{FramePair(at[0]), FramePair(at[1]), FramePair(at[2]), FramePair(at[3])};
        a = (pairs << 16) >> 16;
        b = pairs >> 16;
    } else {
        int16_t s[8];
        for (int k = 0; k < 4; ++k) std::memcpy(&s[2 * k], at[k], 2 * sizeof s[0]);
        a = Ints4{s[0], s[2], s[4], s[6]};
        b = Ints4{s[1], s[3], s[5], s[7]};
    }
    const Ints4 f = __builtin_convertvector(fraction, Ints4);
    return __builtin_convertvector(16384 - f, Floats4) * __builtin_convertvector(a, Floats4) +
           __builtin_convertvector(f, Floats4) * __builtin_convertvector(b, Floats4);
}

// Interpolates `count` frames between two neighbours each, starting at
// `position` and `fraction` of one buffer, into the sink from frame `at` on;
// the caller made sure that every frame read lies inside the buffer. Mono
// goes four frames at a time, each lane the value the frame-by-frame loop
// gives.
template <typename Sample, uint32_t Channels, typename Sink>
void ResamplePlain(Sink& sink, uint32_t at, uint32_t count, const ALbuffer* buffer, uint64_t position,
                   uint64_t fraction, uint64_t step)
{
    const uint32_t frameSize = buffer->frameSize;
    const uint32_t channelSize = frameSize / Channels;
    const auto* data = static_cast<const uint8_t*>(buffer->data);
    uint32_t i = 0;
    if constexpr (Channels == 1) {
        // The fractions of four frames from one whole frame stay within 32
        // bits: under 2^14 + 3 x 2^30.
        static_assert(kMaxStep <= uint64_t{1} << 30);
        constexpr uint32_t size = Sample::kBytes;
        const auto step32 = static_cast<uint32_t>(step);
        const Uints4 lanes{0, step32, 2 * step32, 3 * step32};
        for (; i + 4 <= count; i += 4) {
            const uint8_t* base = data + (position + (fraction >> kFractionBits)) * size;
            const auto first = static_cast<uint32_t>(fraction & kFractionMask);
            const uint8_t* const frames[4] = {base + (first >> kFractionBits) * size,
                                              base + ((first + step32) >> kFractionBits) * size,
                                              base + ((first + 2 * step32) >> kFractionBits) * size,
                                              base + ((first + 3 * step32) >> kFractionBits) * size};
            sink.Put4(at + i, Interpolate4<Sample>(frames, (first + lanes) & kFractionMask), kLaneScale<Sample>);
            fraction += 4 * step;
        }
    }
    for (; i < count; ++i) {
        const float f = static_cast<float>(fraction & kFractionMask) / 16384.0f;
        const uint8_t* a = data + (position + (fraction >> kFractionBits)) * frameSize;
        for (uint32_t c = 0; c < Channels; ++c) {
            sink.Put(
                at + i, c,
                (1.0f - f) * Sample::Read(a + c * channelSize) + f * Sample::Read(a + frameSize + c * channelSize));
        }
        fraction += step;
    }
}

template <typename Sample, uint32_t Channels, typename Sink>
uint32_t Walk(Sink& sink, uint32_t frames, const ALbuffer* buffer, const ALsource* source, const ALCdevice* device)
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
            ResamplePlain<Sample, Channels>(sink, i, plain, current.buffer, current.frame, fraction, step);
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
            sink.Put(i, c, (1.0f - f) * Sample::Read(a + at) + f * Sample::Read(b + at));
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

template <typename Sample, uint32_t Channels>
uint32_t Resample(float* destination, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                  const ALCdevice* device)
{
    Store<Channels> sink{destination};
    return Walk<Sample, Channels>(sink, frames, buffer, source, device);
}

template <typename Sample>
uint32_t ResampleIntoStereo(float* destination, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                            const ALCdevice* device, const float gains[2], const float steps[2])
{
    if (steps[0] == 0.0f && steps[1] == 0.0f) {
        AddStereo<false> sink{destination, gains[0], gains[1], 0.0f, 0.0f};
        return Walk<Sample, 1>(sink, frames, buffer, source, device);
    }
    AddStereo<true> sink{destination, gains[0], gains[1], steps[0], steps[1]};
    return Walk<Sample, 1>(sink, frames, buffer, source, device);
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

MixerResampleIntoStereo Mixer_FindMonoIntoStereo(uint32_t bytes)
{
    static constexpr MixerResampleIntoStereo kTable[5] = {
        nullptr, ResampleIntoStereo<Unsigned8>, ResampleIntoStereo<Signed16>, nullptr, ResampleIntoStereo<Float32>};
    return bytes > 4 ? nullptr : kTable[bytes];
}
