// Playing sequence instances: the head advanced by the playback speed and
// folded by the playback mode, the update gate for paused, finished and
// changed elements, the element's matrix, the path keys' hash and the
// instance table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "tests/sequence/sequence_build_support.h"
#include "tests/support/runner_fixture.h"

namespace sequence_playback_test {

using namespace sequence_build;

// Sets the game speed to 60 steps a second, so a sequence made with the default speed moves its
// head by 0.5 a step and the expected positions can be worked out by hand. Most tests build a
// sequence, wrap it in a Played that holds an instance and its element, call Step, and read back
// the head, the flags and the element's changedMask. The others call the folding, matrix, path
// hash and instance table functions directly. The service hooks, the event queues and the sequence
// path are globals, so tests that install hooks put the defaults back, and some check that the
// path is empty again.
class SequencePlayback : public test_support::RunnerTest {
protected:
    void SetUp() override { SetGameSpeed(60.0); }
};

TEST_F(SequencePlayback, PlayOnceAdvancesByTheRateAndFinishesExactlyAtTheEnd)
{
    CSequence* sequence = MakeSequence(60.0f);
    Played played(sequence);
    played.Step();
    EXPECT_FLOAT_EQ(played.instance->m_headPosition, 0.5f);
    EXPECT_EQ(played.instance->m_started, 1);
    // With the step above this makes 120 steps of 0.5, which is exactly 60. Halves add up without
    // rounding in a float, so the end can be compared with EXPECT_EQ.
    for (int32_t i = 1; i < 120; ++i) played.Step();
    EXPECT_EQ(played.instance->m_headPosition, 60.0f);
    EXPECT_EQ(played.instance->m_finished, 1);
    EXPECT_EQ(played.instance->m_wrappedThisStep, 1);

    // Finished: the steps leave it alone.
    played.Step();
    EXPECT_EQ(played.instance->m_headPosition, 60.0f);
    EXPECT_EQ(played.instance->m_finished, 1);

    // The head set back (as layer_sequence_headpos does) is evaluated where
    // it stands, finished cleared, and the next step plays on from there.
    played.instance->m_headPosition = played.instance->m_previousHeadPosition = 20.0f;
    // A nonzero mask is what gets a finished instance evaluated again; without it this step would
    // change nothing, like the one before. The step clears the mask, so the one after it is an
    // ordinary step that moves the head.
    played.element.changedMask = 0x1000000000000ull;
    played.Step();
    EXPECT_EQ(played.instance->m_headPosition, 20.0f);
    EXPECT_EQ(played.instance->m_finished, 0);
    EXPECT_EQ(played.element.changedMask, 0u);
    played.Step();
    EXPECT_FLOAT_EQ(played.instance->m_headPosition, 20.5f);
}

// Play-once clamps and finishes only at the end the head is moving towards, so 60 played backwards
// and 0 played forwards are both unfinished. Loop shifts by the length: 60.25 becomes 0.25 and -1
// becomes 59. Ping-pong repeats after two lengths: with length 10, 12 reflects to 8 and turns
// back, while 23 is 3 into the next round trip and still runs forwards. With no length, the loop
// and ping-pong rows give the head's absolute value, direction 1 and a wrap.
TEST_F(SequencePlayback, TheHeadFoldsByThePlaybackMode)
{
    const struct {
        const char* name;
        int32_t mode;
        float length, head, direction;
        float headAfter, directionAfter;
        bool finished, wrapped;
    } cases[] = {
        {"once forwards past the end", SEQUENCE_PLAY_ONCE, 60, 61, 1, 60, 1, true, true},
        {"once backwards past the start", SEQUENCE_PLAY_ONCE, 60, -0.5f, -1, 0, -1, true, true},
        {"once backwards at the end", SEQUENCE_PLAY_ONCE, 60, 60, -1, 60, -1, false, false},
        {"once forwards at the start", SEQUENCE_PLAY_ONCE, 60, 0, 1, 0, 1, false, false},
        {"loop past the end", SEQUENCE_LOOP, 60, 60.25f, 1, 0.25f, 1, false, true},
        {"loop before the start", SEQUENCE_LOOP, 60, -1, -1, 59, -1, false, true},
        {"loop inside", SEQUENCE_LOOP, 60, 30, 1, 30, 1, false, false},
        {"ping-pong past the end", SEQUENCE_PING_PONG, 10, 12, 1, 8, -1, false, true},
        {"ping-pong before the start", SEQUENCE_PING_PONG, 10, -3, -1, 3, 1, false, true},
        {"ping-pong two lengths on", SEQUENCE_PING_PONG, 10, 23, 1, 3, 1, false, true},
        {"ping-pong without a length", SEQUENCE_PING_PONG, 0, 5, 1, 5, 1, false, true},
        {"ping-pong back without a length", SEQUENCE_PING_PONG, 0, -2, -1, 2, 1, false, true},
        {"ping-pong standing without a length", SEQUENCE_PING_PONG, 0, 0, -1, 0, 1, false, true},
        {"loop without a length", SEQUENCE_LOOP, 0, 5, 1, 5, 1, false, true},
        {"unknown mode", 7, 10, 12, 1, 12, 1, false, false},
    };
    for (const auto& c : cases) {
        CSequence* sequence = MakeSequence(c.length, c.mode);
        float head = c.head;
        float direction = c.direction;
        // The flags start opposite to what many rows expect: finished starts true, so a row
        // expecting false shows that the call clears it, and wrapped starts false, so a row
        // expecting true shows that the call sets it.
        bool finished = true;
        bool wrapped = false;
        Sequence_WrapHeadPosition(sequence, &head, &direction, &finished, &wrapped);
        EXPECT_FLOAT_EQ(head, c.headAfter) << c.name;
        EXPECT_EQ(direction, c.directionAfter) << c.name;
        EXPECT_EQ(finished, c.finished) << c.name;
        EXPECT_EQ(wrapped, c.wrapped) << c.name;
        // A floating-point remainder by a zero length is NaN, and a NaN head would stay NaN
        // through each later addition.
        EXPECT_FALSE(std::isnan(head)) << c.name;
    }
}

// From 59.75 one step reaches 60.25 and folds to 0.25. The wrapped flag describes that step alone,
// so the next one has to clear it. Backwards, two steps of 0.5 take the head from 1 to exactly 0,
// and landing on the start is enough to finish.
TEST_F(SequencePlayback, LoopWrapsForOneStepAndBackwardsPlayFinishesAtTheStart)
{
    CSequence* looped = MakeSequence(60.0f, SEQUENCE_LOOP);
    Played loop(looped, 59.75f);
    loop.Step();
    EXPECT_FLOAT_EQ(loop.instance->m_headPosition, 0.25f);
    EXPECT_EQ(loop.instance->m_wrappedThisStep, 1);
    loop.Step();
    EXPECT_FLOAT_EQ(loop.instance->m_headPosition, 0.75f);
    EXPECT_EQ(loop.instance->m_wrappedThisStep, 0);

    CSequence* once = MakeSequence(60.0f);
    Played backwards(once, 1.0f);
    backwards.instance->m_headDirection = -1.0f;
    backwards.Step();
    backwards.Step();
    EXPECT_EQ(backwards.instance->m_headPosition, 0.0f);
    EXPECT_EQ(backwards.instance->m_finished, 1);
}

TEST_F(SequencePlayback, SpeedTypeSpeedScaleAndPauseDecideTheStep)
{
    // Speed type 1 counts the speed in frames per step: 2.0 moves the head by 2 whatever the game
    // speed is.
    CSequence* perFrame = MakeSequence(60.0f, SEQUENCE_LOOP, 2.0f, 1);
    Played frames(perFrame);
    frames.Step();
    EXPECT_EQ(frames.instance->m_headPosition, 2.0f);

    // Frames per second over a game speed no float holds: the quotient is
    // taken of the clock's own double, then kept as a float.
    SetGameSpeed(59.94);
    CSequence* perSecond = MakeSequence(60.0f, SEQUENCE_LOOP, 25.0f);
    Played timed(perSecond);
    timed.Step();
    // Compared exactly rather than with a tolerance, because narrowing 59.94 to a float before
    // dividing may change the last bit of the result.
    EXPECT_EQ(timed.instance->m_headPosition, static_cast<float>(25.0 / 59.94));
    SetGameSpeed(60.0);

    CSequence* sequence = MakeSequence(60.0f, SEQUENCE_LOOP);
    Played still(sequence, 5.0f);
    // The scale multiplies the advance, so 0 holds the head at 5 although the instance is not
    // paused.
    still.instance->m_speedScale = 0.0f;
    still.Step();
    EXPECT_EQ(still.instance->m_headPosition, 5.0f);

    // A paused instance never updated is still started once, where it stands.
    Played paused(sequence, 7.0f);
    paused.instance->m_paused = 1;
    paused.Step();
    EXPECT_EQ(paused.instance->m_started, 1);
    EXPECT_EQ(paused.instance->m_headPosition, 7.0f);
    paused.Step();
    EXPECT_EQ(paused.instance->m_headPosition, 7.0f);

    // Drawing updates only an element game code changed.
    Played drawn(sequence, 3.0f);
    // Step(true) is the drawing pass. With an empty mask it does not even start the instance. With
    // a bit set it starts and evaluates it, but the head stays at 3 because drawing does not
    // advance time.
    drawn.Step(true);
    EXPECT_EQ(drawn.instance->m_started, 0);
    drawn.element.changedMask = 0x4000;
    drawn.Step(true);
    EXPECT_EQ(drawn.instance->m_started, 1);
    EXPECT_EQ(drawn.instance->m_headPosition, 3.0f);
    EXPECT_EQ(drawn.element.changedMask, 0u);
}

TEST_F(SequencePlayback, TheElementMatrixIsTheIdentityUntilSomethingIsTransformed)
{
    CSequence* sequence = MakeSequence(60.0f);
    CLayerSequenceElement element;
    float matrix[16];
    Sequence_ElementMatrix(&element, sequence, matrix);
    // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix.
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i;

    // Origin (10, 0), scale 2, a quarter turn, placed at (100, 50): the
    // origin lands on the position, a point one right of it lands two above it
    // (y down, angles counter-clockwise).
    sequence->m_xOrigin = 10.0f;
    element.image_xscale = element.image_yscale = 2.0f;
    element.image_angle = 90.0f;
    element.x = 100.0f;
    element.y = 50.0f;
    Sequence_ElementMatrix(&element, sequence, matrix);
    // Multiplies the point as a row vector, so the translation sits in elements 12 and 13. Reading
    // the matrix as column vectors would swap the direction of the rotation.
    const auto apply = [&matrix](float x, float y) {
        return std::pair<float, float>{x * matrix[0] + y * matrix[4] + matrix[12],
                                       x * matrix[1] + y * matrix[5] + matrix[13]};
    };
    const auto origin = apply(10.0f, 0.0f);
    EXPECT_NEAR(origin.first, 100.0f, 1e-4f);
    EXPECT_NEAR(origin.second, 50.0f, 1e-4f);
    const auto right = apply(11.0f, 0.0f);
    // The point is 1 right of the origin, scaled to 2 and turned upwards, giving (100, 50 - 2).
    // The tolerance is needed because the cosine of a quarter turn does not come out as exactly 0
    // in floating point.
    EXPECT_NEAR(right.first, 100.0f, 1e-4f);
    EXPECT_NEAR(right.second, 48.0f, 1e-4f);
}

TEST_F(SequencePlayback, PathKeysHashTheLowWordsOfTheirEntriesRotated)
{
    // r = (i + 7) mod 32: entry 0 turns right by 7 with the halves one bit
    // apart (x << 24 | x >> 7), entry 1 by 8 (x << 23 | x >> 8).
    OVObjectBase* entries[2] = {reinterpret_cast<OVObjectBase*>(uintptr_t{0x12345680}),
                                reinterpret_cast<OVObjectBase*>(uintptr_t{0x00000100})};
    // The entries are made-up addresses; only their values matter here and nothing may dereference
    // them. The first gives 0x80000000 | 0x002468AD and the second 0x80000000 | 1.
    const uint32_t first = (0x12345680u << 24) | (0x12345680u >> 7);
    const uint32_t second = (0x100u << 23) | (0x100u >> 8);
    SequencePathKey one{1, entries};
    SequencePathKey two{2, entries};
    // The mask drops the top bit, leaving 0x002468AD for one entry. For two, the XOR of both words
    // gives 0x002468AC.
    EXPECT_EQ(SequencePath_Hash(one), first & 0x7fffffffu);
    EXPECT_EQ(SequencePath_Hash(two), (first ^ second) & 0x7fffffffu);
    EXPECT_EQ(SequencePath_Hash(SequencePathKey{0, nullptr}), 0u);
    // The maps never store 0, which marks a free slot.
    EXPECT_NE(SequencePathKeyTraits::Hash(SequencePathKey{0, nullptr}), 0u);
}

TEST_F(SequencePlayback, DestroyingAnInstanceFreesItsSlotAndLetsGoOfItsParticleSystems)
{
    // Static, so that the lambda can write to it without a capture. It starts at -1, so a final 3
    // shows that the hook received the system stored under key 7, and not the key itself. The
    // entry holding -1 stands for no system.
    static int32_t destroyed = -1;
    g_SequenceServiceHooks.destroyParticleSystem = [](int32_t system) { destroyed = system; };
    CSequenceInstance* instance = SequenceManager::CreateInstance();
    ASSERT_NE(instance, nullptr);
    const int32_t slot = instance->m_index;
    instance->m_pParticleSystemMap->Insert(7, 3);
    instance->m_pParticleSystemMap->Insert(8, -1);
    SequenceManager::DestroyInstance(instance);
    g_SequenceServiceHooks = SequenceServiceHooks{};
    EXPECT_EQ(destroyed, 3);
    // This reads the instance after DestroyInstance, so it relies on the object outliving its slot
    // in the table.
    EXPECT_EQ(instance->m_pParticleSystemMap->Count(), 0);
    EXPECT_EQ(SequenceManager::GetInstance(slot), nullptr);
    EXPECT_EQ(SequenceManager::s_instanceCount, 0);
}

TEST_F(SequencePlayback, AMissingSequenceStartsTheInstanceAndGoesNoFurther)
{
    Played played(MakeSequence(60.0f), 4.0f);
    // No sequence has index 99. The step still marks the instance started but leaves the head at
    // 4, and the path must be empty even though the update stopped early.
    played.instance->m_sequenceIndex = 99;
    played.element.changedMask = 0x100;
    played.Step();
    EXPECT_EQ(played.instance->m_started, 1);
    EXPECT_EQ(played.instance->m_headPosition, 4.0f);
    EXPECT_EQ(g_SequencePath.count, 0);
}

// Each audio key channel gets an emitter, through nested sequences too; a
// sequence that nests itself (here through another) is not entered again.
TEST_F(SequencePlayback, StartingMakesEmittersOnceAndStopsAtASequenceThatNestsItself)
{
    static int32_t made = 0;
    // A static local keeps its value when the test is repeated in one process, so the count is set
    // back here.
    made = 0;
    g_SequenceServiceHooks.emitterCreate = [] { return made++; };
    // Accepts each id that emitterCreate hands out, so an emitter once made counts as still
    // existing.
    g_SequenceServiceHooks.emitterExists = [](int32_t emitter) { return emitter >= 0; };
    CSequence* outer = MakeSequence(60.0f);
    CSequence* inner = MakeSequence(60.0f);
    // Both sequences get the same three tracks: an audio key with two channels, a key nesting the
    // other sequence, and a key nesting the sequence itself. Starting the outer one therefore
    // meets a direct cycle and one through the inner sequence, and either would recurse without
    // end if the current path were not checked.
    for (auto [sequence, nested] : {std::pair{outer, inner}, std::pair{inner, outer}}) {
        auto* audio = new CSequenceAudioTrack();
        AddKey<CAudioTrackKey>(audio, 0.0f, 10.0f, 2, [](CAudioTrackKey* key, int32_t) { key->m_soundIndex = 4; });
        auto* nesting = new CSequenceSequenceTrack();
        // Copied to a plain local because a structured binding cannot be captured by a lambda
        // before C++20.
        const int32_t index = nested->m_index;
        AddKey<CSequenceTrackKey>(nesting, 0.0f, 60.0f, 1,
                                  [index](CSequenceTrackKey* key, int32_t) { key->m_sequenceIndex = index; });
        auto* self = new CSequenceSequenceTrack();
        const int32_t own = sequence->m_index;
        AddKey<CSequenceTrackKey>(self, 0.0f, 60.0f, 1,
                                  [own](CSequenceTrackKey* key, int32_t) { key->m_sequenceIndex = own; });
        SetTracks(sequence, {audio, nesting, self});
    }
    Played played(outer);
    played.Step();
    g_SequenceServiceHooks = SequenceServiceHooks{};
    // Two channels of the outer audio key, two of the inner one's.
    EXPECT_EQ(played.instance->m_pAudioMap->Count(), 4);
    EXPECT_EQ(made, 4);
    EXPECT_EQ(g_SequencePath.count, 0);

    // Two elements of one sequence keep emitters of their own.
    Played second(outer);
    g_SequenceServiceHooks.emitterCreate = [] { return made++; };
    g_SequenceServiceHooks.emitterExists = [](int32_t emitter) { return emitter >= 0; };
    second.Step();
    g_SequenceServiceHooks = SequenceServiceHooks{};
    EXPECT_EQ(second.instance->m_pAudioMap->Count(), 4);
    // The counter runs on from 4. Had the emitters been shared by sequence instead of kept by
    // instance, it would have stayed there.
    EXPECT_EQ(made, 8);
}

TEST_F(SequencePlayback, StepsQueueTheMessagesAndMomentsTheyCross)
{
    CSequence* sequence = MakeSequence(60.0f);
    AddKey<CMessageEventKey>(sequence->m_pMessageEventKeyframes, 1.0f, 0.0f, 1, [](CMessageEventKey*, int32_t) {});
    AddKey<CMomentEventKey>(sequence->m_pMomentKeyframes, 2.0f, 0.0f, 1, [](CMomentEventKey*, int32_t) {});
    Played played(sequence);
    played.element.id = 42;
    // The head goes 0.5, 1.0, 1.5, 2.0, 2.5, 3.0. It lands exactly on both keys and then leaves
    // them, so counting a key at both ends of a step would queue it twice. The counts of 1 below
    // rule that out.
    for (int32_t i = 0; i < 6; ++i) played.Step();
    ASSERT_EQ(g_SequenceMessages.count, 1);
    EXPECT_EQ(g_SequenceMessages.entries[0].key, sequence->m_pMessageEventKeyframes->m_pKeyframes[0]);
    // A message entry records the element's id, while a moment entry records the instance.
    EXPECT_EQ(g_SequenceMessages.entries[0].elementId, 42);
    ASSERT_EQ(g_SequenceMoments.count, 1);
    EXPECT_EQ(g_SequenceMoments.entries[0].key, sequence->m_pMomentKeyframes->m_pKeyframes[0]);
    EXPECT_EQ(g_SequenceMoments.entries[0].instance, played.instance);

    // A paused instance forced by its element evaluates but queues nothing.
    Played paused(sequence, 0.5f);
    paused.instance->m_paused = 1;
    // Set by hand so that this is not the instance's first step. The span from 0.5 to 1.5 covers
    // the message at 1.0, which would make the count 2 if a paused instance queued events.
    paused.instance->m_started = 1;
    paused.instance->m_previousHeadPosition = 0.5f;
    paused.instance->m_headPosition = 1.5f;
    paused.element.changedMask = 0x1000000000000ull;
    paused.Step();
    EXPECT_EQ(g_SequenceMessages.count, 1);
    EXPECT_EQ(paused.instance->m_headPosition, 1.5f);
}

}  // namespace sequence_playback_test
