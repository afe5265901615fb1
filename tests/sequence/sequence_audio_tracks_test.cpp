// Audio tracks during playback, against a recording stand-in for the sound
// services: when each key channel's voice starts, at which offset, when it
// restarts and stops; the emitter's gain, pitch and position; the effect
// sub-tracks on the track's bus; pause, resume and release.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runner/audio/audio_effect_struct.h"
#include "runner/core/error/error.h"
#include "runner/sequence/sequence_audio_tracks.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "tests/sequence/sequence_build_support.h"
#include "tests/support/runner_fixture.h"

namespace sequence_audio_tracks_test {

using namespace sequence_build;

struct Play {
    int32_t sound, emitter, voice;
    bool loop;
    float offset = -1.0f;
};

// What the audio tracks asked of the sound services.
struct Recorder {
    int32_t nextEmitter = 0;
    int32_t nextVoice = 100;
    bool failPlays = false;
    std::vector<Play> plays;
    std::vector<int32_t> stops;
    std::set<int32_t> paused;
    std::vector<int32_t> freed;
    struct Placed {
        float gain, pitch;
        double x, y;
    };
    std::map<int32_t, Placed> emitters;
    std::map<int32_t, OVObjectBase*> emitterBus;
    int32_t busesMade = 0;
    int32_t busClears = 0;
    std::map<OVObjectBase*, std::array<OVObjectBase*, 8>> slots;
    std::map<std::pair<OVObjectBase*, int32_t>, float> params;
    bool audioOff = false;
};
Recorder* g_rec = nullptr;

std::string LastError() { return g_LastErrorText != nullptr ? g_LastErrorText->Text() : ""; }

// A stand-in object for a bus or an effect: only its identity matters.
OVObjectBase* Token() { return AudioEffectStruct_Create(2, nullptr); }

void InstallRecorder(Recorder* rec)
{
    g_rec = rec;
    SequenceServiceHooks& s = g_SequenceServiceHooks;
    s.emitterCreate = [] { return g_rec->audioOff ? -1 : g_rec->nextEmitter++; };
    s.emitterExists = [](int32_t e) { return e >= 0; };
    s.emitterFree = [](int32_t e) { g_rec->freed.push_back(e); };
    s.stopSound = [](int32_t v) { g_rec->stops.push_back(v); };
    SequenceAudioHooks& a = g_SequenceAudioHooks;
    a.playOnEmitter = [](int32_t sound, bool loop, int32_t emitter) {
        const int32_t voice = g_rec->failPlays ? -1 : g_rec->nextVoice++;
        g_rec->plays.push_back({sound, emitter, voice, loop});
        return voice;
    };
    a.setTrackPosition = [](int32_t voice, float seconds) {
        ASSERT_FALSE(g_rec->plays.empty());
        ASSERT_EQ(g_rec->plays.back().voice, voice);
        g_rec->plays.back().offset = seconds;
    };
    a.isPaused = [](int32_t v) { return g_rec->paused.contains(v); };
    a.pauseSound = [](int32_t v) { g_rec->paused.insert(v); };
    a.resumeSound = [](int32_t v) { g_rec->paused.erase(v); };
    a.placeEmitter = [](int32_t e, float gain, float pitch, double x, double y, double) {
        g_rec->emitters[e] = {gain, pitch, x, y};
    };
    a.busCreate = []() -> OVObjectBase* {
        if (g_rec->audioOff) return nullptr;
        ++g_rec->busesMade;
        OVObjectBase* bus = Token();
        g_rec->slots[bus] = {};
        return bus;
    };
    a.effectCreate = [](int32_t) -> OVObjectBase* { return g_rec->audioOff ? nullptr : Token(); };
    a.busGetEffect = [](OVObjectBase* bus, int32_t slot) { return g_rec->slots[bus][static_cast<size_t>(slot)]; };
    a.busSetEffect = [](OVObjectBase* bus, int32_t slot, OVObjectBase* effect) {
        g_rec->slots[bus][static_cast<size_t>(slot)] = effect;
    };
    a.busClearEmitters = [](OVObjectBase*) { ++g_rec->busClears; };
    a.emitterOnBus = [](int32_t e, OVObjectBase* bus) { return g_rec->emitterBus[e] == bus; };
    a.emitterSetBus = [](int32_t e, OVObjectBase* bus) { g_rec->emitterBus[e] = bus; };
    a.parameterCount = [](OVObjectBase*, bool bus) { return bus ? 2 : 3; };
    a.getParameter = [](OVObjectBase* holder, bool, int32_t i) {
        const auto found = g_rec->params.find({holder, i});
        return found != g_rec->params.end() ? found->second : 0.5f;
    };
    a.setParameter = [](OVObjectBase* holder, bool, int32_t i, float value) { g_rec->params[{holder, i}] = value; };
}

class AudioTracks : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        SetGameSpeed(60.0);
        InstallRecorder(&rec);
    }
    void TearDown() override
    {
        g_SequenceServiceHooks = SequenceServiceHooks{};
        g_SequenceAudioHooks = SequenceAudioHooks{};
        g_rec = nullptr;
    }

    // A sequence of the length whose one audio track has one key of sound 7
    // from frame 10, 30 frames long (channels keys of sounds 7, 8, ...).
    CSequenceAudioTrack* AudioSequence(float length, int32_t mode = SEQUENCE_PLAY_ONCE, int32_t channels = 1)
    {
        sequence = MakeSequence(length, mode);
        auto* track = new CSequenceAudioTrack();
        AddKey<CAudioTrackKey>(track, 10.0f, 30.0f, channels,
                               [](CAudioTrackKey* key, int32_t channel) { key->m_soundIndex = 7 + channel; });
        SetTracks(sequence, {track});
        return track;
    }
    // Steps until the head reaches the position (the step that does is the last).
    void StepTo(Played& played, float head)
    {
        for (int32_t i = 0; i < 1000 && played.instance->m_headPosition < head; ++i) played.Step();
    }
    const TrackEvalValues& Node(const Played& played) { return played.instance->m_pEvalRoot->m_values; }

    Recorder rec;
    CSequence* sequence = nullptr;
};

