// The mixer driven directly, without a device thread: a stereo float device
// record built by hand, sources over synthetic buffers, one block at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/lib/mixer.h"
#include "runner/audio/lib/voice_end_tracker.h"
#include "runner/core/console.h"
#include "tests/support/runner_fixture.h"

namespace mixer_test {

int64_t s_now = 1'000'000'000;
int64_t FakeNow() { return s_now; }

class Mixer : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        s_now = 1'000'000'000;
        AudioClock_Set(&FakeNow);
        m_device = new ALCdevice;
        m_device->format = AL_FORMAT_STEREO_FLOAT32;
        m_device->frequency = 48000;
        Device_InitPanning(m_device);
        m_context = alcCreateContext(m_device);
        alcMakeContextCurrent(m_context);
        AudioBus_CreateManager();
    }
    void TearDown() override
    {
        AudioBus_DestroyManager();
        AL_FreeAll(m_context);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        delete m_device;
    }

    // A buffer over float samples (mono or stereo) kept alive by the fixture.
    uint32_t FloatBuffer(const std::vector<float>& samples, uint32_t channels, int32_t frequency = 48000)
    {
        m_data.emplace_back(samples.size() * sizeof(float));
        std::memcpy(m_data.back().data(), samples.data(), m_data.back().size());
        return RawBuffer(channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32, m_data.back(), frequency);
    }
    uint32_t RawBuffer(uint32_t format, const std::vector<uint8_t>& bytes, int32_t frequency)
    {
        uint32_t name = 0;
        alGenBuffers(1, &name);
        alBufferData(name, format, bytes.data(), static_cast<int32_t>(bytes.size()), frequency);
        return name;
    }
    uint32_t Source(uint32_t buffer, bool nonSpatial = true)
    {
        uint32_t name = 0;
        alGenSources(1, &name);
        alSourcei(name, AL_BUFFER, static_cast<int32_t>(buffer));
        alSourcei(name, AL_SOURCE_NON_SPATIAL, nonSpatial ? 1 : 0);
        return name;
    }
    ALsource* Record(uint32_t source) { return AL_FindSource(m_context, source); }
    ALbuffer* BufferRecord(uint32_t buffer) { return AL_FindBuffer(m_context, buffer); }
    // One block mixed and the sources advanced, as a device period does.
    std::vector<float> Block(uint32_t frames)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2, -99.0f);
        Mixer_MixBlock(m_device, out.data(), frames, true);
        Mixer_AdvanceSources(m_device, frames);
        return out;
    }

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    std::deque<std::vector<uint8_t>> m_data;
};

std::vector<float> Ramp(size_t frames, float step)
{
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i) samples[i] = static_cast<float>(i) * step;
    return samples;
}

