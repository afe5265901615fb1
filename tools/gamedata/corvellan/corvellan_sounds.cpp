/*
 * Synthesises a few short clicks from a table and wraps each as a WAV image in memory. Sounds goes
 * through kClicks in order, so a row's position is the sound's index; for each row SoundSamples
 * computes the signed 16-bit samples and WavImage puts a 44-byte header before them.
 */
#include "tools/gamedata/corvellan/corvellan_sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace corvellan {

namespace {

// One click: two damped partials after an attack of half a millisecond.
struct ClickPlan {
    const char* fileName;
    double milliseconds;
    double frequency;  // Hz of the main partial
    double overtone;   // Hz of the second partial, half as loud
    double decay;      // seconds for the level to fall to 1/e
    double peak;       // of full scale
};

// The order is the sound index that SoundSamples takes, so new rows belong at the end.
constexpr ClickPlan kClicks[] = {
    {"snd_step.wav", 25.0, 2200.0, 5100.0, 0.004, 0.6},
    {"snd_remove.wav", 100.0, 110.0, 260.0, 0.025, 0.8},
    {"snd_place.wav", 70.0, 720.0, 1580.0, 0.012, 0.7},
    {"snd_pickup.wav", 40.0, 3300.0, 6900.0, 0.006, 0.5},
};

// Writing byte by byte, lowest first, gives the little-endian order RIFF needs on any host.
void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::vector<uint8_t> WavImage(const std::vector<int16_t>& samples)
{
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // integer PCM
    Put16(out, 1);  // mono
    Put32(out, kSoundRate);
    // Bytes per second: one channel of two bytes a sample, 88200.
    Put32(out, kSoundRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t sample : samples) Put16(out, static_cast<uint16_t>(sample));
    return out;
}

}  // namespace

std::vector<int16_t> SoundSamples(int32_t index)
{
    const ClickPlan& click = kClicks[index];
    // The fraction is dropped: 25 ms gives 1102.5, so 1102 samples.
    const auto frames = static_cast<size_t>(click.milliseconds * kSoundRate / 1000.0);
    constexpr double kAttack = 0.0005;  // seconds
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        // The level starts at 0 and reaches full attack after about 22 samples, which avoids a
        // jump at the start.
        const double envelope = std::min(1.0, t / kAttack) * std::exp(-t / click.decay);
        const double wave = std::sin(2.0 * std::numbers::pi * click.frequency * t) +
                            0.5 * std::sin(2.0 * std::numbers::pi * click.overtone * t);
        // The two partials add up to at most 1 + 0.5, so dividing by 1.5 keeps the result within
        // peak times 32767 and the cast cannot overflow.
        samples[i] = static_cast<int16_t>(std::lround(32767.0 * click.peak * envelope * wave / 1.5));
    }
    return samples;
}

std::vector<gamedata::SoundDescription> Sounds()
{
    std::vector<gamedata::SoundDescription> sounds;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kClicks)); ++i) {
        gamedata::SoundDescription sound;
        sound.fileName = kClicks[i].fileName;
        sound.data = WavImage(SoundSamples(i));
        sounds.push_back(std::move(sound));
    }
    return sounds;
}

}  // namespace corvellan