// Forwards at 0.5 a step from 0.3: the voice starts at the first step inside
// [10, 40), at 10.3, with the offset 0.3 frames at 30 frames a second; it
// plays on untouched, and the first step at 40 or beyond stops it.
TEST_F(AudioTracks, TheVoiceStartsAtTheHeadsOffsetAndStopsOnLeavingTheKey)
{
    AudioSequence(60.0f);
    Played played(sequence, 0.3f);
    StepTo(played, 9.8f);
    EXPECT_TRUE(rec.plays.empty());
    EXPECT_EQ(Node(played).voiceId, -1);
    played.Step();
    ASSERT_EQ(rec.plays.size(), 1u);
    EXPECT_EQ(rec.plays[0].sound, 7);
    EXPECT_EQ(rec.plays[0].emitter, 0);
    EXPECT_TRUE(rec.plays[0].loop);
    EXPECT_NEAR(rec.plays[0].offset, 0.3f / 30.0f, 1e-6f);
    EXPECT_EQ(Node(played).voiceId, 100);
    EXPECT_EQ(Node(played).emitterId, 0);

    StepTo(played, 39.8f);
    EXPECT_EQ(rec.plays.size(), 1u);
    EXPECT_TRUE(rec.stops.empty());
    played.Step();
    EXPECT_FLOAT_EQ(played.instance->m_headPosition, 40.3f);
    EXPECT_EQ(rec.stops, std::vector<int32_t>{100});
    EXPECT_EQ(Node(played).voiceId, -1);
    StepTo(played, 45.0f);
    EXPECT_EQ(rec.plays.size(), 1u);
    EXPECT_EQ(rec.stops.size(), 1u);
}

// A track linked to another plays the target's keys on an emitter of its
// own, made at the start as for its own keys.
TEST_F(AudioTracks, ALinkedTrackPlaysItsTargetsKeys)
{
    sequence = MakeSequence(60.0f, SEQUENCE_PLAY_ONCE);
    auto* target = new CSequenceAudioTrack();
    AddKey<CAudioTrackKey>(target, 10.0f, 30.0f, 1, [](CAudioTrackKey* key, int32_t) { key->m_soundIndex = 9; });
    auto* linked = new CSequenceAudioTrack();
    linked->SetTag(new TagLink(target->m_id));
    SetTracks(sequence, {linked});
    Played played(sequence, 0.3f);
    StepTo(played, 10.3f);
    ASSERT_EQ(rec.plays.size(), 1u);
    EXPECT_EQ(rec.plays[0].sound, 9);
    EXPECT_EQ(rec.plays[0].emitter, 0);
}

