// Buses summed into the main bus, their chains, bypass, emitters and slots.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "runner/audio/audio_emitter.h"
#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/audio/bus/eq_effect.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"
#include "tests/support/runner_fixture.h"

namespace audio_bus_test {

// Gives each test a new bus manager, so bus ids start again at 0 for the main bus. The tests
// borrow m_manager; the buses and the effect table belong to it and go in TearDown.
class AudioBuses : public test_support::RunnerTest {
protected:
    void SetUp() override { m_manager = AudioBus_CreateManager(); }
    void TearDown() override { AudioBus_DestroyManager(); }

    // Fills a bus buffer (already prepared) with a constant.
    static void Fill(AudioMixBus* bus, float value)
    {
        AudioBuffer& buffer = bus->Buffer();
        // One value goes into every channel and frame, so the sample layout makes no difference.
        for (int32_t i = 0; i < buffer.Channels() * buffer.Frames(); ++i) buffer.Data()[i] = value;
    }
    std::shared_ptr<AudioEffect> Gain(float gain)
    {
        // The values stand in parameter order, the same indexes SetParam takes: 0 is bypass, here
        // off, and 1 is the gain.
        const double values[] = {0.0, gain};
        // The effect table keeps its own reference, so the pointer returned here is the second
        // one.
        return m_manager->FindEffect(m_manager->CreateEffect(2, values));
    }
    AudioBusManager* m_manager = nullptr;
};

TEST_F(AudioBuses, BufferReadsAndWritesOnlyInside)
{
    AudioBuffer buffer;
    // Zero and negative sizes are raised to 1, so a buffer has at least one sample.
    buffer.Resize(0, -3);
    EXPECT_EQ(buffer.Channels(), 1);
    EXPECT_EQ(buffer.Frames(), 1);
    buffer.Resize(2, 4);
    buffer.SetSample(1, 3, 0.5f);
    // Each write is one past an edge. Unchecked, one of them would hit another sample inside the 8
    // and the other would fall past the end, whichever way the samples are laid out.
    buffer.SetSample(2, 0, 9.0f);
    buffer.SetSample(0, 4, 9.0f);
    EXPECT_EQ(buffer.GetSample(1, 3), 0.5f);
    // Channel 1, frame 3 is the last of 2 * 4 samples, hence index 7.
    EXPECT_EQ(buffer.Data()[7], 0.5f);
    EXPECT_EQ(buffer.GetSample(2, 0), 0.0f);
    EXPECT_EQ(buffer.GetSample(0, 4), 0.0f);
    // A smaller resize keeps the allocation and clears what it covers.
    const float* data = buffer.Data();
    buffer.Resize(1, 2);
    EXPECT_EQ(buffer.Data(), data);
    EXPECT_EQ(buffer.GetSample(0, 1), 0.0f);
}

// An extra bus with a gain of 0.5 in slot 0 and a gain stage of 3, holding
// 1.0; the main bus holds 0.25 with a gain stage of 2.
TEST_F(AudioBuses, ChainsBypassAndEmittersDecideWhatIsSummed)
{
    struct Case {
        const char* name;
        bool extraBypassed;
        bool extraHasEmitter;
        bool mainBypassed;
        float expected;
    };
    // With both chains running, (0.25 + 1.5) * 2 = 3.5. Bypassing the extra bus drops its gain
    // stage of 3 as well as its slots, giving (0.25 + 1) * 2 = 2.5, and having no emitter counts
    // the same. A bypassed main bus still receives the processed extra bus but skips its own gain:
    // 1.75.
    const Case cases[] = {
        {"both run", false, true, false, (0.25f + 1.0f * 0.5f * 3.0f) * 2.0f},
        {"extra bypassed: summed unprocessed", true, true, false, (0.25f + 1.0f) * 2.0f},
        {"extra without emitters: summed unprocessed", false, false, false, (0.25f + 1.0f) * 2.0f},
        {"main bypassed", false, true, true, 0.25f + 1.5f},
    };
    AudioMixBus* extra = m_manager->FindBus(m_manager->CreateBus());
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(m_manager->MainBus()->Id(), 0u);
    EXPECT_EQ(extra->Id(), 1u);
    extra->SetEffect(0, Gain(0.5f));
    extra->SetGain(3.0f);
    m_manager->MainBus()->SetGain(2.0f);
    AudioEmitter emitter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        extra->SetBypass(c.extraBypassed);
        m_manager->MainBus()->SetBypass(c.mainBypassed);
        if (c.extraHasEmitter)
            m_manager->AssignEmitter(&emitter, extra);
        else
            m_manager->ResetEmitter(&emitter);
        // Sizing comes before filling, since Fill covers only the size the buffer has at that
        // moment. Both buses are refilled for each case so that no mixed samples carry over.
        m_manager->PrepareBuffers(1, 2, 8);
        Fill(m_manager->MainBus(), 0.25f);
        Fill(extra, 1.0f);
        std::vector<float> output(16, 0.0f);
        m_manager->ProcessBuses(output.data(), 2, 8);
        for (float sample : output) ASSERT_FLOAT_EQ(sample, c.expected);
    }
}

