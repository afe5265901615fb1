// Skeleton records driven by frames: the frame-to-time rule, animation
// changes and mixes, events handed to the instance, lengths in frames, and
// copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/assets/skeleton_instance.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_animation_state.h"
#include "tests/assets/skeleton_record_fixture.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace {

using skeleton_record::GameSpeed;
using skeleton_record::SkeletonSpriteFixture;

// What the instance side of the hooks saw.
struct Seen {
    int32_t updates = 0;
    std::vector<std::string> events;  // "name|track|integer|float|string|keys"
    // Kept after the event so that a test can look the id up again; -1 until an event has brought
    // a map.
    int32_t lastMap = -1;
};
// The hook is a plain function with no object to write to, so what it sees goes here; SetUp
// empties it before each test.
Seen g_Seen;

// Strings come back as they are, and a key the map lacks gives "<missing>", which differs from an
// empty string. Other values pass through int32_t, so a fraction is cut off: 2.5 reads as "2".
std::string MapText(const CDS_Map* map, const char* key)
{
    RValue name;
    RValue_InitString(&name, key);
    const DsMapEntry* entry = map->Find(&name);
    // The key was built for this lookup alone and is freed before either return; the entry found
    // belongs to the map.
    RValue_Free(&name);
    if (entry == nullptr) return "<missing>";
    if (RValue_Kind(&entry->value) == VALUE_STRING) return entry->value.str->m_pText;
    return std::to_string(static_cast<int32_t>(RValue_ToReal(&entry->value)));
}

// Subtype 58 is counted, 59 has its map read, and others are ignored. The map has to be read
// during the call, because it is destroyed once the event is over.
void RecordOther(CInstance*, int32_t subtype, int32_t map)
{
    if (subtype == 58) ++g_Seen.updates;
    if (subtype != 59) return;
    const CDS_Map* values = DsMap_Get(map);
    ASSERT_NE(values, nullptr);
    g_Seen.lastMap = map;
    // The map's size comes last, so a key beyond the five named ones would change the text and
    // fail the comparison.
    g_Seen.events.push_back(MapText(values, "name") + "|" + MapText(values, "track") + "|" +
                            MapText(values, "integer") + "|" + MapText(values, "float") + "|" +
                            MapText(values, "string") + "|" + std::to_string(values->Size()));
}

class SkeletonRecordTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        g_Seen = Seen{};
        SkeletonInstanceHooks hooks;
        hooks.performOther = RecordOther;
        // The hooks are global to the skeleton code, so TearDown puts empty ones back.
        Skeleton_SetInstanceHooks(hooks);
        m_saved = g_DebugConsole;
        g_DebugConsole = &m_debug;
    }
    void TearDown() override
    {
        Skeleton_SetInstanceHooks(SkeletonInstanceHooks{});
        // The event test points this at a record local to its body, which is already destroyed
        // when TearDown runs.
        CurrentSkeletonInstance = nullptr;
        g_DebugConsole = m_saved;
    }
    // At 30 frames a second, one second of animation is 30 game frames; the frame numbers in these
    // tests rest on that. The destructor restores the earlier speed.
    GameSpeed m_speed{30.0};
    SkeletonSpriteFixture m_fixture;
    test_support::CapturingConsole m_debug;
    tagIConsole* m_saved = nullptr;
};

TEST_F(SkeletonRecordTest, ARecordPlaysTheFirstAnimationLoopingWithTheDefaultSkinAndCountsItsFrames)
{
    auto record = m_fixture.Record();
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetTrackAnimationName(0), "swing");
    EXPECT_TRUE(record->IsTrackLooping(0));
    EXPECT_STREQ(record->GetSkinName(), "default");
    EXPECT_FLOAT_EQ(record->GetTrackFrame(&m_fixture.sprite, 0), 30.0f);
    // With type 0 the sprite's speed counts frames per second and the game speed drops out: the
    // one-second swing is 12 frames long instead of 30.
    m_fixture.sprite.playbackSpeedType = 0;
    m_fixture.sprite.playbackSpeed = 12.0f;
    EXPECT_FLOAT_EQ(record->GetTrackFrame(&m_fixture.sprite, 0), 12.0f) << "the sprite's own speed";
    EXPECT_STREQ(record->GetTrackAnimationName(3), "");
    EXPECT_EQ(Skeleton_CreateInstance(nullptr), nullptr);
}