TEST_F(Mixer, PlacesAroundTheListenerGiveTheirGains)
{
    struct Case {
        const char* name;
        bool nonSpatial;
        bool relative;
        float x;
        float left;
        float right;
    };
    const Case cases[] = {
        {"mono at the listener: ambient only", false, true, 0.0f, 0.70710677f, 0.70710677f},
        {"non-spatial: full gain", true, false, 0.0f, 1.0f, 1.0f},
        {"10 units right, inverse clamped", false, false, 10.0f, 0.0f, 0.1f},
        {"10 units left", false, false, -10.0f, 0.1f, 0.0f},
    };
    const uint32_t buffer = FloatBuffer(std::vector<float>(4800, 1.0f), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t source = Source(buffer, c.nonSpatial);
        alSourcei(source, AL_SOURCE_RELATIVE, c.relative ? 1 : 0);
        alSource3f(source, AL_POSITION, c.x, 0.0f, 0.0f);
        alSourcePlay(source);
        const std::vector<float> out = Block(64);
        for (size_t frame = 0; frame < 64; frame += 21) {
            EXPECT_NEAR(out[frame * 2], c.left, 1e-5f) << frame;
            EXPECT_NEAR(out[frame * 2 + 1], c.right, 1e-5f) << frame;
        }
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
    EXPECT_EQ(PanIndex(0.0f, 10.0f), 128);
}

TEST_F(Mixer, PanningRowsAndIndexes)
{
    struct Case {
        float front, right;
        int32_t row;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{0, 1, 128}, Case{-1, 0, 256}, Case{0, -1, 384}, Case{1, 1, 64},
                          Case{-1, -1, 320}, Case{0, 0, 0}})
        EXPECT_EQ(PanIndex(c.front, c.right), c.row) << c.front << "," << c.right;
    // Stereo: ahead splits equally, right and left go to one speaker each.
    EXPECT_NEAR(m_device->panning[0][kSpeakerFrontLeft], 0.70710677f, 1e-6f);
    EXPECT_NEAR(m_device->panning[0][kSpeakerFrontRight], 0.70710677f, 1e-6f);
    EXPECT_NEAR(m_device->panning[128][kSpeakerFrontRight], 1.0f, 1e-6f);
    EXPECT_NEAR(m_device->panning[128][kSpeakerFrontLeft], 0.0f, 1e-6f);
    EXPECT_NEAR(m_device->panning[384][kSpeakerFrontLeft], 1.0f, 1e-6f);

    // 5.1: the low-frequency channel gets the plain gain of a spatial source.
    ALCdevice surround;
    surround.format = 0x120C;
    Device_InitPanning(&surround);
    EXPECT_EQ(surround.channelCount, 6u);
    ALsource source;
    source.position[0] = 10.0f;
    SourceMixParams params;
    CalcSourceParams(&source, m_context, &surround, 1.0f, &params, true, Listener_Axes(m_context));
    EXPECT_NEAR(params.gains[3], 0.1f, 1e-6f);
    EXPECT_EQ(params.gains[6], 0.0f);
}

TEST_F(Mixer, DopplerTowardsAStillListener)
{
    ALsource source;
    source.position[2] = -10.0f;  // ahead of the listener, which looks down -z
    source.velocity[2] = m_context->speedOfSound / 10.0f;
    SourceMixParams params;
    CalcSourceParams(&source, m_context, m_device, 1.0f, &params, true, Listener_Axes(m_context));
    EXPECT_NEAR(params.pitchFactor, 10.0f / 9.0f, 1e-5f);
}

TEST_F(Mixer, PitchTwoOnHalfRateReadsOneFramePerFrame)
{
    const std::vector<float> ramp = Ramp(4000, 0.0001f);
    const uint32_t source = Source(FloatBuffer(ramp, 1, 24000));
    alSourcef(source, AL_PITCH, 2.0f);
    alSourcePlay(source);
    EXPECT_EQ(Mixer_Step(Record(source), Record(source)->currentBuffer, m_device), 16384u);
    for (int block = 0; block < 3; ++block) {
        const std::vector<float> out = Block(500);
        for (size_t frame = 0; frame < 500; ++frame)
            ASSERT_FLOAT_EQ(out[frame * 2], ramp[block * 500 + frame]) << block << " " << frame;
    }
    EXPECT_EQ(Record(source)->sampleOffset, 1500u);
}

TEST_F(Mixer, LoopStaysBetweenItsPointsWhateverTheBlockSize)
{
    const std::vector<float> ramp = Ramp(300, 0.001f);
    for (uint32_t frames : {37u, 100u, 1600u}) {
        SCOPED_TRACE(frames);
        const uint32_t buffer = FloatBuffer(ramp, 1);
        BufferRecord(buffer)->loopStart = 100;
        BufferRecord(buffer)->loopEnd = 200;
        const uint32_t source = Source(buffer);
        alSourcei(source, AL_LOOPING, 1);
        alSourcePlay(source);
        for (int block = 0; block < 12; ++block) {
            const std::vector<float> out = Block(frames);
            for (size_t frame = 0; frame < frames; ++frame) ASSERT_LT(out[frame * 2], 0.2f) << block;
            if ((block + 1) * frames >= 200) {
                ASSERT_GE(Record(source)->sampleOffset, 100u) << block;
                ASSERT_LT(Record(source)->sampleOffset, 200u) << block;
            }
        }
        EXPECT_EQ(Record(source)->state, AL_PLAYING);
        alSourceStop(source);
    }
}

