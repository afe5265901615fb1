// The animation state: events reaching the listener at their times (once a
// pass when looping), entry events, mixes, and empty animations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_animation_state.h"
#include "tools/gamedata/skeleton_fixture.h"

namespace skeleton_state_test {

using skeleton_fixture::Loaded;

// One call of the listener. The names are copied into strings because the entry may be disposed of
// before the test looks at the record.
struct Heard {
    int32_t type;
    std::string animation;
    float trackTime;
    std::string event;
};
std::vector<Heard> s_heard;

void Listen(SkelAnimationState* /*state*/, int32_t type, SkelTrackEntry* entry, const SkelEvent* event)
{
    // The time kept is the entry's track time at the call, not the key's own time. An event's
    // name, integer and string are joined by slashes, as in "hit/3/thud"; calls without an event
    // get an empty string.
    s_heard.push_back({type, entry->animation->name, entry->trackTime,
                       event != nullptr ? event->data->name + "/" + std::to_string(event->intValue) + "/" +
                                              event->stringValue
                                        : ""});
}

std::vector<float> EventTimes()
{
    std::vector<float> times;
    for (const Heard& heard : s_heard)
        if (heard.type == SKEL_STATE_EVENT) times.push_back(heard.trackTime);
    return times;
}

// Members are built in the order declared, and each of the later ones refers to an earlier one:
// the skeleton and the mix data to the loaded data, the state to the mix data. Destruction runs
// the other way, so reordering them would break both.
class SkeletonState : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_heard.clear();
        ASSERT_NE(loaded.data, nullptr) << loaded.error;
        state.listener = Listen;
    }
    // The animation of that name (none when the data lacks it) on the track.
    SkelTrackEntry* Play(int32_t track, const char* name, bool loop)
    {
        return state.SetAnimation(track, loaded.data->FindAnimation(name), loop);
    }
    // Update moves the tracks on in time and Apply then poses the skeleton, so bone rotations are
    // worth reading only after both.
    void Step(float seconds)
    {
        state.Update(seconds);
        state.Apply(skeleton);
    }
    Loaded loaded;
    SkelSkeleton skeleton{*loaded.data};
    SkelAnimationStateData data{loaded.data.get()};
    SkelAnimationState state{&data};
};

TEST_F(SkeletonState, EventKeysReachTheListenerAtTheirTimes)
{
    Play(0, "swing", false);
    // The start is reported from within SetAnimation, before any step is taken.
    ASSERT_EQ(s_heard.size(), 1u);
    EXPECT_EQ(s_heard[0].type, SKEL_STATE_START);
    Step(0.0f);
    Step(0.4f);
    EXPECT_TRUE(EventTimes().empty());
    Step(0.2f);  // passes 0.5
    ASSERT_EQ(EventTimes().size(), 1u);
    // The key lies at 0.5, but the listener hears of it in the step from 0.4 to 0.6 and sees the
    // track time that step reached.
    EXPECT_NEAR(EventTimes()[0], 0.6f, 1e-5f);
    EXPECT_EQ(s_heard.back().event, "hit/3/thud");
    Step(0.5f);  // past the end: complete, no more events
    EXPECT_EQ(s_heard.back().type, SKEL_STATE_COMPLETE);
    Step(0.5f);
    EXPECT_EQ(EventTimes().size(), 1u);
    EXPECT_EQ(s_heard.back().type, SKEL_STATE_COMPLETE);
}

TEST_F(SkeletonState, LoopingFiresTheEventOnceAPassAcrossTheWrap)
{
    Play(0, "swing", true);
    // The figures fit a pass of one second with its key at 0.5. The first hit falls in the step to
    // 0.6, the wrap in the step to 1.2, and the second hit in the step to 1.5, so six steps give
    // two events and one completion.
    for (int i = 0; i < 6; ++i) Step(0.3f);  // track times 0.3 .. 1.8
    const std::vector<float> times = EventTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 0.6f, 1e-5f);
    EXPECT_NEAR(times[1], 1.5f, 1e-5f);
    int completes = 0;
    for (const Heard& heard : s_heard) completes += heard.type == SKEL_STATE_COMPLETE;
    EXPECT_EQ(completes, 1);
}

