// Each effect family against known results, headless at 48 kHz stereo: the
// factory, the smoother and the ramp, gain, bitcrusher, the filters and the
// EQ, delay, reverb, compressor and tremolo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "runner/audio/bus/audio_effect.h"
#include "runner/audio/bus/audio_effect_params.h"
#include "runner/audio/bus/biquad_effects.h"
#include "runner/audio/bus/bitcrusher_effect.h"
#include "runner/audio/bus/compressor_effect.h"
#include "runner/audio/bus/delay_effect.h"
#include "runner/audio/bus/eq_effect.h"
#include "runner/audio/bus/reverb_effect.h"
#include "runner/audio/bus/tremolo_effect.h"

namespace audio_effects_test {

constexpr AudioDeviceInfo kStereo48k = {48000, 2};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// An effect of the type with the row defaults, then the given (index, value)
// pairs as constructor values.
template <typename T = AudioEffect>
std::shared_ptr<T> Make(int32_t type, std::initializer_list<std::pair<int32_t, double>> values = {},
                        AudioDeviceInfo info = kStereo48k)
{
    const auto rows = AudioEffect_ParamTable(type);
    std::vector<double> params;
    for (const AudioParamDescriptor& row : rows) params.push_back(row.defaultValue);
    for (const auto& [index, value] : values) params[static_cast<size_t>(index)] = value;
    return std::dynamic_pointer_cast<T>(AudioEffect_Create(type, params.data(), &info));
}

// frames × channels samples, every channel holding the same signal.
std::vector<float> Signal(int32_t frames, int32_t channels, float (*at)(int32_t))
{
    std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c) samples[static_cast<size_t>(f * channels + c)] = at(f);
    return samples;
}

float Impulse(int32_t frame) { return frame == 0 ? 1.0f : 0.0f; }
float One(int32_t) { return 1.0f; }

void Apply(AudioEffect& effect, std::vector<float>& samples, int32_t channels)
{
    effect.Process(samples.data(), channels, static_cast<int32_t>(samples.size()) / channels);
}

TEST(AudioEffects, FactoryBuildsTwelveTypesAndNothingElse)
{
    for (int32_t type = 0; type < AUDIO_EFFECT_TYPE_COUNT; ++type) {
        std::shared_ptr<AudioEffect> effect = AudioEffect_Create(type, nullptr, &kStereo48k);
        ASSERT_NE(effect, nullptr) << type;
        EXPECT_FALSE(effect->Bypassed()) << type;
        // Every type takes a block of one silent frame and leaves it silent.
        std::vector<float> silence(2, 0.0f);
        Apply(*effect, silence, 2);
        EXPECT_EQ(silence[0], 0.0f) << type;
    }
    for (int32_t type : {-1, 12}) EXPECT_EQ(AudioEffect_Create(type, nullptr, &kStereo48k), nullptr) << type;
    EXPECT_EQ(AudioEffect_ParamTable(AUDIO_EFFECT_EQ).size(), 1u);
    EXPECT_STREQ(AudioEffect_ParamTable(AUDIO_EFFECT_COMPRESSOR)[6].name, "outgain");
}

// Every type applies the bypass rule itself: any value in (0, 1] turns it
// on, 0, a negative value or NaN off.
TEST(AudioEffects, BypassRuleAndParameterClamping)
{
    struct Case {
        float value;
        bool on;
    };
    const Case cases[] = {{0.5f, true}, {1.0f, true}, {7.0f, true}, {0.0f, false}, {-1.0f, false}, {kNaN, false}};
    for (int32_t type = 0; type < AUDIO_EFFECT_TYPE_COUNT; ++type) {
        auto effect = Make(type);
        for (const Case& c : cases) {
            effect->SetParam(0, c.value);
            EXPECT_EQ(effect->Bypassed(), c.on) << type << " " << c.value;
        }
    }
    const AudioParamDescriptor& factor = AudioEffect_ParamTable(AUDIO_EFFECT_BITCRUSHER)[2];
    EXPECT_EQ(AudioParam_Clamp(factor, 3.7f), 3.0f);
    EXPECT_EQ(AudioParam_Clamp(factor, 1000.0f), 100.0f);
    EXPECT_EQ(AudioParam_Clamp(factor, kNaN), 1.0f);
}