TEST_F(AudioBuses, DeletingABusMovesItsEmittersAndSourcesToTheMainBus)
{
    AudioMixBus* extra = m_manager->FindBus(m_manager->CreateBus());
    AudioEmitter first;
    AudioEmitter second;
    m_manager->AssignEmitter(&first, extra);
    m_manager->AssignEmitter(&second, extra);
    // Assigning an emitter again to the bus it is on must not list it twice.
    m_manager->AssignEmitter(&second, extra);
    EXPECT_EQ(extra->Emitters().size(), 2u);

    ALCcontext* context = alcCreateContext(nullptr);
    // The al* calls act on the current context, so it has to be set before the source is made and
    // routed.
    alcMakeContextCurrent(context);
    uint32_t source = 0;
    alGenSources(1, &source);
    alSourceBus(source, extra);

    // The id is read now because the pointer is no good once the bus is deleted.
    const uint32_t id = extra->Id();
    m_manager->DeleteBus(extra);
    EXPECT_EQ(m_manager->FindBus(id), nullptr);
    EXPECT_EQ(first.bus, m_manager->MainBus());
    EXPECT_EQ(second.bus, m_manager->MainBus());
    EXPECT_EQ(m_manager->MainBus()->Emitters().size(), 2u);
    // The source's bus is a raw pointer held by the library, so deletion must redirect it too, or
    // mixing would follow it into a freed bus.
    EXPECT_EQ(AL_FindSource(context, source)->bus, m_manager->MainBus());
    // The main bus is never deleted.
    m_manager->DeleteBus(m_manager->MainBus());
    EXPECT_EQ(m_manager->FindBus(0), m_manager->MainBus());

    // The records go while their context still exists, and the context stops being current before
    // it is destroyed, so the current pointer does not outlive it.
    AL_FreeAll(context);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}

TEST_F(AudioBuses, SlotsAndTheEffectTableShareEffects)
{
    std::shared_ptr<AudioEffect> effect = Gain(0.5f);
    const auto id = static_cast<int32_t>(effect->Id());
    AudioMixBus* main = m_manager->MainBus();
    // Slots run from 0 to 7, so this is the last one and the next two calls are refused.
    main->SetEffect(7, effect);
    main->SetEffect(8, effect);
    main->SetEffect(-1, effect);
    EXPECT_EQ(main->GetEffect(7), effect);
    EXPECT_EQ(main->GetEffect(8), nullptr);
    // Held by the table, slot 7 and this test: the refused slots kept nothing.
    EXPECT_EQ(effect.use_count(), 3);
    // Deleting takes the effect out of the table only. Slot 7 still holds it and would go on
    // processing with it; the id just stops finding it.
    m_manager->DeleteEffect(id);
    EXPECT_EQ(m_manager->FindEffect(id), nullptr);
    EXPECT_EQ(effect.use_count(), 2);
    main->SetEffect(7, nullptr);
    EXPECT_EQ(effect.use_count(), 1);
}