TEST_F(SkeletonState, MixBlendsOverTheMixTimeThenDropsTheOldEntry)
{
    data.SetMix("raise", "swing", 0.5f);
    EXPECT_FALSE(data.SetMix("raise", "nothing", 1.0f));
    Play(0, "raise", true);
    // A step of no time still poses the arm, which puts it at the 180 degrees that the mix starts
    // from.
    Step(0.0f);
    const SkelBone& arm = *skeleton.FindBone("arm");
    EXPECT_NEAR(arm.rotation, 180.0f, 1e-4f);
    SkelTrackEntry* swing = Play(0, "swing", false);
    ASSERT_NE(swing->mixingFrom, nullptr);
    EXPECT_EQ(swing->mixDuration, 0.5f);
    // Half of the 0.5 second mix has passed, so the arm is midway between 180 and 67.5: 123.75,
    // which is 180 less half of the 112.5 between them.
    Step(0.25f);  // swing wants 67.5, raise holds 180: half way
    EXPECT_NEAR(arm.rotation, 180.0f - 56.25f, 1e-3f);
    EXPECT_NE(state.GetCurrent(0)->mixingFrom, nullptr);
    Step(0.25f);  // the mix is over: swing alone at 0.5 s
    EXPECT_NEAR(arm.rotation, 45.0f, 1e-3f);
    EXPECT_EQ(state.GetCurrent(0)->mixingFrom, nullptr);
    std::vector<int32_t> raiseTypes;
    for (const Heard& heard : s_heard)
        if (heard.animation == "raise") raiseTypes.push_back(heard.type);
    // The old entry is interrupted when swing replaces it, but ends and is disposed of only once
    // the mix is over.
    EXPECT_EQ(raiseTypes, (std::vector<int32_t>{SKEL_STATE_START, SKEL_STATE_INTERRUPT, SKEL_STATE_END,
                                                 SKEL_STATE_DISPOSE}));
}

TEST_F(SkeletonState, EmptyAnimationMixesBackToTheSetupPoseAndChainsMix)
{
    // Used for pairs with no mix of their own, so raise to swing also takes 0.4 seconds and is
    // still under way when the empty animation starts.
    data.defaultMix = 0.4f;
    Play(0, "raise", true);
    Step(0.1f);
    // A mix into a mix: raise -> swing -> empty, all under way at once.
    Play(0, "swing", true);
    Step(0.1f);
    SkelTrackEntry* empty = state.SetEmptyAnimation(0, 0.4f);
    ASSERT_NE(empty->mixingFrom, nullptr);
    ASSERT_NE(empty->mixingFrom->mixingFrom, nullptr);
    Step(0.2f);
    const SkelBone& arm = *skeleton.FindBone("arm");
    // Swing alone would be at 63 degrees by now and pull the arm below 90. With raise still a
    // quarter of the inner mix, that blend is 180 * 0.25 + 63 * 0.75 = 92.25, and halfway to the
    // setup pose's 90 it is about 91.1. The bound therefore shows that the oldest entry still
    // counts.
    EXPECT_GT(arm.rotation, 90.5f);
    Step(0.2f);
    EXPECT_NEAR(arm.rotation, 90.0f, 1e-3f);
    // Read before ClearTrack, which disposes of the entry this pointer refers to.
    EXPECT_EQ(empty->mixingFrom, nullptr);
    state.ClearTrack(0);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    EXPECT_EQ(s_heard.back().type, SKEL_STATE_DISPOSE);
    EXPECT_FALSE(state.Apply(skeleton));
}

TEST_F(SkeletonState, AMixOfNoTimeReplacesAtOnceAndUnknownNamesGiveNoEntry)
{
    Play(0, "raise", true);
    EXPECT_EQ(Play(0, "nothing", true), nullptr);
    EXPECT_EQ(Play(-1, "swing", true), nullptr);
    SkelTrackEntry* swing = Play(0, "swing", false);
    // No mix time was set for this pair and the default was left alone, so raise is not kept as an
    // entry to mix from.
    EXPECT_EQ(swing->mixingFrom, nullptr);
    // At double speed a step of 0.25 moves swing to 0.5, where the arm stands at 45 degrees.
    swing->timeScale = 2.0f;
    Step(0.25f);
    EXPECT_NEAR(skeleton.FindBone("arm")->rotation, 45.0f, 1e-3f);
}

}  // namespace skeleton_state_test
