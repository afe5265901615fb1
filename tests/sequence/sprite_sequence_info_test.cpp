// A sprite that carries its own sequence, as its built-ins show it: the
// sequence's speed read and written by sprite_get_speed and sprite_set_speed,
// and its messages and sprite-frames keys in sprite_get_info.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/script/builtin_table.h"
#include "runner/sequence/sequence.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "tests/sequence/sequence_build_support.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace sprite_sequence_info_test {

using namespace sequence_build;

// Checks that a sprite owning a sequence answers speed and information queries from that sequence.
// The first fixture builds the sprite and its sequence in memory and registers the built-ins
// itself, while the second describes a game, loads it and queries the sprite that results. Both
// then walk the struct returned by sprite_get_info, comparing its message and frame arrays entry
// by entry with the keys that were put in. Sprites and layer hooks are global, so each fixture
// frees or resets them when a test ends.
class SpriteSequenceInfo : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        // The table is emptied before the groups are registered and again in TearDown, so one
        // test's registrations do not carry over into the next.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        Sequence_InstallLayerHooks();
        auto* sprite = new CSprite();
        sprite->width = sprite->height = 8;
        sprite->frameCount = 3;
        // The record's speed differs from the sequence's 30 on purpose, so a read from the wrong
        // place shows. The type is 0 in both, and only the write of 1 in the speed test tells them
        // apart.
        sprite->playbackSpeed = 15.0f;
        sprite->playbackSpeedType = 0;
        m_sequence = MakeSequence(12.0f, SEQUENCE_LOOP, 30.0f, 0);
        auto* frames = new CSequenceSpriteFramesTrack();
        // Three keys of 4 frames follow one another over 0 to 12. The images run 0, 2, 1 so that
        // an image index cannot be mistaken for the key's position in the list.
        for (const auto& [at, image] : {std::pair{0.0f, 0}, std::pair{4.0f, 2}, std::pair{8.0f, 1}})
            AddKey<CSpriteFramesTrackKey>(frames, at, 4.0f, 1, [image = image](CSpriteFramesTrackKey* key, int32_t) {
                key->m_imageIndex = image;
            });
        SetTracks(m_sequence, {frames});
        // Both texts go into a single key at frame 4, which the struct is expected to show as two
        // separate messages.
        const std::vector<const char*> two = {"step", "splash"};
        AddKey<CMessageEventKey>(m_sequence->m_pMessageEventKeyframes, 4.0f, 0.0f, 1,
                                 [&two](CMessageEventKey* key, int32_t) { key->SetMessages(two.data(), 2); });
        sprite->sequence = m_sequence;
        // The pointer and the flag are set together, before the sprite is added.
        sprite->hasSequence = true;
        m_sprite = Sprite_Add(sprite);
    }
    void TearDown() override
    {
        Sprite_FreeAll();
        g_LayerElementHooks = LayerElementHooks{};
        Builtin_FreeTable();
    }

    CSequence* m_sequence = nullptr;
    // The index is kept as a double because the built-ins take it as a real argument; it is cast
    // back for Sprite_Get.
    double m_sprite = -1;
};

TEST_F(SpriteSequenceInfo, TheSpeedIsTheSequencesToReadAndToWrite)
{
    EXPECT_EQ(Num("sprite_get_speed", {m_sprite}), 30.0) << "the sequence's, not the record's 15";
    EXPECT_EQ(Num("sprite_get_speed_type", {m_sprite}), 0.0);
    // 2.5 has an exact float form, so the value read back can be compared for equality after
    // passing through the float field. The write is checked first on the sequence object itself,
    // then through the getters.
    Call("sprite_set_speed", {m_sprite, 2.5, 1});
    EXPECT_FLOAT_EQ(m_sequence->m_playbackSpeed, 2.5f);
    EXPECT_EQ(m_sequence->m_playbackSpeedType, 1);
    EXPECT_EQ(Num("sprite_get_speed", {m_sprite}), 2.5);
    EXPECT_EQ(Num("sprite_get_speed_type", {m_sprite}), 1.0);
}