// The smoother: target + (start - target) × a^n after n frames. The ramp:
// linear for 720 frames, the exact target from frame 721.
TEST(AudioEffects, BitcrusherGainGlidesAndMixRamps)
{
    // Factor 1 and resolution 16 keep quantisation out of the way; a mix of
    // 1 gives the gained, clipped held value.
    auto crusher = Make(AUDIO_EFFECT_BITCRUSHER, {{1, 0.5}, {2, 1}, {3, 16}, {4, 1.0}});
    crusher->SetParam(1, 0.25f);
    std::vector<float> samples = Signal(50, 1, One);
    Apply(*crusher, samples, 1);
    for (int32_t n : {1, 10, 50}) {
        const double expected = 0.25 + (0.5 - 0.25) * std::pow(0.97415978, n);
        EXPECT_NEAR(samples[static_cast<size_t>(n - 1)], expected, 1e-4) << n;
    }

    auto mixer = Make(AUDIO_EFFECT_BITCRUSHER, {{2, 1}, {3, 2}, {4, 0.0}});
    mixer->SetParam(4, 1.0f);
    // A constant 0.3 crushes to 0 at resolution 2, so the output is
    // (1 - m) × 0.3 and shows the mix directly.
    samples = Signal(800, 1, [](int32_t) { return 0.3f; });
    Apply(*mixer, samples, 1);
    EXPECT_NEAR(samples[359], 0.3f * (1.0f - 360.0f / 720.0f), 1e-5);
    EXPECT_NEAR(samples[719], 0.0f, 1e-5);
    EXPECT_EQ(samples[720], 0.0f);
    EXPECT_EQ(samples[799], 0.0f);
}