TEST_F(Mixer, LoopWithoutLengthPlaysToTheEnd)
{
    // The loop cannot wrap: the source plays on as if it did not loop.
    const uint32_t buffer = FloatBuffer(Ramp(300, 0.001f), 1);
    BufferRecord(buffer)->loopStart = 100;
    BufferRecord(buffer)->loopEnd = 100;
    const uint32_t source = Source(buffer);
    alSourcei(source, AL_LOOPING, 1);
    alSourcePlay(source);
    const std::vector<float> out = Block(200);
    EXPECT_NEAR(out[199 * 2], 0.199f, 1e-6f);
    Block(200);
    EXPECT_EQ(Record(source)->state, AL_STOPPED);
}

TEST_F(Mixer, QueuedBuffersPlayInTurnThenTheSourceStops)
{
    uint32_t buffers[3];
    for (int i = 0; i < 3; ++i) buffers[i] = FloatBuffer(std::vector<float>(100, 0.25f * (i + 1)), 1);
    uint32_t source = 0;
    alGenSources(1, &source);
    alSourcei(source, AL_SOURCE_NON_SPATIAL, 1);
    alSourceQueueBuffers(source, 3, buffers);
    VoiceEndTracker_Add(source, 400001, 7);
    alSourcePlay(source);
    for (int i = 0; i < 3; ++i) {
        const std::vector<float> out = Block(100);
        EXPECT_FLOAT_EQ(out[0], 0.25f * (i + 1)) << i;
        EXPECT_FLOAT_EQ(out[99 * 2], 0.25f * (i + 1)) << i;
        int32_t processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        EXPECT_EQ(processed, i + 1);
    }
    int32_t state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, static_cast<int32_t>(AL_STOPPED));
    VoiceEndTracker_Collect();
    ASSERT_EQ(VoiceEndTracker_Ended().size(), 1u);
    EXPECT_EQ(VoiceEndTracker_Ended().front().voiceId, 400001u);
}

TEST_F(Mixer, AGainChangeRampsAcrossOneBlock)
{
    const uint32_t source = Source(FloatBuffer(std::vector<float>(4800, 1.0f), 1));
    alSourcePlay(source);
    const std::vector<float> first = Block(100);
    // Just started: no ramp towards the first gains.
    EXPECT_FLOAT_EQ(first[0], 1.0f);
    alSourcef(source, AL_GAIN, 0.5f);
    const std::vector<float> second = Block(100);
    EXPECT_FLOAT_EQ(second[0], 1.0f);
    EXPECT_NEAR(second[50 * 2], 0.75f, 1e-5f);
    EXPECT_NEAR(second[99 * 2], 1.0f - 0.5f * 99 / 100, 1e-5f);
    const std::vector<float> third = Block(100);
    EXPECT_FLOAT_EQ(third[0], 0.5f);
    EXPECT_FLOAT_EQ(third[99 * 2 + 1], 0.5f);
}

TEST_F(Mixer, MixingTwoSourcesEqualsTheSumOfEach)
{
    std::vector<uint8_t> mono16(2 * 3000);
    for (size_t i = 0; i < 3000; ++i) {
        const auto s = static_cast<int16_t>(12000.0 * std::sin(static_cast<double>(i) * 0.05));
        std::memcpy(&mono16[i * 2], &s, 2);
    }
    std::vector<uint8_t> stereo8(2 * 3000);
    for (size_t i = 0; i < stereo8.size(); ++i) stereo8[i] = static_cast<uint8_t>((i * 7) & 0xFF);
    m_data.push_back(mono16);
    const uint32_t a = Source(RawBuffer(AL_FORMAT_MONO16, m_data.back(), 44100), false);
    m_data.push_back(stereo8);
    const uint32_t b = Source(RawBuffer(AL_FORMAT_STEREO8, m_data.back(), 22050), false);
    alSource3f(a, AL_POSITION, 3.0f, 0.0f, -2.0f);
    alSource3f(b, AL_POSITION, -1.0f, 0.0f, 4.0f);
    alSourcef(a, AL_PITCH, 1.3f);

    auto run = [&](bool withA, bool withB) {
        for (uint32_t s : {a, b}) {
            alSourceStop(s);
            alSourcef(s, AL_SAMPLE_OFFSET, 0.0f);
            Record(s)->fraction = 0;
        }
        if (withA) alSourcePlay(a);
        if (withB) alSourcePlay(b);
        std::vector<float> all;
        for (int block = 0; block < 3; ++block) {
            if (block == 1) alSourcef(a, AL_GAIN, 0.6f);
            const std::vector<float> out = Block(256);
            all.insert(all.end(), out.begin(), out.end());
        }
        alSourcef(a, AL_GAIN, 1.0f);
        return all;
    };
    const std::vector<float> onlyA = run(true, false);
    const std::vector<float> onlyB = run(false, true);
    const std::vector<float> both = run(true, true);
    ASSERT_EQ(both.size(), onlyA.size());
    float loudest = 0.0f;
    for (size_t i = 0; i < both.size(); ++i) {
        ASSERT_NEAR(both[i], onlyA[i] + onlyB[i], 1e-5f) << i;
        loudest = std::max(loudest, std::fabs(both[i]));
    }
    EXPECT_GT(loudest, 0.1f);
}