TEST_F(SkeletonRecordTest, AFrameAfterTheWrapAdvancesForwardAndAnEarlierFrameRewindsTheTracks)
{
    auto record = m_fixture.Record();
    record->Update(0, 0, 0, 1, 1, 0, nullptr, nullptr);
    SkelTrackEntry* entry = record->state->GetCurrent(0);
    // Track time, last frame and direction are set together to mimic forward play that has reached
    // frame 29. Frame 1 is then taken as past the wrap: one frame up to 30 and one more, so 29/30
    // s becomes 31/30 s. The time itself is not wrapped.
    entry->trackTime = 29.0f / 30.0f;
    record->lastFrame = 29.0f;
    record->lastDirection = 1;
    EXPECT_TRUE(record->Update(1, 0, 0, 1, 1, 0, nullptr, nullptr));
    EXPECT_NEAR(entry->trackTime, 31.0f / 30.0f, 1e-5f) << "forward by 2 frames, not back by 28";
    EXPECT_FLOAT_EQ(record->lastFrame, 1.0f);

    // 25 -> 20 with no direction: five frames back; a looping track below 0
    // wraps to the end, a track that does not loop stops at 0.
    struct Case {
        bool loop;
        float start;
        float expected;
    };
    // Going back five frames from 2/30 gives -3/30. The looping track adds its 30 frames and lands
    // on 27/30, the other stops at 0. From 10/30 the result is 5/30, with no edge reached.
    for (const Case& c : {Case{true, 2.0f / 30.0f, 27.0f / 30.0f}, Case{false, 2.0f / 30.0f, 0.0f},
                          Case{true, 10.0f / 30.0f, 5.0f / 30.0f}}) {
        auto rewound = m_fixture.Record();
        rewound->Update(0, 0, 0, 1, 1, 0, nullptr, nullptr);
        SkelTrackEntry* track = rewound->state->GetCurrent(0);
        track->loop = c.loop;
        track->trackTime = c.start;
        rewound->lastFrame = 25.0f;
        // With direction 0 there is no forward play to continue, so the drop from 25 to 20 is a
        // true rewind and leaves the direction at -1.
        rewound->lastDirection = 0;
        EXPECT_TRUE(rewound->Update(20, 0, 0, 1, 1, 0, nullptr, nullptr));
        EXPECT_NEAR(track->trackTime, c.expected, 1e-5f) << c.loop << " " << c.start;
        EXPECT_EQ(rewound->lastDirection, -1);
    }
}

TEST_F(SkeletonRecordTest, AnUnchangedFrameRecomputesNothingYetRaisesAnimationUpdateForAnInstance)
{
    auto record = m_fixture.Record();
    // The record's address merely serves as a pointer that is not null; RecordOther ignores its
    // instance argument.
    auto* instance = reinterpret_cast<CInstance*>(record.get());
    EXPECT_TRUE(record->Update(3, 5, 6, 1, 1, 0, instance, nullptr));
    EXPECT_EQ(g_Seen.updates, 1);
    // 3.000001f is a different float from 3, so the false answer shows that frames are compared
    // with a tolerance.
    EXPECT_FALSE(record->Update(3.000001f, 5, 6, 1, 1, 0, instance, nullptr));
    EXPECT_EQ(g_Seen.updates, 2) << "still raised";
    EXPECT_FALSE(record->Update(3, 5, 6, 1, 1, 0, nullptr, nullptr));
    EXPECT_EQ(g_Seen.updates, 2);
    EXPECT_TRUE(record->Update(3, 5, 6, 1, 1, 45, nullptr, nullptr)) << "a new angle poses anew";
}