// A link to a track of another kind counts as no link: the track plays
// its own keys, never the other kind's keys read as sound keys.
TEST_F(AudioTracks, ALinkToATrackOfAnotherKindPlaysTheTracksOwnKeys)
{
    sequence = MakeSequence(60.0f, SEQUENCE_PLAY_ONCE);
    auto* bools = new CSequenceBoolTrack();
    AddKey<CBoolTrackKey>(bools, 0.0f, 60.0f, 1, [](CBoolTrackKey*, int32_t) {});
    auto* linked = new CSequenceAudioTrack();
    AddKey<CAudioTrackKey>(linked, 10.0f, 30.0f, 1, [](CAudioTrackKey* key, int32_t) { key->m_soundIndex = 5; });
    linked->SetTag(new TagLink(bools->m_id));
    SetTracks(sequence, {linked});
    Played played(sequence, 0.3f);
    StepTo(played, 10.3f);
    ASSERT_EQ(rec.plays.size(), 1u);
    EXPECT_EQ(rec.plays[0].sound, 5);
}

// Restarts: the head set back (evaluated where it stands, as the drawing
// pass does after layer_sequence_headpos), a reversal inside the key, a
// ping-pong fold at the end, a head that stands still, and a direction
// between -1 and 1, which is stored as 0.
TEST_F(AudioTracks, TheVoiceRestartsOnAJumpAReversalOrAStandstill)
{
    const struct Case {
        const char* name;
        int32_t mode;
        float length, head, direction, speedScale;
        void (*change)(Played&);  // before the last step
        bool fromDrawing;
        float offset;  // of the restart
    } cases[] = {
        {"jump back from 15 to 12", SEQUENCE_PLAY_ONCE, 60, 15, 1, 1,
         [](Played& p) {
             p.instance->m_headPosition = p.instance->m_previousHeadPosition = 12.0f;
             p.element.changedMask |= 0x1000000000000ull;
         },
         true, 2.0f / 30.0f},
        {"reversed by game code at 30.8", SEQUENCE_PLAY_ONCE, 60, 30.3f, 1, 1,
         [](Played& p) { p.instance->m_headDirection = -1.0f; }, false, (39.0f - 30.3f) / 30.0f},
        {"ping-pong fold at the end", SEQUENCE_PING_PONG, 40, 39.2f, 1, 1, nullptr, false, 0.0f},
        {"speed scale 0: offset in frames", SEQUENCE_PLAY_ONCE, 60, 15, 1, 0, nullptr, false, 5.0f},
        {"direction 0.5: from the key's end", SEQUENCE_PLAY_ONCE, 60, 20, 0.5f, 1, nullptr, false,
         (39.0f - 20.5f) / 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.plays.clear();
        rec.stops.clear();
        AudioSequence(c.length, c.mode);
        Played played(sequence, c.head);
        played.instance->m_headDirection = c.direction;
        played.instance->m_speedScale = c.speedScale;
        played.Step();
        ASSERT_EQ(rec.plays.size(), 1u);
        const int32_t first = rec.plays[0].voice;
        if (c.change != nullptr) c.change(played);
        played.Step(c.fromDrawing);
        ASSERT_EQ(rec.plays.size(), 2u);
        EXPECT_EQ(rec.stops, std::vector<int32_t>{first});
        EXPECT_NEAR(rec.plays[1].offset, c.offset, 1e-5f);
    }
    // Moving on in the new direction plays on.
    rec.plays.clear();
    AudioSequence(40.0f, SEQUENCE_PING_PONG);
    Played bounced(sequence, 39.2f);
    bounced.Step();
    bounced.Step();
    EXPECT_EQ(bounced.instance->m_headDirection, -1.0f);
    bounced.Step();
    EXPECT_EQ(rec.plays.size(), 2u);
}

// The emitter takes the node's gain times the instance's and the sequence's
// volumes, the node's pitch and the world position; two instances of one
// sequence play the key at once on emitters of their own, routed to the one
// bus of the track.
TEST_F(AudioTracks, EmittersTakeGainPitchAndPositionAndInstancesShareTheBus)
{
    CSequenceAudioTrack* track = AudioSequence(60.0f);
    auto* reverb = new CSequenceAudioEffectTrack();
    reverb->m_subType = 44;
    SetSubTracks(track, {RealTrack(5, {{0, {0.8f, 0}}}, 1), RealTrack(6, {{0, {2.0f, 0}}}, 1), reverb});
    sequence->m_volume = 0.5f;
    Played first(sequence, 10.0f);
    Played second(sequence, 10.0f);
    first.instance->m_volume = 0.5f;
    first.element.x = 100.0f;
    first.element.y = 50.0f;
    first.Step();
    second.Step();
    ASSERT_EQ(rec.plays.size(), 2u);
    EXPECT_NE(rec.plays[0].emitter, rec.plays[1].emitter);
    EXPECT_NEAR(rec.emitters[0].gain, 0.8f * 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(rec.emitters[0].pitch, 2.0f);
    EXPECT_DOUBLE_EQ(rec.emitters[0].x, 100.0);
    EXPECT_DOUBLE_EQ(rec.emitters[0].y, 50.0);
    EXPECT_NEAR(rec.emitters[1].gain, 0.8f * 0.5f, 1e-6f);
    EXPECT_EQ(rec.busesMade, 1);
    ASSERT_NE(track->m_pBusStruct, nullptr);
    EXPECT_EQ(rec.emitterBus[0], track->m_pBusStruct);
    EXPECT_EQ(rec.emitterBus[1], track->m_pBusStruct);
    EXPECT_EQ(rec.slots[track->m_pBusStruct][7], reverb->m_pEffectStruct);
}

// A play that fails leaves the voice -1 (no track position is set) and the
// next step tries again; a key channel without a sound has no entry.
TEST_F(AudioTracks, AFailedPlayIsTriedAgainTheNextStep)
{
    AudioSequence(60.0f);
    Played played(sequence, 12.0f);
    rec.failPlays = true;
    played.Step();
    ASSERT_EQ(rec.plays.size(), 1u);
    EXPECT_EQ(rec.plays[0].offset, -1.0f);
    EXPECT_EQ(Node(played).voiceId, -1);
    EXPECT_EQ(Node(played).emitterId, 0);
    rec.failPlays = false;
    played.Step();
    ASSERT_EQ(rec.plays.size(), 2u);
    EXPECT_NEAR(rec.plays[1].offset, 3.0f / 30.0f, 1e-6f);
    EXPECT_TRUE(rec.stops.empty());
}

// Effect sub-tracks go into the bus from slot 7 down in list order; a ninth
// raises the push error on its first evaluation and stays out of the bus
// (still taking its parameters); while the voice plays, each step then raises
// the assign error, and the filled slots keep their effects.
TEST_F(AudioTracks, ANinthEffectTrackRaisesThePushError)
{
    CSequenceAudioTrack* track = AudioSequence(60.0f);
    std::vector<CSequenceAudioEffectTrack*> effects;
    for (int32_t i = 0; i < 9; ++i) {
        auto* effect = new CSequenceAudioEffectTrack();
        effect->m_subType = 35 + i;
        AddKey<CAudioEffectTrackKey>(effect, 0.0f, 1.0f, 1,
                                     [i](CAudioEffectTrackKey* key, int32_t) { key->m_value = static_cast<float>(i); });
        effects.push_back(effect);
    }
    for (auto it = effects.rbegin(); it != effects.rend(); ++it) track->AddSubTrack(*it);
    Played played(sequence, 0.0f);
    played.Step();
    EXPECT_NE(
        LastError().find("Failed to push effect to bus. Audio tracks cannot hold more than 8 audio effect tracks\n"),
        std::string::npos)
        << LastError();
    const auto& slots = rec.slots[track->m_pBusStruct];
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(slots[static_cast<size_t>(7 - i)], effects[i]->m_pEffectStruct) << i;
    ASSERT_NE(effects[8]->m_pEffectStruct, nullptr);
    EXPECT_FLOAT_EQ((rec.params[{effects[8]->m_pEffectStruct, 0}]), 8.0f);
    // A channel without data keeps the effect's value.
    EXPECT_FLOAT_EQ((rec.params[{effects[8]->m_pEffectStruct, 1}]), 0.5f);

    g_ErrorAbortRequested = false;
    StepTo(played, 10.0f);
    EXPECT_NE(
        LastError().find("Failed to assign effect to bus. Audio tracks cannot hold more than 8 audio effect tracks\n"),
        std::string::npos)
        << LastError();
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(slots[static_cast<size_t>(7 - i)], effects[i]->m_pEffectStruct) << i;
}

// The audio step puts the effects in list order from slot 7 and empties the
// slots below them; the bus track drives the bus's bypass and gain.
TEST_F(AudioTracks, TheStepReassertsTheSlotOrderAndTheBusTrackDrivesTheBus)
{
    CSequenceAudioTrack* track = AudioSequence(60.0f);
    auto* busTrack = new CSequenceAudioEffectTrack();
    busTrack->m_subType = 34;
    AddKey<CAudioEffectTrackKey>(busTrack, 0.0f, 1.0f, 2, [](CAudioEffectTrackKey* key, int32_t channel) {
        key->m_value = channel == 0 ? 1.0f : 0.25f;
    });
    auto* a = new CSequenceAudioEffectTrack();
    a->m_subType = 38;
    auto* b = new CSequenceAudioEffectTrack();
    b->m_subType = 42;
    SetSubTracks(track, {busTrack, a, b});
    Played played(sequence, 12.0f);
    played.Step();
    OVObjectBase* bus = track->m_pBusStruct;
    ASSERT_NE(bus, nullptr);
    EXPECT_FLOAT_EQ((rec.params[{bus, 0}]), 1.0f);
    EXPECT_FLOAT_EQ((rec.params[{bus, 1}]), 0.25f);
    // Someone swaps the slots and adds a stray effect below them.
    auto& slots = rec.slots[bus];
    std::swap(slots[7], slots[6]);
    OVObjectBase* stray = Token();
    slots[2] = stray;
    played.Step();
    EXPECT_EQ(slots[7], a->m_pEffectStruct);
    EXPECT_EQ(slots[6], b->m_pEffectStruct);
    EXPECT_EQ(slots[2], nullptr);
}

// Without audio no emitter, bus or effect is made: the effect tracks are left
// alone and nothing plays; an effect track under another kind of track is
// left alone too.
TEST_F(AudioTracks, WithoutAudioTheEffectTracksAreLeftAlone)
{
    rec.audioOff = true;
    CSequenceAudioTrack* track = AudioSequence(60.0f);
    auto* busTrack = new CSequenceAudioEffectTrack();
    busTrack->m_subType = 34;
    auto* effect = new CSequenceAudioEffectTrack();
    effect->m_subType = 44;
    SetSubTracks(track, {busTrack, effect});
    Played played(sequence, 12.0f);
    played.Step();
    played.Step();
    EXPECT_EQ(track->m_pBusStruct, nullptr);
    EXPECT_EQ(effect->m_pEffectStruct, nullptr);
    EXPECT_TRUE(rec.plays.empty());
    EXPECT_TRUE(rec.params.empty());

    rec.audioOff = false;
    auto* group = new CSequenceGroupTrack();
    auto* stray = new CSequenceAudioEffectTrack();
    stray->m_subType = 44;
    SetSubTracks(group, {stray});
    SetTracks(MakeSequence(60.0f), {group});
    SequenceAudioEffectTrack_Apply(group, stray, 1.0f, 60.0f, false);
    EXPECT_EQ(stray->m_pEffectStruct, nullptr);
    EXPECT_EQ(rec.busesMade, 0);
}

// Pausing pauses the playing voices once; an evaluation forced while paused
// stops them; resuming resumes what is paused; releasing stops every voice
// and frees every emitter.
TEST_F(AudioTracks, PauseResumeAndRelease)
{
    AudioSequence(60.0f, SEQUENCE_PLAY_ONCE, 2);
    Played played(sequence, 12.0f);
    played.Step();
    ASSERT_EQ(rec.plays.size(), 2u);
    SequenceInstance_PauseAudio(played.instance);
    EXPECT_EQ(played.instance->m_paused, 1);
    EXPECT_EQ(rec.paused, (std::set<int32_t>{100, 101}));
    rec.paused.erase(101);  // resumed behind the sequence's back
    SequenceInstance_PauseAudio(played.instance);
    EXPECT_EQ(rec.paused, std::set<int32_t>{100});
    played.Step();  // paused: no evaluation
    EXPECT_TRUE(rec.stops.empty());
    SequenceInstance_ResumeAudio(played.instance);
    EXPECT_EQ(played.instance->m_paused, 0);
    EXPECT_TRUE(rec.paused.empty());
    played.Step();
    EXPECT_EQ(rec.plays.size(), 2u);

    SequenceInstance_PauseAudio(played.instance);
    played.element.changedMask = 1;
    played.Step(true);
    EXPECT_EQ(rec.stops, (std::vector<int32_t>{100, 101}));
    SequenceInstance_ResumeAudio(played.instance);
    played.Step();
    ASSERT_EQ(rec.plays.size(), 4u);

    rec.stops.clear();
    SequenceInstance_ReleaseAudio(played.instance);
    EXPECT_EQ(rec.stops.size(), 2u);
    std::sort(rec.freed.begin(), rec.freed.end());  // in the map's slot order
    EXPECT_EQ(rec.freed, (std::vector<int32_t>{0, 1}));
    played.instance->m_pAudioMap->ForEach([](const SequencePathKey&, const SequenceAudioEntry& entry) {
        EXPECT_EQ(entry.voice, -1);
        EXPECT_EQ(entry.emitter, -1);
    });
}

}  // namespace sequence_audio_tracks_test