TEST(AudioEffects, BitcrusherQuantisesHoldsAndKeepsCountingWhileBypassed)
{
    struct Case {
        float in;
        float out;
    };
    // Resolution 2: positives to 0 or 1, negatives in steps of 1/2; gain 2
    // clips before quantising.
    const Case cases[] = {{0.2f, 0.0f},   {0.3f, 1.0f},   {0.49f, 1.0f},  {-0.1f, 0.0f}, {-0.2f, -0.5f},
                          {-0.3f, -0.5f}, {-0.4f, -1.0f}, {-0.9f, -1.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        auto crusher = Make(AUDIO_EFFECT_BITCRUSHER, {{1, 2.0}, {2, 1}, {3, 2}, {4, 1.0}});
        std::vector<float> sample = {c.in};
        Apply(*crusher, sample, 1);
        EXPECT_EQ(sample[0], c.out) << c.in;
    }

    // Factor 100 holds the first frame's value for 100 frames.
    auto holder = Make<BitcrusherEffect>(AUDIO_EFFECT_BITCRUSHER, {{2, 100}, {3, 16}, {4, 1.0}});
    std::vector<float> ramp = Signal(201, 1, [](int32_t f) { return static_cast<float>(f) / 1000.0f; });
    Apply(*holder, ramp, 1);
    EXPECT_EQ(ramp[99], ramp[0]);
    EXPECT_NEAR(ramp[100], 0.1f, 1e-4);
    EXPECT_EQ(ramp[199], ramp[100]);
    EXPECT_NEAR(ramp[200], 0.2f, 1e-4);

    auto bypassed = Make<BitcrusherEffect>(AUDIO_EFFECT_BITCRUSHER, {{0, 1.0}, {2, 100}});
    std::vector<float> dry = Signal(30, 2, [](int32_t f) { return 0.01f * static_cast<float>(f); });
    const std::vector<float> before = dry;
    Apply(*bypassed, dry, 2);
    EXPECT_EQ(dry, before);
    EXPECT_EQ(bypassed->HoldCounter(), 30);
}

// |H| of a biquad at a frequency, from its coefficients.
double Magnitude(const BiquadCoefficients& k, double freq, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * freq / rate);
    const std::complex<double> z2 = z1 * z1;
    const double b0 = k.b0, b1 = k.b1, b2 = k.b2, a1 = k.a1, a2 = k.a2;
    return std::abs((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
}

TEST(AudioEffects, PassFiltersHaveTheirTextbookResponse)
{
    struct Case {
        int32_t type;
        double dc;
        double nyquist;
    };
    const Case cases[] = {{AUDIO_EFFECT_LPF2, 1.0, 0.0}, {AUDIO_EFFECT_HPF2, 0.0, 1.0}};
    for (const Case& c : cases) {
        auto filter = Make<BiquadEffect>(c.type, {{1, 1000.0}, {2, 4.0}});
        const BiquadCoefficients k = filter->Coefficients();
        EXPECT_NEAR(Magnitude(k, 0.0, 48000.0), c.dc, 1e-4) << c.type;
        EXPECT_NEAR(Magnitude(k, 24000.0, 48000.0), c.nyquist, 1e-4) << c.type;
        EXPECT_NEAR(Magnitude(k, 1000.0, 48000.0), 4.0, 1e-2) << c.type;
    }
    // Running the filter agrees with its coefficients: the low-pass at DC
    // settles on the input.
    auto lowPass = Make(AUDIO_EFFECT_LPF2, {{1, 1000.0}});
    std::vector<float> step = Signal(4800, 2, One);
    Apply(*lowPass, step, 2);
    EXPECT_NEAR(step.back(), 1.0f, 1e-4);
}

TEST(AudioEffects, GainFiltersOfUnitGainPassThrough)
{
    for (int32_t type : {AUDIO_EFFECT_PEAKEQ, AUDIO_EFFECT_HISHELF, AUDIO_EFFECT_LOSHELF}) {
        const BiquadCoefficients k = Make<BiquadEffect>(type, {{3, 1.0}})->Coefficients();
        EXPECT_FLOAT_EQ(k.b0, 1.0f) << type;
        EXPECT_FLOAT_EQ(k.b1, k.a1) << type;
        EXPECT_FLOAT_EQ(k.b2, k.a2) << type;
    }
    // A peak of gain g has |H| = g at its frequency.
    const BiquadCoefficients peak = Make<BiquadEffect>(AUDIO_EFFECT_PEAKEQ, {{1, 500.0}, {3, 0.1}})->Coefficients();
    EXPECT_NEAR(Magnitude(peak, 500.0, 48000.0), 0.1, 1e-3);
}

TEST(AudioEffects, FilterFrequencyAndQAreClamped)
{
    struct Case {
        uint32_t rate;
        double cutoff;
        double q;
        float storedCutoff;
        float storedQ;
    };
    const Case cases[] = {
        {48000, 30000.0, 1.5, 20000.0f, 1.5f},
        {32000, 30000.0, 1.5, 16000.0f, 1.5f},
        {48000, 5.0, 0.5, 10.0f, 1.0f},
        {0, 1000.0, 200.0, 10.0f, 100.0f},
    };
    for (const Case& c : cases) {
        auto filter = Make<BiquadEffect>(AUDIO_EFFECT_HPF2, {{1, c.cutoff}, {2, c.q}}, {c.rate, 2});
        EXPECT_EQ(filter->Frequency(), c.storedCutoff) << c.rate << " " << c.cutoff;
        EXPECT_EQ(filter->Q(), c.storedQ) << c.rate << " " << c.q;
    }
    auto filter = Make<BiquadEffect>(AUDIO_EFFECT_LPF2);
    filter->SetParam(1, 40000.0f);
    EXPECT_EQ(filter->Frequency(), 20000.0f);
    // The stored frequency is not clamped again for a new rate.
    filter->DeviceUpdate({22050, 2});
    EXPECT_EQ(filter->Frequency(), 20000.0f);
}

// Without an output device the rate is 0; the coefficients would divide by
// it and fill the bus with NaN. They pass the input through until a rate is
// known.
TEST(AudioEffects, FiltersWithoutARatePassThrough)
{
    for (int32_t type :
         {AUDIO_EFFECT_HPF2, AUDIO_EFFECT_LPF2, AUDIO_EFFECT_PEAKEQ, AUDIO_EFFECT_HISHELF, AUDIO_EFFECT_LOSHELF}) {
        auto filter = Make<BiquadEffect>(type, {}, {0, 0});
        std::vector<float> samples = Signal(64, 2, [](int32_t f) { return std::sin(0.3f * static_cast<float>(f)); });
        const std::vector<float> before = samples;
        Apply(*filter, samples, 2);
        EXPECT_EQ(samples, before) << type;
        filter->DeviceUpdate(kStereo48k);
        Apply(*filter, samples, 2);
        EXPECT_NE(samples, before) << type;
        for (float s : samples) ASSERT_TRUE(std::isfinite(s)) << type;
    }
}

TEST(AudioEffects, BypassedFilterAndEqKeepTheirStateButPassTheInput)
{
    auto filter = Make<BiquadEffect>(AUDIO_EFFECT_LPF2, {{0, 1.0}, {1, 100.0}});
    std::vector<float> samples = Signal(100, 2, One);
    Apply(*filter, samples, 2);
    EXPECT_EQ(samples, Signal(100, 2, One));
    // Leaving bypass continues from the state the bypassed run built.
    filter->SetParam(0, 0.0f);
    auto fresh = Make(AUDIO_EFFECT_LPF2, {{1, 100.0}});
    std::vector<float> warm = Signal(1, 2, One), cold = Signal(1, 2, One);
    Apply(*filter, warm, 2);
    Apply(*fresh, cold, 2);
    EXPECT_GT(warm[0], cold[0]);

    auto eq = Make<EQEffect>(AUDIO_EFFECT_EQ);
    std::shared_ptr<AudioEffect> band = Make(AUDIO_EFFECT_LOSHELF, {{1, 1000.0}, {3, 4.0}});
    eq->SetBand(1, band);
    samples = Signal(10, 2, One);
    Apply(*eq, samples, 2);
    EXPECT_GT(samples[19], 1.5f);
    eq->SetParam(0, 1.0f);
    samples = Signal(10, 2, One);
    Apply(*eq, samples, 2);
    EXPECT_EQ(samples, Signal(10, 2, One));
    // A band whose effect ended is skipped.
    eq->SetParam(0, 0.0f);
    band.reset();
    samples = Signal(10, 2, One);
    Apply(*eq, samples, 2);
    EXPECT_EQ(samples, Signal(10, 2, One));
}

// The bands see the first eight channels of each frame of a wider block,
// interleaved as eight; the channels past them pass unchanged.
TEST(AudioEffects, EqBandsSeeAtMostEightChannels)
{
    auto eq = Make<EQEffect>(AUDIO_EFFECT_EQ);
    std::shared_ptr<AudioEffect> half = Make(AUDIO_EFFECT_GAIN, {{1, 0.5}});
    eq->SetBand(0, half);
    std::vector<float> samples = Signal(3, 10, One);
    Apply(*eq, samples, 10);
    for (int32_t frame = 0; frame < 3; ++frame)
        for (int32_t channel = 0; channel < 10; ++channel)
            EXPECT_EQ(samples[static_cast<size_t>(frame * 10 + channel)], channel < 8 ? 0.5f : 1.0f)
                << frame << " " << channel;
}

// Steady-state level in dB of a sine through the effect.
double SineGainDb(AudioEffect& effect, double freq)
{
    const int32_t frames = 48000;
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (int32_t f = 0; f < frames; ++f)
        samples[static_cast<size_t>(2 * f)] = samples[static_cast<size_t>(2 * f + 1)] =
            static_cast<float>(0.01 * std::sin(2.0 * M_PI * freq * f / 48000.0));
    Apply(effect, samples, 2);
    double peak = 0.0;
    for (int32_t f = frames / 2; f < frames; ++f) peak = std::max(peak, std::fabs(double(samples[size_t(2 * f)])));
    return 20.0 * std::log10(peak / 0.01);
}

// The EQ's shaped default curve: low shelf +12 dB at 200 Hz, a -24 dB peak
// at 500 Hz, a high shelf of +18 dB at 5 kHz, between cuts at 10 Hz and
// 20 kHz.
TEST(AudioEffects, EqRunsItsBandsInOrder)
{
    struct Band {
        int32_t type;
        double freq;
        double gain;
    };
    const Band bands[] = {{AUDIO_EFFECT_HPF2, 10, 0},
                          {AUDIO_EFFECT_LOSHELF, 200, 3.981072},
                          {AUDIO_EFFECT_PEAKEQ, 500, 0.06309573},
                          {AUDIO_EFFECT_PEAKEQ, 1000, 1},
                          {AUDIO_EFFECT_PEAKEQ, 2000, 1},
                          {AUDIO_EFFECT_PEAKEQ, 3000, 1},
                          {AUDIO_EFFECT_HISHELF, 5000, 7.943282},
                          {AUDIO_EFFECT_LPF2, 20000, 0}};
    auto eq = Make<EQEffect>(AUDIO_EFFECT_EQ);
    std::vector<std::shared_ptr<AudioEffect>> held;
    for (int32_t i = 0; i < 8; ++i) {
        const Band& b = bands[i];
        held.push_back(b.gain == 0 ? Make(b.type, {{1, b.freq}, {2, 1.0}})
                                   : Make(b.type, {{1, b.freq}, {2, 1.0}, {3, b.gain}}));
        eq->SetBand(i, held.back());
    }
    EXPECT_NEAR(SineGainDb(*eq, 60.0), 12.0, 1.5);
    EXPECT_NEAR(SineGainDb(*eq, 500.0), -24.0, 2.0);
    EXPECT_NEAR(SineGainDb(*eq, 10000.0), 18.0, 1.5);
}

TEST(AudioEffects, DelayPutsTheInputAtItsTime)
{
    struct Case {
        double time;
        int32_t at;
        float level;
    };
    const Case cases[] = {{0.0, 1, 1.0f}, {0.5, 24001, 1.0f}, {10.5 / 48000.0, 11, 0.5f}};
    for (const Case& c : cases) {
        auto delay = Make(AUDIO_EFFECT_DELAY, {{1, c.time}, {2, 0.0}, {3, 1.0}});
        std::vector<float> samples = Signal(c.at + 3, 2, Impulse);
        Apply(*delay, samples, 2);
        for (int32_t f = 0; f < c.at; ++f) ASSERT_EQ(samples[static_cast<size_t>(2 * f)], 0.0f) << c.time << " " << f;
        EXPECT_NEAR(samples[static_cast<size_t>(2 * c.at)], c.level, 1e-3) << c.time;
        EXPECT_NEAR(samples[static_cast<size_t>(2 * c.at + 1)], c.level, 1e-3) << c.time;
        EXPECT_NEAR(samples[static_cast<size_t>(2 * c.at + 2)], 1.0f - c.level, 1e-3) << c.time;
    }
    // Feedback repeats the echo, scaled, one delay later.
    auto echo = Make(AUDIO_EFFECT_DELAY, {{1, 0.0}, {2, 0.5}, {3, 1.0}});
    std::vector<float> samples = Signal(4, 1, Impulse);
    Apply(*echo, samples, 1);
    EXPECT_EQ(samples, (std::vector<float>{0.0f, 1.0f, 0.5f, 0.25f}));
}

// A line sized for a stereo device met by a wider block processes the
// channels it has positions for; the others pass dry.
TEST(AudioEffects, DelayOnABlockWiderThanItsLine)
{
    auto delay = Make<DelayEffect>(AUDIO_EFFECT_DELAY, {{1, 0.0}, {2, 0.0}, {3, 1.0}});
    ASSERT_EQ(delay->Line().Channels(), 2);
    std::vector<float> samples = Signal(3, 6, Impulse);
    Apply(*delay, samples, 6);
    EXPECT_EQ(samples[0], 0.0f);
    EXPECT_EQ(samples[1], 0.0f);
    EXPECT_EQ(samples[2], 1.0f);
    EXPECT_EQ(samples[5], 1.0f);
    EXPECT_EQ(samples[6], 1.0f);
    EXPECT_EQ(samples[8], 0.0f);
    // After a device change the line is as wide as the new device.
    delay->DeviceUpdate({44100, 6});
    EXPECT_EQ(delay->Line().Channels(), 6);
    EXPECT_EQ(delay->Line().Frames(), 220501);
}

TEST(AudioEffects, ReverbImpulseResponseStartsAtTheShortestComb)
{
    auto reverb = Make(AUDIO_EFFECT_REVERB1, {{3, 1.0}});
    std::vector<float> samples = Signal(1200, 2, Impulse);
    Apply(*reverb, samples, 2);
    for (int32_t f = 0; f < 1116; ++f) ASSERT_EQ(samples[static_cast<size_t>(2 * f)], 0.0f) << f;
    for (int32_t f = 0; f < 1139; ++f) ASSERT_EQ(samples[static_cast<size_t>(2 * f + 1)], 0.0f) << f;
    EXPECT_EQ(samples[2 * 1116], 0.015f);
    EXPECT_EQ(samples[2 * 1139 + 1], 0.015f);

    struct Case {
        double size;
        double damp;
        float feedback;
        float damp1;
    };
    const Case cases[] = {{0.0, 1.0, 0.7f, 0.4f}, {1.0, 0.0, 0.98f, 0.0f}, {2.0, -1.0, 0.98f, 0.0f}};
    for (const Case& c : cases) {
        auto r = Make<Reverb1Effect>(AUDIO_EFFECT_REVERB1, {{1, c.size}, {2, c.damp}});
        EXPECT_FLOAT_EQ(r->CombFeedback(), c.feedback) << c.size;
        EXPECT_FLOAT_EQ(r->CombDamp1(), c.damp1) << c.damp;
        EXPECT_FLOAT_EQ(r->CombDamp2(), 1.0f - c.damp1) << c.damp;
    }
}

TEST(AudioEffects, BypassedReverbIsDryButKeepsItsTail)
{
    auto reverb = Make(AUDIO_EFFECT_REVERB1, {{0, 1.0}, {3, 1.0}});
    std::vector<float> samples = Signal(1000, 2, Impulse);
    Apply(*reverb, samples, 2);
    EXPECT_EQ(samples, Signal(1000, 2, Impulse));
    reverb->SetParam(0, 0.0f);
    std::vector<float> tail(400, 0.0f);
    Apply(*reverb, tail, 2);
    EXPECT_EQ(tail[2 * 116], 0.015f);
}

float Settle(AudioEffect& effect, float level, int32_t frames)
{
    std::vector<float> samples(static_cast<size_t>(frames) * 2, level);
    Apply(effect, samples, 2);
    return samples.back();
}

TEST(AudioEffects, CompressorStaticCurve)
{
    auto compressor = Make(AUDIO_EFFECT_COMPRESSOR, {{2, 0.125}, {3, 4.0}});
    EXPECT_NEAR(Settle(*compressor, 0.5f, 48000), 0.1768f, 5e-4);
    auto unity = Make(AUDIO_EFFECT_COMPRESSOR, {{2, 0.125}, {3, 1.0}});
    EXPECT_NEAR(Settle(*unity, 0.5f, 4800), 0.5f, 1e-5);
    // Below a threshold of 1 the envelope only releases: no gain change.
    auto quiet = Make<CompressorEffect>(AUDIO_EFFECT_COMPRESSOR, {{2, 1.0}});
    EXPECT_NEAR(Settle(*quiet, 0.5f, 4800), 0.5f, 1e-5);
    EXPECT_EQ(quiet->Envelope(), 0.0f);
    // A bypassed compressor still tracks its envelope; silence releases it
    // (by e^-4 a second at a release of 0.25 s).
    auto bypassed = Make<CompressorEffect>(AUDIO_EFFECT_COMPRESSOR, {{0, 1.0}});
    EXPECT_EQ(Settle(*bypassed, 0.5f, 48000), 0.5f);
    EXPECT_NEAR(bypassed->Envelope(), 12.04f, 0.01f);
    Settle(*bypassed, 0.0f, 48000);
    EXPECT_NEAR(bypassed->Envelope(), 12.04f * std::exp(-4.0f), 0.01f);
}

TEST(AudioEffects, TremoloSquareOffsetAndFrozenRate)
{
    // At a rate of 4 Hz a 1 Hz oscillator steps a quarter cycle a frame.
    auto tremolo = Make(AUDIO_EFFECT_TREMOLO, {{1, 1.0}, {2, 1.0}, {3, 0.5}, {4, 3}}, {4, 2});
    std::vector<float> samples = Signal(8, 2, One);
    Apply(*tremolo, samples, 2);
    const float even[] = {0, 0, 1, 1, 0, 0, 1, 1};
    const float odd[] = {1, 1, 0, 0, 1, 1, 0, 0};
    for (int32_t f = 0; f < 8; ++f) {
        EXPECT_NEAR(samples[static_cast<size_t>(2 * f)], even[f], 1e-6) << f;
        EXPECT_NEAR(samples[static_cast<size_t>(2 * f + 1)], odd[f], 1e-6) << f;
    }
    // Rate 0 holds the phase, intensity 0 passes the signal.
    tremolo->SetParam(1, 0.0f);
    samples = Signal(8, 2, One);
    Apply(*tremolo, samples, 2);
    for (int32_t f = 0; f < 8; ++f) EXPECT_NEAR(samples[static_cast<size_t>(2 * f)], 0.0f, 1e-6) << f;
    auto still = Make(AUDIO_EFFECT_TREMOLO, {{2, 0.0}});
    samples = Signal(100, 2, One);
    Apply(*still, samples, 2);
    EXPECT_EQ(samples, Signal(100, 2, One));
    EXPECT_FLOAT_EQ(LFO_TableValue(2, 256), 1.0f);
    EXPECT_FLOAT_EQ(LFO_TableValue(4, 128), 0.5f);
}

}  // namespace audio_effects_test