TEST_F(SkeletonRecordTest, AZeroMixRestartsAtFrameZeroWhileASetMixCrossfadesWithoutAReset)
{
    auto record = m_fixture.Record();
    record->Update(7, 0, 0, 1, 1, 0, nullptr, nullptr);
    // No mix is set between the two animations, so the change is a cut: the answer is false, the
    // frame goes from 7 to 0 and forceUpdate is raised.
    EXPECT_FALSE(record->SetAnimation("raise", true, nullptr));
    EXPECT_FLOAT_EQ(record->lastFrame, 0.0f);
    EXPECT_EQ(record->forceUpdate, 1);
    EXPECT_EQ(record->state->GetCurrent(0)->mixDuration, 0.0f);

    auto mixed = m_fixture.Record();
    mixed->Update(7, 0, 0, 1, 1, 0, nullptr, nullptr);
    // A mix belongs to an ordered pair, from "swing" to "raise", and must be set before the change
    // that is to use it. SetAnimation then answers true and the frame stays at 7.
    mixed->SetMix("swing", "raise", 0.5f);
    EXPECT_TRUE(mixed->SetAnimation("raise", true, nullptr));
    EXPECT_FLOAT_EQ(mixed->lastFrame, 7.0f);
    const SkelTrackEntry* entry = mixed->state->GetCurrent(0);
    // During the crossfade the new entry keeps the one it replaces in mixingFrom, which is read on
    // the next line.
    ASSERT_NE(entry->mixingFrom, nullptr);
    EXPECT_STREQ(entry->mixingFrom->animation->name.c_str(), "swing");

    EXPECT_FALSE(mixed->SetAnimation("nothing", true, nullptr));
    EXPECT_STREQ(mixed->GetTrackAnimationName(0), "raise") << "an unknown name changes nothing";
    // The track number comes before the loop flag here, so this plays "wave" once on track 1 and
    // leaves track 0 alone.
    EXPECT_FALSE(mixed->SetAnimationExt("wave", 1, false, nullptr)) << "other tracks answer false";
    EXPECT_STREQ(mixed->GetTrackAnimationName(1), "wave");
}

TEST_F(SkeletonRecordTest, EventsReachTheInstanceAsFiveKeysAndTheMapIsGoneAfterwards)
{
    // "run" is the sole animation, so a new record plays it without being told. At 30 frames a
    // second the events lie at frames 3 and 6, and a step from 0 to 8 passes both. "tick" gives no
    // values, which shows the defaults.
    static const char kTick[] = R"({
      "bones": [ { "name": "root" } ],
      "events": { "tick": {}, "hit": { "int": 3, "float": 2.5, "string": "thud" } },
      "animations": { "run": {
        "bones": { "root": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 0 } ] } },
        "events": [ { "time": 0.1, "name": "tick" }, { "time": 0.2, "name": "hit" } ] } }
    })";
    SkeletonSpriteFixture ticking(kTick);
    auto unnamed = ticking.Record();
    ASSERT_NE(unnamed, nullptr);
    unnamed->Update(0, 0, 0, 1, 1, 0, nullptr, nullptr);
    unnamed->Update(8, 0, 0, 1, 1, 0, nullptr, nullptr);
    EXPECT_TRUE(g_Seen.events.empty()) << "no instance named: no event";

    auto record = ticking.Record();
    // Events go to this global and not to the instance argument of Update, which is null in both
    // halves of the test.
    CurrentSkeletonInstance = reinterpret_cast<CInstance*>(record.get());
    record->Update(0, 0, 0, 1, 1, 0, nullptr, nullptr);
    record->Update(8, 0, 0, 1, 1, 0, nullptr, nullptr);
    ASSERT_EQ(g_Seen.events.size(), 2u);
    EXPECT_EQ(g_Seen.events[0], "tick|0|0|0||5");
    // The float is 2.5 in the data; MapText cuts it to 2.
    EXPECT_EQ(g_Seen.events[1], "hit|0|3|2|thud|5");
    EXPECT_EQ(DsMap_Get(g_Seen.lastMap), nullptr) << "destroyed after the event";
}