TEST_F(SpriteSequenceInfo, TheInformationStructShowsTheSequencesMessagesAndFrames)
{
    qwl::Value info = Call("sprite_get_info", {m_sprite});
    // A fatal check, since the obj member may be read only when the value really holds an object.
    ASSERT_EQ(RValue_Kind(info.get()), VALUE_OBJECT);
    // This pointer and the arrays found through it are borrowed from info, which has to stay in
    // scope until the last read.
    OVObjectBase* object = info->obj;
    EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(object, "frame_speed")), 30.0);
    EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(object, "frame_type")), 0.0);

    const RValue* messages = OVObjectBase_FindMember(object, "messages");
    ASSERT_EQ(RValue_Kind(messages), VALUE_ARRAY);
    ASSERT_EQ(messages->arr->m_length, 2);
    // One key gave both entries, so they share frame 4 and differ only in text, in the order the
    // key lists them.
    for (int32_t i = 0; i < 2; ++i) {
        OVObjectBase* message = messages->arr->m_pItems[i].obj;
        EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(message, "frame")), 4.0);
        EXPECT_STREQ(RValue_GetStringOrEmpty(OVObjectBase_FindMember(message, "message")), i == 0 ? "step" : "splash");
    }

    const RValue* frames = OVObjectBase_FindMember(object, "frame_info");
    ASSERT_EQ(RValue_Kind(frames), VALUE_ARRAY);
    ASSERT_EQ(frames->arr->m_length, 3);
    // Each row is frame, duration and image index. The key at 4 with length 4 and image 2 gives
    // the row 4, 4, 2.
    const double expected[3][3] = {{0, 4, 0}, {4, 4, 2}, {8, 4, 1}};
    for (int32_t i = 0; i < 3; ++i) {
        OVObjectBase* frame = frames->arr->m_pItems[i].obj;
        EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(frame, "frame")), expected[i][0]) << i;
        EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(frame, "duration")), expected[i][1]) << i;
        EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(frame, "image_index")), expected[i][2]) << i;
    }
    // A sequence without message keys or tracks: the real 0 and undefined.
    CSequence* bare = MakeSequence(12.0f);
    // The sequence is swapped on the live sprite, so the next query sees one without keys.
    Sprite_Get(static_cast<int32_t>(m_sprite))->sequence = bare;
    qwl::Value plain = Call("sprite_get_info", {m_sprite});
    EXPECT_EQ(RValue_Kind(OVObjectBase_FindMember(plain->obj, "messages")), VALUE_REAL);
    EXPECT_EQ(RValue_Kind(OVObjectBase_FindMember(plain->obj, "frame_info")), VALUE_UNDEFINED);
    // The first sequence is put back so that TearDown meets the sprite as SetUp built it.
    Sprite_Get(static_cast<int32_t>(m_sprite))->sequence = m_sequence;
}

}  // namespace sprite_sequence_info_test