TEST_F(Mixer, ASourcePlayedDuringABlockStartsAtItsFrame)
{
    Block(1600);  // the last-mix time is now s_now
    const uint32_t source = Source(FloatBuffer(std::vector<float>(4800, 1.0f), 1));
    AL_SetTickTime(static_cast<uint64_t>(s_now + 16'666'667));  // 800 frames later
    alSourcePlay(source);
    const std::vector<float> out = Block(1600);
    EXPECT_EQ(out[799 * 2], 0.0f);
    EXPECT_FLOAT_EQ(out[800 * 2], 1.0f);
    // The advance counts only the frames it was mixed for.
    EXPECT_EQ(Record(source)->sampleOffset, 800u);
}

TEST_F(Mixer, HighPitchAdvancesWithoutOverflow)
{
    // 1600 frames x a step of 2^26 is a multiple of 2^32: in 32 bits the
    // source would not move at all.
    const uint32_t buffer = FloatBuffer(Ramp(1000, 0.001f), 1);
    const uint32_t source = Source(buffer);
    alSourcei(source, AL_LOOPING, 1);
    alSourcef(source, AL_PITCH, 4096.0f);
    alSourcePlay(source);
    Block(1600);
    EXPECT_EQ(Record(source)->sampleOffset, (1600u * 4096u) % 1000u);
    // A pitch beyond any use is clamped, and mixing and advancing still end
    // inside the buffer.
    alSourcef(source, AL_PITCH, 1e30f);
    Block(1600);
    EXPECT_LT(Record(source)->sampleOffset, 1000u);
    alSourcei(source, AL_LOOPING, 0);
    Block(1600);
    EXPECT_EQ(Record(source)->state, AL_STOPPED);
}

TEST_F(Mixer, SixteenBitDevicesGetClampedSamples)
{
    m_device->format = AL_FORMAT_STEREO16;
    Device_InitPanning(m_device);
    const uint32_t loud = Source(FloatBuffer(std::vector<float>(100, 1.5f), 1));
    const uint32_t half = Source(FloatBuffer(std::vector<float>(100, 0.25f), 2));
    alSourcePlay(loud);
    std::vector<int16_t> out(2 * 10);
    Mixer_MixBlock(m_device, out.data(), 10, true);
    EXPECT_EQ(out[0], 32767);
    alSourceStop(loud);
    alSourcePlay(half);
    Mixer_MixBlock(m_device, out.data(), 10, true);
    EXPECT_EQ(out[0], 8192);
    EXPECT_EQ(out[1], 8192);
}

TEST_F(Mixer, AFormatWithoutAResamplerIsSkippedButStillEnds)
{
    std::vector<uint8_t> doubles(8 * 100, 0);
    m_data.push_back(doubles);
    const uint32_t source = Source(RawBuffer(AL_FORMAT_MONO_DOUBLE, m_data.back(), 48000));
    alSourcePlay(source);
    TErrStreamConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    const std::vector<float> out = Block(100);
    g_DebugConsole = saved;
    EXPECT_STREQ(console.Text(), "no mixing function for 1 source channels 8 source bytes\n");
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(Record(source)->state, AL_STOPPED);
}