TEST_F(SkeletonRecordTest, LengthsInFramesFollowTheWholeGameSpeedAndEventFramesWarnWhenEmpty)
{
    auto record = m_fixture.Record();
    for (const auto& [speed, frames] : {std::pair{60.0, 60}, std::pair{59.9, 59}, std::pair{30.0, 30}}) {
        // Lives for one pass of the loop, so the speed is back at 30 for the checks after it. The
        // speed loses its fraction before it is multiplied: 59.9 gives 59 frames for one second,
        // not 60.
        GameSpeed at(speed);
        EXPECT_EQ(record->GetAnimationFrames("swing"), frames) << speed;
    }
    // This length is in seconds and does not depend on the game speed, unlike the event frames
    // below: 15 at speed 30 is half a second.
    EXPECT_FLOAT_EQ(record->GetAnimationDuration("wave"), 2.0f);
    EXPECT_EQ(record->GetEventFrames("swing", "hit"), std::vector<float>{15.0f});
    EXPECT_TRUE(record->GetEventFrames("swing", "miss").empty());
    EXPECT_TRUE(record->GetEventFrames("raise", "hit").empty());
    EXPECT_EQ(record->GetAnimationFrames("lost"), 0);
    EXPECT_NE(m_debug.text.find("WARNING: Could not find event with name \"miss\" in animation \"swing\"\n"),
              std::string::npos);
    EXPECT_NE(m_debug.text.find("WARNING: Could not find any events in animation \"raise\"\n"), std::string::npos);
    EXPECT_NE(m_debug.text.find("WARNING: Could not find animation \"lost\"\n"), std::string::npos);
}

TEST_F(SkeletonRecordTest, TrackFramesSetAndReadInGameFramesAndFinishOnlyWithoutLooping)
{
    auto record = m_fixture.Record();
    // 40 less one whole round of 30 leaves 10.
    record->SetTrackFrame(0, 40.0f);
    EXPECT_NEAR(record->GetTrackCurrentFrame(0), 10.0f, 1e-4f) << "wrapped into the 30 frames";
    EXPECT_EQ(record->forceUpdate, 1);
    EXPECT_FALSE(record->IsTrackFinished(0));
    record->SetAnimationExt("raise", 0, false, nullptr);
    // Moving the time by hand reaches the end without playing; the track counts as finished
    // because it was set not to loop.
    record->state->GetCurrent(0)->trackTime = 1.0f;
    EXPECT_TRUE(record->IsTrackFinished(0));
    // A cleared track has no entry, and the getters answer with an empty name and frame 0.
    record->ClearTrack(0);
    EXPECT_STREQ(record->GetTrackAnimationName(0), "");
    EXPECT_EQ(record->GetTrackCurrentFrame(0), 0.0f);
}

TEST_F(SkeletonRecordTest, ACopyPlaysTheSourcesTrackZeroAndShowsItsSkinAttachmentsAndPose)
{
    auto source = m_fixture.Record();
    // The settings differ from what a new record has, so a copy that was merely created afresh
    // would fail the checks below.
    source->SetAnimation("raise", true, nullptr);
    source->SetSkin("red");
    source->SetMix("raise", "swing", 0.25f);
    source->drawCollision = 1;
    source->Update(9, 40, 50, 1, 1, 0, nullptr, nullptr);
    // Set after Update, so the copy has to take the attachment from the slot as it is now.
    source->SetAttachment("hand", "blade", false);

    std::unique_ptr<CSkeletonInstance> copy(Skeleton_CopyInstance(source.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetTrackAnimationName(0), "raise");
    EXPECT_STREQ(copy->GetSkinName(), "red");
    EXPECT_STREQ(copy->GetAttachment("hand"), "blade");
    EXPECT_EQ(copy->drawCollision, 1);
    EXPECT_FLOAT_EQ(copy->lastFrame, 9.0f);
    EXPECT_FLOAT_EQ(copy->skeleton->x, 40.0f);
    EXPECT_EQ(copy->forceUpdate, 0);
    EXPECT_EQ(copy->lastDirection, 0);
    // Mixes are looked up by animation pointer, so both animations are fetched from the copy's own
    // data.
    const SkelAnimation* raise = copy->data->FindAnimation("raise");
    EXPECT_FLOAT_EQ(copy->stateData->GetMix(raise, copy->data->FindAnimation("swing")), 0.25f);
    EXPECT_EQ(Skeleton_CopyInstance(nullptr), nullptr);
}

}  // namespace
