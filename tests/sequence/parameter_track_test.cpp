// Parameter tracks: the point lists plain and curve keys build (holding,
// stretching, colour tracks one frame shorter), the lookup with and without
// interpolation, colour packing, disabled tracks, audio-effect parameters
// before their first key, and rebuilding after the keyframes change.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "runner/audio/audio_effect_struct.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"
#include "runner/shell/startup.h"
#include "tests/support/runner_fixture.h"

namespace parameter_track_test {

struct Key {
    float at;
    float length;
    double value;  // the colour word for colour tracks
    uint8_t stretch = 0;
    int32_t curve = -1;
    int32_t channel = 0;
};

template <typename Track>
Track* MakeTrack(std::initializer_list<Key> keys, int32_t interpolation = 1)
{
    auto* track = new Track();
    track->m_interpolation = interpolation;
    auto* store = static_cast<CKeyFrameStoreBase*>(track->GetKeyframeStore());
    for (const Key& k : keys) {
        KeyChannelMap* map = KeyChannelMap_Create();
        CCurveKeyBase* key;
        if constexpr (std::is_same_v<Track, CSequenceColorTrack>) {
            auto* colour = new CColorTrackKey();
            colour->m_colour = static_cast<uint32_t>(k.value);
            key = colour;
        } else if constexpr (std::is_same_v<Track, CSequenceAudioEffectTrack>) {
            auto* effect = new CAudioEffectTrackKey();
            effect->m_value = static_cast<float>(k.value);
            key = effect;
        } else {
            auto* real = new CRealTrackKey();
            real->m_value = static_cast<float>(k.value);
            key = real;
        }
        key->m_channel = k.channel;
        key->m_curveIndex = k.curve;
        map->Insert(k.channel, key);
        store->AddKeyframe(k.at, k.length, k.stretch, 0, map);
    }
    return track;
}

float At(CSequenceParameterTrack* track, float frame, int32_t channel = 0, float length = 60.0f)
{
    float value = -999.0f;
    EXPECT_TRUE(track->Evaluate(channel, frame, length, &value)) << frame;
    return value;
}

// A curve in the table from (0, 0) to (1, 10 * (channel + 1)), one channel per entry.
int32_t LinearCurve(int32_t channels)
{
    CAnimCurve* curve = AnimCurve_Create(&g_AnimCurveTable);
    auto** array = static_cast<CAnimCurveChannel**>(MM_AllocClear(sizeof(CAnimCurveChannel*) * channels));
    for (int32_t c = 0; c < channels; ++c) {
        auto* channel = new CAnimCurveChannel();
        auto** points = static_cast<CCurvePoint**>(MM_AllocClear(sizeof(CCurvePoint*) * 2));
        for (int32_t p = 0; p < 2; ++p) {
            points[p] = new CCurvePoint();
            points[p]->m_x = static_cast<float>(p);
            points[p]->m_value = static_cast<float>(p * 10 * (c + 1));
        }
        channel->SetPoints(points, 2);
        array[c] = channel;
    }
    curve->SetChannels(array, channels);
    return curve->m_index;
}

class ParameterTracks : public test_support::RunnerTest {};

TEST_F(ParameterTracks, LookupsInterpolateOrHoldBetweenPoints)
{
    auto* on = MakeTrack<CSequenceRealTrack>({{0, 1, 0}, {10, 1, 10}});
    auto* off = MakeTrack<CSequenceRealTrack>({{0, 1, 0}, {10, 1, 10}}, 0);
    const struct {
        float frame;
        float interpolated;
        float held;
    } cases[] = {{5, 5, 0}, {9.99f, 9.99f, 0}, {10, 10, 10}, {-3, 0, 0}, {70, 10, 10}, {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(At(on, c.frame), c.interpolated) << c.frame;
        EXPECT_FLOAT_EQ(At(off, c.frame), c.held) << c.frame;
    }
    float unused;
    EXPECT_FALSE(on->Evaluate(0, 5, 60, nullptr));
    EXPECT_FALSE(on->Evaluate(3, 5, 60, &unused));  // no key has channel 3
}

// A key holds its value over its length (a colour one frame less); a
// stretched key holds to the next key, the last one to a frame past the end.
TEST_F(ParameterTracks, PlainKeysHoldOverTheirLengthOrStretch)
{
    auto* real = MakeTrack<CSequenceRealTrack>({{5, 4, 7}, {20, 1, 1}});
    EXPECT_FLOAT_EQ(At(real, 9), 7);
    EXPECT_LT(At(real, 9.5f), 7);
    auto* colour = MakeTrack<CSequenceColorTrack>({{5, 4, 0xFF000000u}, {20, 1, 0}});
    EXPECT_FLOAT_EQ(At(colour, 8), 1.0f);  // alpha
    EXPECT_LT(At(colour, 9), 1.0f);

    auto* stretched = MakeTrack<CSequenceRealTrack>({{0, 1, 0, 1}, {50, 1, 3, 1}});
    At(stretched, 55);
    const ParameterChannel& points = stretched->m_pChannels[0];
    ASSERT_EQ(points.count, 4);
    EXPECT_EQ(points.points[1].frame, 50.0f);  // the first holds to the next key
    EXPECT_EQ(points.points[3].frame, 61.0f);  // the last one frame past the end
    EXPECT_FLOAT_EQ(At(stretched, 61), 3);
    EXPECT_FLOAT_EQ(At(stretched, 25), 0);
}

// A curve key spreads the curve over its whole frames; a channel its keys
// lack reads the curve's channel of that number, or its last.
TEST_F(ParameterTracks, CurveKeysStretchTheirCurveOverWholeFrames)
{
    const int32_t curve = LinearCurve(2);
    auto* track = MakeTrack<CSequenceRealTrack>({{0, 10.7f, 0, 0, curve}});
    At(track, 0);
    const ParameterChannel& points = track->m_pChannels[0];
    ASSERT_GT(points.count, 1);
    EXPECT_FLOAT_EQ(points.points[points.count - 1].frame, 10.0f);
    EXPECT_FLOAT_EQ(At(track, 5), 5);
    EXPECT_FLOAT_EQ(At(track, 5, 1), 10);  // the curve's second channel
    EXPECT_FLOAT_EQ(At(track, 5, 4), 10);  // beyond it: the last channel

    auto* missing = MakeTrack<CSequenceRealTrack>({{0, 10, 0, 0, 99}});
    float unused;
    EXPECT_FALSE(missing->Evaluate(0, 5, 60, &unused));  // "Could not find anim curve."
}

TEST_F(ParameterTracks, ColourTracksPackTheirChannels)
{
    const struct {
        float component;
        uint32_t packed;
    } cases[] = {{-0.1f, 255}, {1.5f, 255}, {0.5f, 127}, {0.0f, 0}, {1.0f, 255}};
    for (const auto& c : cases) EXPECT_EQ(ColourTrack_PackComponent(c.component), c.packed) << c.component;

    auto* colour = MakeTrack<CSequenceColorTrack>({{0, 1, 0xFF00FF10u}});
    uint32_t packed = 0;
    ASSERT_TRUE(ColourTrack_GetValue(colour, 0, 60, &packed));
    EXPECT_EQ(packed, 0xFF00FF10u);
}

TEST_F(ParameterTracks, DisabledOrKeylessTracksGiveNoValue)
{
    auto* track = MakeTrack<CSequenceRealTrack>({{0, 1, 4}});
    track->SetTag(new TagDisable());
    float value = 0;
    EXPECT_FALSE(track->GetValue(0, 0, 60, &value));
    EXPECT_TRUE(track->Evaluate(0, 0, 60, &value));
    EXPECT_EQ(value, 4);
    auto* colour = MakeTrack<CSequenceColorTrack>({{0, 1, 0}});
    colour->SetTag(new TagDisable());
    uint32_t packed;
    EXPECT_FALSE(ColourTrack_GetValue(colour, 0, 60, &packed));
    EXPECT_FALSE(MakeTrack<CSequenceRealTrack>({})->GetValue(0, 0, 60, &value));
}

// Before its first key an effect parameter starts from its default (0 while
// no effect is bound); with interpolation, channels after the first rise
// from it at frame 0.
TEST_F(ParameterTracks, EffectParametersStartFromTheirDefault)
{
    auto* held = MakeTrack<CSequenceAudioEffectTrack>({{10, 1, 4, 0, -1, 1}, {20, 1, 8, 0, -1, 1}}, 0);
    EXPECT_FLOAT_EQ(At(held, 5, 1), 0);
    EXPECT_FLOAT_EQ(At(held, 15, 1), 4);
    auto* rising = MakeTrack<CSequenceAudioEffectTrack>({{10, 1, 4, 0, -1, 1}, {20, 1, 8, 0, -1, 1}});
    EXPECT_FLOAT_EQ(At(rising, 5, 1), 2);
    EXPECT_FLOAT_EQ(At(rising, 15, 1), 6);
    auto* first = MakeTrack<CSequenceAudioEffectTrack>({{10, 1, 4}, {20, 1, 8}});
    EXPECT_FLOAT_EQ(At(first, 15), 4);  // channel 0 never interpolates
}

// Bound to an effect, the parameters start from the effect's row defaults;
// a bus track whose audio track has no bus yet starts from 0.
TEST_F(ParameterTracks, BoundEffectsAndBusesGiveTheirRowDefaults)
{
    Runner_InstallSequenceHooks();
    auto* gain = MakeTrack<CSequenceAudioEffectTrack>({{10, 1, 4, 0, -1, 1}, {20, 1, 8, 0, -1, 1}}, 0);
    gain->m_subType = 38;
    gain->m_pEffectStruct = AudioEffectStruct_Create(AUDIO_EFFECT_GAIN, nullptr);
    EXPECT_FLOAT_EQ(At(gain, 5, 1), 0.5f);
    EXPECT_FLOAT_EQ(At(gain, 15, 1), 4);

    auto* audio = new CSequenceAudioTrack();
    auto* bus = MakeTrack<CSequenceAudioEffectTrack>({{10, 1, 4, 0, -1, 1}}, 0);
    bus->m_subType = 34;
    audio->AddSubTrack(bus);
    EXPECT_FLOAT_EQ(At(bus, 5, 1), 0);  // no bus made yet
    g_SequenceServiceHooks = SequenceServiceHooks{};
}

// After a key changes, or a keyframe is added, the next lookup rebuilds
// every channel built so far.
TEST_F(ParameterTracks, AStoreChangeRebuildsTheChannels)
{
    const int32_t curve = LinearCurve(2);
    auto* track = MakeTrack<CSequenceRealTrack>({{0, 1, 0}, {10, 1, 10}, {20, 10, 0, 0, curve}});
    EXPECT_FLOAT_EQ(At(track, 5), 5);
    EXPECT_FLOAT_EQ(At(track, 45, 1), 20);  // channel 1 from the curve key only, past its end
    auto* store = static_cast<CKeyFrameStoreBase*>(track->GetKeyframeStore());
    auto* key = static_cast<CRealTrackKey*>(*store->m_pKeyframes[0]->m_pChannels->Find(0));
    // A real keyframe changes through its curves, not its keys: the value's
    // setter marks the keyframe.
    key->m_value = 4;
    store->m_pKeyframes[0]->MarkDirty();
    EXPECT_FLOAT_EQ(At(track, 5), 7);

    KeyChannelMap* map = KeyChannelMap_Create();
    auto* added = new CRealTrackKey();
    added->m_curveIndex = curve;
    map->Insert(0, added);
    store->AddKeyframe(40, 10, 0, 0, map);
    EXPECT_FLOAT_EQ(At(track, 45, 1), 10);  // the new key's curve, halfway
}

}  // namespace parameter_track_test