TEST_F(Mixer, NothingIsWrittenWithoutTheBuses)
{
    AudioBus_DestroyManager();
    std::vector<float> out(8, -1.0f);
    Mixer_MixBlock(m_device, out.data(), 4, true);
    EXPECT_EQ(out[0], -1.0f);
}

}  // namespace mixer_test

namespace mixer_test {
namespace {

// 16-bit frames of a buffer as the reference walk below reads them.
struct ReferenceBuffer {
    std::vector<int16_t> samples;
    uint32_t channels, loopStart, loopEnd;
    uint64_t Length() const { return samples.size() / channels; }
};

// The resampler's output worked out one frame at a time: each frame mixes
// its sample with the next one (the loop start at the loop end, the next
// queued buffer's first at a buffer's end) and then moves by the step,
// wrapping at the loop end and going on into the queue. Returns the frames
// written.
uint32_t ReferenceResample(const std::vector<ReferenceBuffer>& queue, bool looping, uint64_t offset, uint64_t fraction,
                           uint64_t step, uint32_t frames, std::vector<float>& out)
{
    size_t at = 0;
    const auto loops = [&](const ReferenceBuffer& b) { return looping && b.loopEnd > b.loopStart; };
    const auto settle = [&] {
        while (offset >= queue[at].Length()) {
            if (at + 1 == queue.size()) return false;
            offset -= queue[at].Length();
            ++at;
        }
        return true;
    };
    if (!settle()) return 0;
    const uint32_t channels = queue[0].channels;
    for (uint32_t i = 0; i < frames; ++i) {
        const ReferenceBuffer& b = queue[at];
        const ReferenceBuffer* nb = &b;
        uint64_t next = offset + 1;
        if (loops(b) && next == b.loopEnd) {
            next = b.loopStart;
        } else if (next >= b.Length()) {
            if (at + 1 < queue.size() && queue[at + 1].Length() > 0) {
                nb = &queue[at + 1];
                next = 0;
            } else {
                next = offset;
            }
        }
        const float f = static_cast<float>(fraction) / 16384.0f;
        for (uint32_t c = 0; c < channels; ++c) {
            out[i * channels + c] = (1.0f - f) * (b.samples[offset * channels + c] / 32768.0f) +
                                    f * (nb->samples[next * channels + c] / 32768.0f);
        }
        fraction += step;
        const uint64_t moved = offset + (fraction >> 14);
        fraction &= 0x3FFF;
        if (loops(b) && offset < b.loopEnd && moved >= b.loopEnd) {
            offset = (moved - b.loopEnd) % (b.loopEnd - b.loopStart) + b.loopStart;
        } else {
            offset = moved;
            if (!settle()) return i + 1;
        }
    }
    return frames;
}

}  // namespace

TEST_F(Mixer, ResamplingAcrossLoopPointsAndBufferEndsMatchesTheFrameByFrameWalk)
{
    struct Case {
        const char* name;
        uint32_t channels;
        std::vector<uint32_t> lengths;  // one buffer, or a queue
        uint32_t loopStart, loopEnd;
        bool looping;
        uint32_t offset, fraction;
        float pitch;
        uint32_t frames;
    };
    const Case cases[] = {
        {"loop end inside the block", 1, {500}, 100, 300, true, 250, 5000, 0.9127f, 1600},
        {"many wraps of a short loop", 1, {500}, 200, 207, true, 10, 0, 1.3441f, 1600},
        {"loop end at the buffer's end", 2, {300}, 0, 300, true, 280, 16383, 0.7531f, 1600},
        {"loop end past the buffer's end", 1, {300}, 100, 400, true, 0, 77, 1.1f, 1600},
        {"playing on past the loop end", 1, {600}, 100, 200, true, 350, 123, 0.8f, 1600},
        {"loop without length", 1, {400}, 100, 100, true, 0, 0, 1.2f, 1600},
        {"buffer end stops the block", 1, {700}, 0, 0, false, 0, 9999, 1.0713f, 1600},
        {"buffer end into the queue", 2, {333, 1, 250, 2000}, 0, 0, false, 320, 4000, 1.2917f, 1600},
        {"queue with loop points", 1, {400, 900}, 50, 390, true, 0, 0, 0.95f, 1600},
        {"steps of several frames", 1, {5000}, 1000, 1900, true, 990, 12000, 7.31f, 1600},
        {"a step of zero", 1, {10}, 0, 0, false, 3, 100, 1e-9f, 64},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<ReferenceBuffer> reference;
        std::vector<uint32_t> names;
        uint32_t seed = 12345;
        for (uint32_t length : test.lengths) {
            ReferenceBuffer b{std::vector<int16_t>(static_cast<size_t>(length) * test.channels), test.channels,
                              test.loopStart, test.loopEnd};
            for (int16_t& s : b.samples) {
                seed = seed * 1664525u + 1013904223u;
                s = static_cast<int16_t>(seed >> 16);
            }
            std::vector<uint8_t> bytes(b.samples.size() * 2);
            std::memcpy(bytes.data(), b.samples.data(), bytes.size());
            m_data.push_back(std::move(bytes));
            names.push_back(RawBuffer(test.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, m_data.back(), 44100));
            BufferRecord(names.back())->loopStart = test.loopStart;
            BufferRecord(names.back())->loopEnd = test.loopEnd;
            reference.push_back(std::move(b));
        }
        uint32_t source = 0;
        alGenSources(1, &source);
        alSourceQueueBuffers(source, static_cast<int32_t>(names.size()), names.data());
        alSourcei(source, AL_LOOPING, test.looping ? 1 : 0);
        ALsource* record = Record(source);
        record->pitch = test.pitch;
        record->pitchFactor = 1.0f;
        record->sampleOffset = test.offset;
        record->fraction = test.fraction;
        const ALbuffer* first = BufferRecord(names[0]);
        const uint64_t step = Mixer_Step(record, first, m_device);
        if (test.pitch > 0.001f) {
            ASSERT_NE(step % 16384, 0u) << "the step should be fractional";
        }

        std::vector<float> expected(static_cast<size_t>(test.frames) * test.channels, -7.0f);
        std::vector<float> got(expected.size(), -7.0f);
        const uint32_t expectedFrames =
            ReferenceResample(reference, test.looping, test.offset, test.fraction, step, test.frames, expected);
        const uint32_t frames = Mixer_FindResampler(test.channels, 2)(got.data(), test.frames, first, record, m_device);
        EXPECT_EQ(frames, expectedFrames);
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "sample " << i;

        // Mono straight into stereo, with steady gains and with ramping ones
        // (one of them through zero): each frame adds its sample times the
        // frame's gain to what the bus held, to the last bit.
        struct Gains {
            float starts[2], steps[2];
        };
        for (const Gains& g : {Gains{{0.8f, 0.3f}, {0.0f, 0.0f}}, Gains{{0.0f, 0.6f}, {0.0f, 0.0f}},
                               Gains{{0.7f, -0.2f}, {-0.0003f, 0.0004f}}}) {
            if (test.channels != 1) break;
            SCOPED_TRACE(g.steps[0] == 0.0f ? "steady gains" : "ramping gains");
            std::vector<float> bus(static_cast<size_t>(test.frames) * 2);
            for (size_t i = 0; i < bus.size(); ++i) bus[i] = 0.01f * static_cast<float>(i % 97) - 0.5f;
            std::vector<float> expectedBus = bus;
            for (uint32_t i = 0; i < expectedFrames; ++i) {
                for (int c = 0; c < 2; ++c)
                    expectedBus[i * 2 + c] += (g.starts[c] + g.steps[c] * static_cast<float>(i)) * expected[i];
            }
            EXPECT_EQ(Mixer_FindMonoIntoStereo(2)(bus.data(), test.frames, first, record, m_device, g.starts, g.steps),
                      expectedFrames);
            for (size_t i = 0; i < bus.size(); ++i) ASSERT_EQ(bus[i], expectedBus[i]) << "sample " << i;
        }
        alDeleteSources(1, &source);
    }
}

}  // namespace mixer_test