TEST_F(AudioBuses, GainParametersClampAndBypassFollowsItsRule)
{
    std::shared_ptr<AudioEffect> effect = Gain(2.0f);
    // The cast holds because Gain() creates a gain effect; GetGain is needed to see the clamped
    // value.
    auto* gain = static_cast<GainEffect*>(effect.get());
    struct Case {
        float bypass;
        bool on;
    };
    // NaN counts as off, like zero and negatives. It comes last, which leaves the effect running
    // for the Process call below.
    for (const Case& c : {Case{0.5f, true}, Case{1.0f, true}, Case{0.0f, false}, Case{-3.0f, false},
                          Case{std::numeric_limits<float>::quiet_NaN(), false}}) {
        effect->SetParam(0, c.bypass);
        EXPECT_EQ(effect->Bypassed(), c.on) << c.bypass;
    }
    effect->SetParam(1, -1.0f);
    EXPECT_EQ(gain->GetGain(), 0.0f);
    // The gain is held to the largest finite float, because infinity times a silent sample would
    // give NaN.
    effect->SetParam(1, std::numeric_limits<float>::infinity());
    EXPECT_EQ(gain->GetGain(), std::numeric_limits<float>::max());
    // A written gain applies from the next frame, without a glide.
    effect->SetParam(1, 0.25f);
    float samples[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Two channels of two frames: samples[0] and samples[3] are the first and the last, so the new
    // gain covers the whole block.
    effect->Process(samples, 2, 2);
    EXPECT_FLOAT_EQ(samples[0], 0.25f);
    EXPECT_FLOAT_EQ(samples[3], 0.25f);
}

// Parameter and bypass writes take no lock while the device thread mixes
// through the chain; the thread-sanitizer build checks them here.
TEST_F(AudioBuses, ParameterWritesMeetTheMixingThread)
{
    auto* device = new ALCdevice_null;
    ALCcontext* context = alcCreateContext(device);
    alcMakeContextCurrent(context);
    std::vector<float> samples(4800, 0.5f);
    uint32_t buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, samples.data(), static_cast<int32_t>(samples.size() * 4), 48000);
    uint32_t source = 0;
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<int32_t>(buffer));
    // 4800 frames at 48000 Hz last a tenth of a second; looping keeps the source sounding for as
    // long as the test runs.
    alSourcei(source, AL_LOOPING, 1);
    alSourcePlay(source);
    std::shared_ptr<AudioEffect> effect = Gain(0.5f);
    AudioMixBus* main = m_manager->MainBus();
    // The slot is filled before playback starts, so the mixing thread finds the chain complete and
    // meets only the writes of the loop below.
    main->SetEffect(0, effect);
    device->StartPlayback();

    const uint64_t start = device->blocksRendered.load();
    // Runs until the device has rendered three more blocks, which shows that the writes overlapped
    // with mixing. The cap on rounds turns a stalled device into a failed check instead of a hang.
    for (int i = 0; device->blocksRendered.load() < start + 3 && i < 200000; ++i) {
        main->SetGain(static_cast<float>(i % 3));
        main->SetBypass(i % 2 == 0);
        effect->SetParam(1, static_cast<float>(i % 5) * 0.25f);
        effect->SetParam(0, static_cast<float>(i % 2));
        // Lets the mixing thread run. The cap allows 200000 / 64 = 3125 of these sleeps, so the
        // device gets at least 0.6 s to render its blocks.
        if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_GE(device->blocksRendered.load(), start + 3);

    // The device goes first, because its thread mixes from the sources and buffers that AL_FreeAll
    // then frees.
    alcCloseDevice(device);
    AL_FreeAll(context);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}

// Every effect type's parameter writes, and an EQ's band changes, meet the
// mixing thread the same way: on the main bus and on an extra bus with an
// emitter, so that both chains run.
TEST_F(AudioBuses, EveryEffectTypesWritesMeetTheMixingThread)
{
    auto* device = new ALCdevice_null;
    ALCcontext* context = alcCreateContext(device);
    alcMakeContextCurrent(context);
    std::vector<float> samples(4800, 0.5f);
    uint32_t buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, samples.data(), static_cast<int32_t>(samples.size() * 4), 48000);
    uint32_t source = 0;
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<int32_t>(buffer));
    alSourcei(source, AL_LOOPING, 1);
    alSourcePlay(source);

    AudioMixBus* main = m_manager->MainBus();
    AudioMixBus* extra = m_manager->FindBus(m_manager->CreateBus());
    AudioEmitter emitter;
    m_manager->AssignEmitter(&emitter, extra);
    std::vector<std::shared_ptr<AudioEffect>> effects;
    for (int32_t type = 0; type < 12; ++type) {
        effects.push_back(m_manager->FindEffect(m_manager->CreateEffect(type, nullptr)));
        ASSERT_NE(effects.back(), nullptr) << type;
        // A bus has eight slots, so types 0 to 7 fill the main bus and types 8 to 11 take slots 0
        // to 3 of the extra one.
        AudioMixBus* bus = type < 8 ? main : extra;
        bus->SetEffect(type % 8, effects.back());
    }
    auto* eq = static_cast<EQEffect*>(effects[10].get());
    device->StartPlayback();

    const uint64_t start = device->blocksRendered.load();
    for (int i = 0; device->blocksRendered.load() < start + 3 && i < 200000; ++i) {
        for (const std::shared_ptr<AudioEffect>& effect : effects) {
            for (int32_t index = 0; index < 7; ++index)
                effect->SetParam(index, static_cast<float>((i + index) % 4) * 0.3f);
        }
        // effects[3] also sits in slot 3 of the main bus, so the band shares an effect with
        // another chain while its parameters are being written.
        eq->SetBand(i % 8, i % 2 == 0 ? effects[3] : nullptr);
        // Sleeps more often than the test above, as a round here makes 12 * 7 = 84 parameter
        // writes and a band change.
        if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_GE(device->blocksRendered.load(), start + 3);

    alcCloseDevice(device);
    AL_FreeAll(context);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    // The emitter is a local, while the extra bus lives until TearDown, so it is taken off the bus
    // before it goes out of scope.
    m_manager->ResetEmitter(&emitter);
}

}  // namespace audio_bus_test