namespace sprite_sequence_info_file_test {

using gamedata::SequenceChannelDescription;
using gamedata::SequenceDescription;
using gamedata::SequenceField;
using gamedata::SequenceKeyframeDescription;
using gamedata::SequenceTrackDescription;
using F = std::vector<SequenceField>;
using Text = std::optional<std::string>;

// Describes a keyframe with one channel, number 0, holding the given fields; their meaning depends
// on the kind of track the key is put in.
SequenceKeyframeDescription Key(float at, float length, F fields)
{
    SequenceKeyframeDescription key;
    key.key = at;
    key.length = length;
    key.channels = {SequenceChannelDescription{0, std::move(fields), std::nullopt}};
    return key;
}

class SpriteSequenceInfoFromFile : public test_support::RunnerTest {
protected:
    void TearDown() override
    {
        Sprite_FreeAll();
        test_support::UnloadGame();
        g_LayerElementHooks = LayerElementHooks{};
    }
};

// A sprite record of the game data that carries its sequence: what
// sprite_get_info shows of it comes from the sequence as the file holds it.
TEST_F(SpriteSequenceInfoFromFile, TheStructShowsTheSequenceTheRecordCarries)
{
    gamedata::GameDescription game;
    gamedata::SpriteDescription sprite;
    sprite.name = "spr_walk";
    sprite.width = sprite.height = 2;
    // Each frame has four pixels, matching the 2 by 2 size, and the two frames are what
    // num_subimages counts.
    sprite.frames = {{"", std::vector<uint32_t>(4, 0xFFFFFFFFu)}, {"", std::vector<uint32_t>(4, 0xFF0000FFu)}};
    SequenceDescription own;
    own.name = "spr_walk";
    own.playbackSpeed = 12.5f;
    own.playbackSpeedType = 1;
    own.length = 6.0f;
    // The origin is set here on the sequence, and is expected back as the sprite's xoffset 1 and
    // yoffset 2.
    own.xOrigin = 1;
    own.yOrigin = 2;
    // The first field of a message key is the number of texts that follow it: 1 before "first", 2
    // before "step" and "splash".
    own.messages = {Key(1.0f, 1.0f, F{1u, Text("first")}), Key(3.0f, 1.0f, F{2u, Text("step"), Text("splash")})};
    SequenceTrackDescription frames;
    frames.typeName = "GMSpriteFramesTrack";
    frames.name = "frames";
    // Here the single field is the image index. The lengths 2 and 4 fill the sequence's 6 frames,
    // and the images run backwards so that they differ from the key order.
    frames.keyframes = {Key(0.0f, 2.0f, F{1u}), Key(2.0f, 4.0f, F{0u})};
    own.tracks = {frames};
    // The descriptions are copied at each assignment, so tracks, sequence and sprite must be
    // complete before they are handed on.
    sprite.sequence = own;
    game.sprites = {sprite};
    ASSERT_TRUE(test_support::LoadWriterGame(game));
    Sequence_InstallLayerHooks();

    // The sprite is the only one in the description, so its index is 0.
    qwl::Value info = test_support::CallBuiltin("sprite_get_info", nullptr, {0.0});
    ASSERT_EQ(RValue_Kind(info.get()), VALUE_OBJECT);
    OVObjectBase* object = info->obj;
    auto real = [&](const char* key) { return RValue_ToReal(OVObjectBase_FindMember(object, key)); };
    EXPECT_EQ(real("xoffset"), 1.0);
    EXPECT_EQ(real("yoffset"), 2.0);
    EXPECT_EQ(real("num_subimages"), 2.0);
    EXPECT_EQ(real("frame_speed"), 12.5);
    EXPECT_EQ(real("frame_type"), 1.0);

    const RValue* messages = OVObjectBase_FindMember(object, "messages");
    ASSERT_EQ(RValue_Kind(messages), VALUE_ARRAY);
    // Two keys become three entries, because the key at frame 3 is repeated once for each of its
    // texts.
    const std::pair<double, const char*> said[] = {{1, "first"}, {3, "step"}, {3, "splash"}};
    ASSERT_EQ(messages->arr->m_length, 3);
    for (int32_t i = 0; i < 3; ++i) {
        OVObjectBase* message = messages->arr->m_pItems[i].obj;
        EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(message, "frame")), said[i].first) << i;
        EXPECT_STREQ(RValue_GetStringOrEmpty(OVObjectBase_FindMember(message, "message")), said[i].second) << i;
    }
    const RValue* shown = OVObjectBase_FindMember(object, "frame_info");
    ASSERT_EQ(RValue_Kind(shown), VALUE_ARRAY);
    ASSERT_EQ(shown->arr->m_length, 2);
    const double expected[2][3] = {{0, 2, 1}, {2, 4, 0}};
    for (int32_t i = 0; i < 2; ++i) {
        OVObjectBase* frame = shown->arr->m_pItems[i].obj;
        EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(frame, "frame")), expected[i][0]) << i;
        EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(frame, "duration")), expected[i][1]) << i;
        EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(frame, "image_index")), expected[i][2]) << i;
    }
}

}  // namespace sprite_sequence_info_file_test
