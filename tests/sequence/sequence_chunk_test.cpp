// The SEQN reader on files the writer makes: every track kind and key
// layout, tags, owned and embedded curves, event keyframes and their
// snapping, the event table and the names resolved at preparation, the
// table's lookups, and records that are broken or cannot be read on.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/object/object_base.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/instance/events/timeline.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/script/builtin_table.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence.h"
#include "runner/sequence/sequence_chunk.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_tables.h"
#include "runner/sequence/sequence_track.h"
#include "tests/support/chunk_file.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/sequences_writer.h"

namespace sequence_chunk_test {

using gamedata::SequenceChannelDescription;
using gamedata::SequenceDescription;
using gamedata::SequenceField;
using gamedata::SequenceKeyframeDescription;
using gamedata::SequenceTrackDescription;
using Text = std::optional<std::string>;

// Gives channel i two points, (0, 0) and (1, 10 * (i + 1)), so Ramp(2) makes c0 ending at 10 and
// c1 ending at 20. The tests read back only the number of channels; the points are there to give
// the reader bytes it has to get past.
gamedata::AnimCurveDescription Ramp(int channels = 1)
{
    gamedata::AnimCurveDescription curve;
    for (int i = 0; i < channels; ++i) {
        gamedata::CurveChannelDescription channel;
        channel.name = "c" + std::to_string(i);
        channel.points = {{0.0f, 0.0f}, {1.0f, 10.0f * static_cast<float>(i + 1)}};
        curve.channels.push_back(channel);
    }
    return curve;
}

// The length matters only where a test passes one: the event keyframes below are written with 5 to
// show that the reader does not keep it.
SequenceKeyframeDescription Keyframe(float key, std::vector<SequenceChannelDescription> channels, float length = 1.0f)
{
    SequenceKeyframeDescription keyframe;
    keyframe.key = key;
    keyframe.length = length;
    keyframe.channels = std::move(channels);
    return keyframe;
}

// Sets only the type, the name and the keys. Tests that need tags, resources, sub-tracks or an
// interpolation set them on the returned description before it goes into a sequence.
SequenceTrackDescription Track(const char* type, const char* name, std::vector<SequenceKeyframeDescription> keys = {})
{
    SequenceTrackDescription track;
    track.typeName = type;
    track.name = name;
    track.keyframes = std::move(keys);
    return track;
}

// Goes from the track's store to the keyframe at that position in key order, then looks the
// channel up by its number. The result is null if the track has no store, the position is past the
// count, the channel is absent or the key is of another type than Key, so a key read with the
// wrong layout class shows up here. The position must not be negative.
template <typename Key>
Key* KeyAt(CSequenceBaseTrack* track, int32_t keyframe, int32_t channel = 0)
{
    auto* store = static_cast<CKeyFrameStoreBase*>(track->GetKeyframeStore());
    if (store == nullptr || keyframe >= store->m_count) return nullptr;
    CTrackKeyBase** key = store->m_pKeyframes[keyframe]->m_pChannels->Find(channel);
    return key != nullptr ? dynamic_cast<Key*>(*key) : nullptr;
}

// Walks one list through m_pNext, without going into sub-tracks. A track without a name becomes an
// empty string, so the size of the result is still the number of tracks in the list.
std::vector<std::string> Names(CSequenceBaseTrack* first)
{
    std::vector<std::string> names;
    for (CSequenceBaseTrack* track = first; track != nullptr; track = track->m_pNext)
        names.emplace_back(track->m_pName != nullptr ? track->m_pName : "");
    return names;
}

// Searches the top-level list only and returns the first match in list order, so a sub-track such
// as "s1" is not found this way.
CSequenceBaseTrack* Named(CSequence* sequence, const char* name)
{
    for (CSequenceBaseTrack* track = sequence->m_pFirstTrack; track != nullptr; track = track->m_pNext)
        if (track->m_pName != nullptr && std::strcmp(track->m_pName, name) == 0) return track;
    return nullptr;
}

// Each test describes sequences, has the writer turn them into a file and lets SEQN_Load read that
// back. m_file holds the bytes and m_chunk says where the SEQN chunk lies in them, so both belong
// together and are replaced together by each Write.
class SequenceChunk : public test_support::RunnerTest {
protected:
    // The file the writer makes of the sequences, and a view of its SEQN chunk.
    void Write(const std::vector<std::optional<SequenceDescription>>& sequences)
    {
        gamedata::GameDataWriter writer;
        gamedata::WriteSequences(writer, sequences);
        m_file = writer.Finish();
        m_chunk = FindChunk(m_file, "SEQN");
        // The failure is recorded but the test runs on, as ADD_FAILURE does not return from the
        // caller.
        if (m_chunk.file == nullptr) ADD_FAILURE() << "no SEQN chunk";
    }
    void Load(const std::vector<std::optional<SequenceDescription>>& sequences)
    {
        Write(sequences);
        // An EXPECT inside a helper does not stop the test that called it, which is why the tests
        // still ASSERT that GetSequence gave something before they read from it.
        EXPECT_TRUE(SEQN_Load(m_chunk));
    }
    // The offset counts from the start of the file, not of the chunk. The copy through memcpy
    // works at any alignment.
    uint32_t Word(uint32_t fileOffset) const
    {
        uint32_t value = 0;
        std::memcpy(&value, m_file.data() + fileOffset, 4);
        return value;
    }
    // Patches the bytes in place without a bounds check, so the offset must leave four bytes
    // before the end of the file. It has to come after Write, which would replace the patched
    // bytes.
    void PutWord(uint32_t fileOffset, uint32_t value) { std::memcpy(m_file.data() + fileOffset, &value, 4); }
    std::vector<uint8_t> m_file;
    ChunkView m_chunk;
};

// Covers what a sequence holds besides keys: its header fields, the order and parents of its
// tracks, tags, and curves owned by a track.
TEST_F(SequenceChunk, TheHeaderAndTheTrackTreeReadBackInListOrder)
{
    SequenceDescription sequence;
    sequence.name = "seq_intro";
    sequence.playbackMode = 2;
    sequence.playbackSpeed = 12.5f;
    sequence.playbackSpeedType = 1;
    sequence.length = 90.0f;
    sequence.xOrigin = -4;
    sequence.yOrigin = 7;
    sequence.volume = 0.5f;
    SequenceTrackDescription group = Track("GMGroupTrack", "group");
    group.subTracks = {Track("GMRealTrack", "s1"), Track("GMRealTrack", "s2"), Track("GMRealTrack", "s3")};
    // The unknown kind stands in the middle on purpose of order: kinds 2 and 0 come after it and
    // must still be found below, which fails if the reader takes a wrong number of bytes for kind
    // 7.
    group.tags = {{1, 0}, {7, 0}, {2, 0}, {0, 4321}};  // kind 7 is unknown: nothing follows it
    group.subType = 12;
    group.traits = 3;
    group.creationFlag = 5;
    SequenceTrackDescription owner = Track("xyRealTrack", "owner");  // any two characters
    // The first resource has neither type nor curve. It takes a place in the file but adds no
    // owned curve, so the count read back below is 1 and the curve with two channels is at index
    // 0.
    owner.resources = {{std::nullopt, std::nullopt}, {"QWAnimCurve", Ramp(2)}};
    owner.interpolation = 0;
    sequence.tracks = {Track("GMGraphicTrack", "A"), group, owner};
    Load({sequence});

    CSequence* read = SequenceManager::GetSequence(0);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->m_pName, "seq_intro");
    EXPECT_EQ(read->m_playbackMode, 2);
    EXPECT_FLOAT_EQ(read->m_playbackSpeed, 12.5f);
    EXPECT_EQ(read->m_playbackSpeedType, 1);
    EXPECT_FLOAT_EQ(read->m_length, 90.0f);
    EXPECT_EQ(read->m_xOrigin, -4.0f);
    EXPECT_EQ(read->m_yOrigin, 7.0f);
    EXPECT_FLOAT_EQ(read->m_volume, 0.5f);
    EXPECT_EQ(read->m_fromGameData, 1);

    // Each list runs from the file's last track to its first.
    EXPECT_EQ(Names(read->m_pFirstTrack), (std::vector<std::string>{"owner", "group", "A"}));
    // The tail of the list is the file's first track, as the order is reversed.
    EXPECT_STREQ(read->m_pLastTrack->m_pName, "A");
    CSequenceBaseTrack* readGroup = Named(read, "group");
    ASSERT_NE(readGroup, nullptr);
    EXPECT_EQ(Names(readGroup->m_pFirstSubTrack), (std::vector<std::string>{"s3", "s2", "s1"}));
    // Sub-tracks point back to the group that holds them.
    EXPECT_EQ(readGroup->m_pFirstSubTrack->m_pParent, readGroup);
    EXPECT_EQ(readGroup->m_type, TRACK_GROUP);
    // A group has no keys and so no store at all, rather than an empty one; code that walks tracks
    // has to allow for null here.
    EXPECT_EQ(readGroup->GetKeyframeStore(), nullptr);
    EXPECT_EQ(readGroup->m_subType, 12);
    EXPECT_EQ(readGroup->m_traits, 3);
    // Written as 5 and read back as 1, so the number in the file is not kept as it is.
    EXPECT_EQ(readGroup->m_creationFlag, 1);
    EXPECT_NE(readGroup->FindTag(TRACK_TAG_INVISIBLE), nullptr);
    EXPECT_NE(readGroup->FindTag(TRACK_TAG_DISABLE), nullptr);
    // The cast relies on the kind asked for: a tag found under TRACK_TAG_LINK is a TagLink. A null
    // result stays null through the cast and is caught by the next check.
    auto* link = static_cast<TagLink*>(readGroup->FindTag(TRACK_TAG_LINK));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_targetId, 4321);

    CSequenceBaseTrack* readOwner = Named(read, "owner");
    ASSERT_NE(readOwner, nullptr);
    EXPECT_EQ(readOwner->m_type, TRACK_REAL);
    EXPECT_EQ(static_cast<CSequenceParameterTrack*>(readOwner)->m_interpolation, 0);
    ASSERT_EQ(readOwner->m_ownedCurveCount, 1);
    // Owned curves are entered in the global curve table, unlike the embedded ones in the next
    // test, which belong to a single key.
    EXPECT_TRUE(AnimCurveTable_Contains(readOwner->m_pOwnedCurves[0]));
    EXPECT_EQ(readOwner->m_pOwnedCurves[0]->m_channelCount, 2);
    EXPECT_EQ(Named(read, "A")->m_type, TRACK_GRAPHIC);
}

// One track of each keyed kind with a channel record in the kind's layout;
// the records after an embedded curve are read from right behind it.
TEST_F(SequenceChunk, EachKeyKindReadsItsChannelRecord)
{
    using F = std::vector<SequenceField>;
    // Uses the type string as the track's name too, so each track can be looked up by its type
    // below. The single key sits at 2 with one record on channel 0.
    auto one = [](const char* type, F fields) {
        return Track(type, type, {Keyframe(2.0f, {{0, std::move(fields)}})});
    };
    // The second field is 1 where a curve follows the record and 0 where none does. The third, the
    // curve index, is written in both cases.
    SequenceChannelDescription curved{0, F{1.5f, 1u, 5u}, Ramp(3)};
    // Sits right behind the three-channel curve in the file. If the reader took the curve's size
    // wrongly, the 2.5 and the -1 checked below would come from the wrong bytes.
    SequenceChannelDescription after{1, F{2.5f, 0u, static_cast<uint32_t>(-1)}};
    SequenceTrackDescription real = Track("GMRealTrack", "real", {Keyframe(0.0f, {curved, after})});
    SequenceDescription sequence;
    sequence.tracks = {
        one("GMGraphicTrack", F{11u}),
        one("GMInstanceTrack", F{12u}),
        one("GMParticleTrack", F{13u}),
        one("GMSequenceTrack", F{14u}),
        one("GMSpriteFramesTrack", F{15u}),
        one("GMBoolTrack", F{0x100u}),
        one("GMStringTrack", F{Text("hello")}),
        one("GMAudioTrack", F{16u, 17u, 1u}),
        one("GMTextTrack", F{Text("words"), 2u, 0x0102u, 18u}),
        one("GMColourTrack", F{0x80FF0010u, 0u, static_cast<uint32_t>(-1)}),
        one("GMAudioEffectTrack", F{0.25f, 0u, 3u}),
        real,
    };
    Load({sequence});
    CSequence* read = SequenceManager::GetSequence(0);
    ASSERT_NE(read, nullptr);
    // Uses EXPECT because gtest's ASSERT macros return without a value and this lambda has to
    // return a pointer. The streamed name tells which track is missing.
    auto track = [read](const char* name) {
        CSequenceBaseTrack* found = Named(read, name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    EXPECT_EQ(KeyAt<CGraphicTrackKey>(track("GMGraphicTrack"), 0)->m_spriteIndex, 11);
    EXPECT_EQ(KeyAt<CInstanceTrackKey>(track("GMInstanceTrack"), 0)->m_objectIndex, 12);
    EXPECT_EQ(KeyAt<CParticleTrackKey>(track("GMParticleTrack"), 0)->m_particleSystemIndex, 13);
    EXPECT_EQ(KeyAt<CSequenceTrackKey>(track("GMSequenceTrack"), 0)->m_sequenceIndex, 14);
    EXPECT_EQ(KeyAt<CSpriteFramesTrackKey>(track("GMSpriteFramesTrack"), 0)->m_imageIndex, 15);
    EXPECT_EQ(KeyAt<CBoolTrackKey>(track("GMBoolTrack"), 0)->m_value, 0);  // only the low byte
    EXPECT_STREQ(KeyAt<CStringTrackKey>(track("GMStringTrack"), 0)->m_value, "hello");
    const auto* audio = KeyAt<CAudioTrackKey>(track("GMAudioTrack"), 0);
    EXPECT_EQ(audio->m_soundIndex, 16);
    EXPECT_EQ(audio->m_emitterIndex, 17);
    EXPECT_EQ(audio->m_playbackMode, 1);
    const auto* text = KeyAt<CTextTrackKey>(track("GMTextTrack"), 0);
    EXPECT_STREQ(text->m_text, "words");
    // The file holds 2 here, which is not taken as true.
    EXPECT_EQ(text->m_wrap, 0);  // only 1 wraps
    // One word carries two alignments: 0x0102 gives 2 in the low byte and 1 in the bits above it.
    EXPECT_EQ(text->m_alignment & 0xff, 2);
    EXPECT_EQ(text->m_alignment >> 8, 1);
    EXPECT_EQ(text->m_fontIndex, 18);
    // All 32 bits come through unchanged, the top byte 0x80 included.
    EXPECT_EQ(KeyAt<CColorTrackKey>(track("GMColourTrack"), 0)->m_colour, 0x80FF0010u);
    const auto* effect = KeyAt<CAudioEffectTrackKey>(track("GMAudioEffectTrack"), 0);
    EXPECT_FLOAT_EQ(effect->m_value, 0.25f);
    EXPECT_EQ(effect->m_curveIndex, 3);
    // The second field was 0, so no curve is read from the file and only the index 3 is kept.
    EXPECT_EQ(effect->m_pEmbeddedCurve, nullptr);

    const auto* withCurve = KeyAt<CRealTrackKey>(track("real"), 0, 0);
    const auto* behind = KeyAt<CRealTrackKey>(track("real"), 0, 1);
    ASSERT_NE(withCurve, nullptr);
    ASSERT_NE(behind, nullptr);
    ASSERT_NE(withCurve->m_pEmbeddedCurve, nullptr);
    EXPECT_EQ(withCurve->m_pEmbeddedCurve->m_channelCount, 3);
    EXPECT_FALSE(AnimCurveTable_Contains(withCurve->m_pEmbeddedCurve));  // the key's alone
    // The index is kept as written even though the key also has a curve of its own.
    EXPECT_EQ(withCurve->m_curveIndex, 5);
    EXPECT_FLOAT_EQ(behind->m_value, 2.5f);
    EXPECT_EQ(behind->m_curveIndex, -1);
    // The whole load added nothing to the table, which also rules out an entry for a copy of the
    // embedded curve.
    EXPECT_EQ(g_AnimCurveTable.count, 0);
    // Every track kind read as its own, after the first three letters.
    EXPECT_EQ(track("GMAudioEffectTrack")->m_type, TRACK_AUDIO_EFFECT);
    EXPECT_EQ(track("GMSpriteFramesTrack")->m_type, TRACK_SPRITE_FRAMES);
}

// Keyframes are kept in key order; a second one at a key already stored is
// not kept. Event keyframes have length 0, and those just short of the end
// move to it.
TEST_F(SequenceChunk, KeyframesAreSortedUniqueAndEventKeysSnapToTheEnd)
{
    using F = std::vector<SequenceField>;
    SequenceDescription sequence;
    // The end that event keyframes can snap to, so the times below are given relative to it.
    sequence.length = 60.0f;
    // Written in the order 8, 3, 8 with sprites 1, 2, 3. The store must come out as 3, 8 with
    // sprites 2 and 1; the second key at 8 is dropped and does not replace the first.
    sequence.tracks = {Track("GMGraphicTrack", "g",
                             {Keyframe(8.0f, {{0, F{1u}}}), Keyframe(3.0f, {{0, F{2u}}}), Keyframe(8.0f, {{0, F{3u}}})})};
    // The two times lie on either side of the snapping distance: 0.0001 short of the end becomes
    // 60, while 0.0003 short stays where it is. They are also written latest first, so the sorting
    // is tested along with the snapping.
    sequence.messages = {
        Keyframe(60.0f - 0.0001f, {{0, F{2u, Text("a"), Text("b")}}}, 5.0f),
        Keyframe(60.0f - 0.0003f, {{0, F{1u, Text(std::nullopt)}}}, 5.0f),
    };
    // n = 3 with one name: the record is 12 bytes and the next follows it.
    sequence.moments = {Keyframe(10.0f, {{0, F{3u, Text("first")}}, {1, F{1u, Text("second")}}}),
                        Keyframe(11.0f, {{0, F{0u}}})};
    Load({sequence});
    CSequence* read = SequenceManager::GetSequence(0);
    ASSERT_NE(read, nullptr);

    auto* store = static_cast<CKeyFrameStoreBase*>(read->m_pFirstTrack->GetKeyframeStore());
    ASSERT_EQ(store->m_count, 2);
    EXPECT_EQ(store->m_pKeyframes[0]->m_key, 3.0f);
    EXPECT_EQ(KeyAt<CGraphicTrackKey>(read->m_pFirstTrack, 1)->m_spriteIndex, 1);  // the first at 8 stays

    CKeyFrameStore<CMessageEventKey>* messages = read->m_pMessageEventKeyframes;
    ASSERT_EQ(messages->m_count, 2);
    // The exact comparison holds because the same float expression made the key that was written.
    EXPECT_EQ(messages->m_pKeyframes[0]->m_key, 60.0f - 0.0003f);
    EXPECT_EQ(messages->m_pKeyframes[1]->m_key, 60.0f);
    // Written with length 5, which the reader replaces by 0 for events.
    EXPECT_EQ(messages->m_pKeyframes[1]->m_length, 0.0f);
    // Find gives a pointer to the map's slot, and it is dereferenced unchecked, so the channel
    // number must be one that the description above wrote.
    auto* message = static_cast<CMessageEventKey*>(*messages->m_pKeyframes[1]->m_pChannels->Find(0));
    ASSERT_EQ(message->m_messageCount, 2);
    EXPECT_STREQ(message->m_messages[1], "b");
    auto* empty = static_cast<CMessageEventKey*>(*messages->m_pKeyframes[0]->m_pChannels->Find(0));
    // A message without a text still counts, so code that goes through m_messages must expect null
    // entries.
    ASSERT_EQ(empty->m_messageCount, 1);
    EXPECT_EQ(empty->m_messages[0], nullptr);

    CKeyFrameStore<CMomentEventKey>* moments = read->m_pMomentKeyframes;
    ASSERT_EQ(moments->m_count, 2);
    // Channel 1 is found only if the record on channel 0 was taken as holding one name in spite of
    // its count of 3.
    auto* second = static_cast<CMomentEventKey*>(*moments->m_pKeyframes[0]->m_pChannels->Find(1));
    EXPECT_STREQ(second->m_eventName, "second");
    // A count of 0 still makes a key, only without a name.
    EXPECT_EQ(static_cast<CMomentEventKey*>(*moments->m_pKeyframes[1]->m_pChannels->Find(0))->m_eventName, nullptr);
}

// A built-in that exists to be found by name. The test checks what its name resolves to, not what
// it returns.
void FromEventTable(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&result, 1.0); }

// Names of the event table become the sequence's event members, moment
// names the keys' "event"; names that name nothing leave -1 behind.
TEST_F(SequenceChunk, EventNamesResolveToMethodsAtPreparation)
{
    int32_t id = -1;
    // Registers the name only if the table does not have it yet, so it is never entered twice.
    if (!Builtin_Find("test_sequence_event", &id)) Builtin_Register("test_sequence_event", FromEventTable, 0);
    using F = std::vector<SequenceField>;
    SequenceDescription sequence;
    // Covers the kinds of entry the reader can meet: a known name, a name without a function, two
    // event numbers, 9 and -1, of which nothing is checked by member name, and an empty name.
    sequence.events = {{0, "test_sequence_event"}, {3, "no_such_function"}, {9, "test_sequence_event"},
                       {-1, "test_sequence_event"}, {5, ""}};
    sequence.moments = {Keyframe(1.0f, {{0, F{1u, Text("test_sequence_event")}}}),
                        Keyframe(2.0f, {{0, F{1u, Text("no_such_function")}}}), Keyframe(3.0f, {})};
    Load({sequence});
    CSequence* read = SequenceManager::GetSequence(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_eventCount, 4);  // the empty name is not counted
    // The count and the map are different things: four of the five names are counted, but the map
    // has a single entry.
    EXPECT_EQ(read->m_pEventMap->Count(), 1);
    // The keyframe at 3 has no channels and is kept all the same.
    EXPECT_EQ(read->m_pMomentKeyframes->m_count, 3);
    // Up to this call the keys hold plain names; the members looked up below are set by it.
    EXPECT_TRUE(Sequence_ResolveEventNames());

    RValue* create = OVObjectBase_FindMember(read, "event_create");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(RValue_Kind(create), VALUE_OBJECT);
    // Event 3 is known but its function is not, so the member exists and holds the number -1
    // instead of a method. The kind is checked before the real field is read.
    RValue* step = OVObjectBase_FindMember(read, "event_step");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(RValue_Kind(step), VALUE_REAL);
    EXPECT_EQ(step->real, -1.0);

    // Only keyframes 0 and 1 may be passed: keyframe 2 has no channel 0, and the result of Find is
    // dereferenced unchecked.
    auto moment = [read](int32_t keyframe) {
        return static_cast<CMomentEventKey*>(*read->m_pMomentKeyframes->m_pKeyframes[keyframe]->m_pChannels->Find(0));
    };
    EXPECT_EQ(RValue_Kind(OVObjectBase_FindMember(moment(0), "event")), VALUE_OBJECT);
    EXPECT_EQ(OVObjectBase_FindMember(moment(1), "event")->real, -1.0);
    EXPECT_EQ(moment(0)->m_eventName, nullptr);  // resolved once
    EXPECT_EQ(moment(1)->m_eventName, nullptr);
}

TEST_F(SequenceChunk, TheTableAnswersExistsFindIdsAndNamesAroundHoles)
{
    SequenceDescription a, c;
    a.name = "seq_a";
    c.name = "seq_c";
    // The name "seq_a" is used at both 0 and 3, so the lookup must choose: it answers 0 while that
    // sequence is there and 3 once it is removed.
    Load({a, std::nullopt, c, a});
    EXPECT_EQ(SequenceManager::s_sequenceCount, 4);  // an offset of 0 still gives a sequence
    EXPECT_EQ(SequenceManager::GetSequence(1)->m_pName, nullptr);
    EXPECT_EQ(Sequence_Find("seq_a"), 0);
    EXPECT_EQ(Sequence_Find("seq_c"), 2);
    EXPECT_EQ(Sequence_Find("seq_b"), -1);

    // Removing a sequence leaves its index empty and does not move the others, so ids held
    // elsewhere stay valid.
    SequenceManager::RemoveSequence(SequenceManager::GetSequence(0));
    std::vector<int32_t> ids;
    Sequence_GetIds(&ids);
    // Index 1 is listed although the file had no record for it, as a nameless sequence stands
    // there. Only the removed index 0 is left out.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_FALSE(Sequence_Exists(0));
    EXPECT_TRUE(Sequence_Exists(3));
    EXPECT_FALSE(Sequence_Exists(4));
    EXPECT_EQ(Sequence_Find("seq_a"), 3);
    EXPECT_EQ(Sequence_GetName(0), nullptr);
    EXPECT_STREQ(Sequence_GetName(2), "seq_c");
}

// A track kind or owned resource the reader does not know has no length to
// skip: the sequence keeps what was read before it and the next sequence is
// read as usual.
TEST_F(SequenceChunk, UnknownTrackKindsAndResourcesStopTheirSequence)
{
    SequenceTrackDescription odd = Track("GMHoloTrack", "odd");
    SequenceTrackDescription foreign = Track("GMRealTrack", "foreign");
    foreign.resources = {{"QWSpline", std::nullopt}};
    SequenceTrackDescription untyped = Track("GMRealTrack", "untyped");
    untyped.typeName = std::nullopt;
    // The three bad tracks fail at different points: an unknown type name, an unknown resource
    // type inside a known track, and no type name at all.
    for (const SequenceTrackDescription& bad : {odd, foreign, untyped}) {
        SequenceDescription broken, next;
        broken.name = "broken";
        // The bad track stands between two good ones: "before" must survive, and "after" must not
        // appear even though its own record is sound.
        broken.tracks = {Track("GMRealTrack", "before"), bad, Track("GMRealTrack", "after")};
        // The events come behind the tracks in the record, so a count of 0 below shows that
        // nothing after the bad track was read.
        broken.events = {{0, "x"}};
        next.name = "next";
        next.tracks = {Track("GMRealTrack", "fine")};
        Load({broken, next});
        CSequence* read = SequenceManager::GetSequence(0);
        ASSERT_NE(read, nullptr) << *bad.name;
        std::vector<std::string> expected{"before"};
        // Only the foreign track has a resource. Its own type was known, so the track exists by
        // the time its resource stops the reading. It goes in front because the list runs from
        // last to first.
        if (bad.resources.size() == 1) expected.insert(expected.begin(), "foreign");  // kept, without keys
        EXPECT_EQ(Names(read->m_pFirstTrack), expected) << *bad.name;
        EXPECT_EQ(read->m_eventCount, 0) << *bad.name;
        EXPECT_EQ(Names(SequenceManager::GetSequence(1)->m_pFirstTrack), std::vector<std::string>{"fine"});
        // Empties the table so that the next round's sequences start at index 0 again.
        Sequence_Shutdown();
    }
}

// Counts and offsets that run past the file stop the reading there; the
// offset table itself must fit in the chunk. Nothing is read outside the
// file (the sanitizer build checks this).
TEST_F(SequenceChunk, TruncatedOrInflatedRecordsAreRefusedNotOverrun)
{
    using F = std::vector<SequenceField>;
    SequenceDescription sequence;
    sequence.name = "s";
    sequence.tracks = {Track("GMRealTrack", "t", {Keyframe(0.0f, {{0, F{4.0f, 1u, 0u}, Ramp()}})})};
    sequence.messages = {Keyframe(1.0f, {{0, F{1u, Text("m")}}})};
    // Written once only to work out where each count lies. The same description gives the same
    // layout each time, so these offsets stay right for the files written in the loop.
    Write({sequence});
    // The offset table starts at byte 8 of the chunk, right behind the sequence count at byte 4.
    // Its entries are offsets in the file.
    const uint32_t record = Word(m_chunk.start + 8);
    // The record begins with 32 bytes of header fields, and the first list behind them is the
    // messages.
    const uint32_t messageCount = record + 32;
    // Passes the message count (4), one keyframe (20) and its channel (12: the channel number, the
    // number of texts and one text). This gives record + 68 and has to change if the description
    // gets more messages.
    const uint32_t trackCount = messageCount + 4 + 20 + 12;
    const uint32_t trackRecord = trackCount + 4;
    const uint32_t keyframeCount = trackRecord + 32 + 4;  // after the interpolation word
    // Passes the keyframe count (4), the keyframe (20) and the channel (16: its number and the
    // three fields), then one word of the curve, which gives record + 152.
    const uint32_t curveChannelCount = keyframeCount + 4 + 20 + 16 + 4;  // after the curve's unread word
    const auto size = static_cast<uint32_t>(m_file.size());
    // Each case overwrites the word at one file offset and lists what must be left. Some counts
    // are large enough to wrap: 0x40000000 entries of 4 bytes make 2^32, which is 0 in 32 bits, so
    // a reader must not check the size through such a product.
    const struct {
        const char* name;
        uint32_t at;
        uint32_t value;
        int32_t sequences;
        int32_t tracks;
        int32_t keyframes;
    } cases[] = {
        {"sequence count past the chunk", m_chunk.start + 4, 1000, 0, 0, 0},
        {"record past the file", m_chunk.start + 8, size - 8, 1, 0, 0},
        {"message count", messageCount, 0x40000000u, 1, 0, 0},
        {"message texts", messageCount + 4 + 20 + 4, 0x7fffffffu, 1, 0, 0},
        {"track count", trackCount, 0x10000000u, 1, 0, 0},
        {"keyframe count", keyframeCount, 0x08000000u, 1, 1, 0},
        {"channel count", keyframeCount + 4 + 16, 0x20000000u, 1, 1, 0},
        {"embedded curve channels", curveChannelCount, 0x7fffffffu, 1, 1, 0},
    };
    for (const auto& c : cases) {
        // Starts again from an intact file, so each case has one wrong word only.
        Write({sequence});
        PutWord(c.at, c.value);
        // A broken record does not make the load fail as a whole; what is missing shows only in
        // the counts.
        EXPECT_TRUE(SEQN_Load(m_chunk)) << c.name;
        EXPECT_EQ(SequenceManager::s_sequenceCount, c.sequences) << c.name;
        CSequence* read = SequenceManager::GetSequence(0);
        // In the first case the offset table is refused and there is no sequence 0 to look at.
        if (read != nullptr) {
            EXPECT_EQ(static_cast<int32_t>(Names(read->m_pFirstTrack).size()), c.tracks) << c.name;
            if (read->m_pFirstTrack != nullptr) {
                // A bad channel count or curve leaves the track in place but its keyframe is not
                // stored, so no keyframe with half-read channels remains.
                EXPECT_EQ(read->m_pFirstTrack->GetNumKeyframes(), c.keyframes) << c.name;
            }
        }
        Sequence_Shutdown();
    }
    // Untouched, the same file reads whole.
    Write({sequence});
    // The control run: with no word changed, both the keyframe and the message are there, so the
    // losses above come from the patched words.
    EXPECT_TRUE(SEQN_Load(m_chunk));
    ASSERT_NE(SequenceManager::GetSequence(0), nullptr);
    EXPECT_EQ(SequenceManager::GetSequence(0)->m_pFirstTrack->GetNumKeyframes(), 1);
    EXPECT_EQ(SequenceManager::GetSequence(0)->m_pMessageEventKeyframes->m_count, 1);
}

// A whole game file: the loader hands SEQN and TMLN to their readers, a
// sprite record's sequence is read from 4 bytes past the offset it gives,
// and preparation resolves the event names.
TEST_F(SequenceChunk, AGameFileCarriesSequencesTimelinesAndSpriteSequences)
{
    using F = std::vector<SequenceField>;
    gamedata::GameDescription game;
    SequenceDescription intro;
    intro.name = "seq_intro";
    intro.tracks = {Track("GMRealTrack", "x", {Keyframe(0, {{0, F{3.0f, 0u, static_cast<uint32_t>(-1)}}})})};
    // Names a function of the runner itself, so nothing has to be registered for it to resolve.
    intro.moments = {Keyframe(4.0f, {{0, F{1u, Text("sprite_exists")}}})};
    game.sequences = {intro};
    game.timelines = {gamedata::TimelineDescription{"tl_main", {{2, -1}}}};
    gamedata::SpriteDescription sprite;
    sprite.name = "spr_seq";
    sprite.width = 2;
    sprite.height = 2;
    // Four pixels for the 2 by 2 sprite, all opaque white.
    sprite.frames = {{"", std::vector<uint32_t>(4, 0xFFFFFFFFu)}};
    // Differs from the origin of the sprite's own sequence, (5, -3), so the check below can tell
    // which of the two was taken.
    sprite.xOrigin = 1;
    sprite.yOrigin = 1;
    SequenceDescription own;
    own.name = "spr_seq";
    own.length = 8.0f;
    own.xOrigin = 5;
    own.yOrigin = -3;
    own.tracks = {Track("GMSpriteFramesTrack", "frames", {Keyframe(0, {{0, F{0u}}})})};
    sprite.sequence = own;
    game.sprites = {sprite};
    // Clears the texture pages before the load, and again at the end, so that this game's pages do
    // not mix with those of another test.
    TexturePages_Reset();
    ASSERT_TRUE(test_support::LoadWriterGame(game));

    EXPECT_EQ(Sequence_Find("seq_intro"), 0);
    EXPECT_EQ(SequenceManager::s_sequenceCount, 1);  // the sprite's sequence is not in the table
    EXPECT_EQ(TimeLine_Find("tl_main"), 0);
    const CSprite* withSequence = Sprite_Get(0);
    ASSERT_NE(withSequence, nullptr);
    EXPECT_TRUE(withSequence->hasSequence);
    // The sequence's origin is the sprite's.
    EXPECT_EQ(withSequence->xOrigin, 5);
    EXPECT_EQ(withSequence->yOrigin, -3);
    // The sprite holds its sequence through a base pointer; the cast gives null if the object is
    // not a CSequence.
    auto* spriteSequence = dynamic_cast<CSequence*>(withSequence->sequence);
    ASSERT_NE(spriteSequence, nullptr);
    EXPECT_STREQ(spriteSequence->m_pName, "spr_seq");
    EXPECT_EQ(spriteSequence->m_length, 8.0f);
    ASSERT_NE(spriteSequence->m_pFirstTrack, nullptr);
    EXPECT_EQ(spriteSequence->m_pFirstTrack->m_type, TRACK_SPRITE_FRAMES);

    // Loading leaves the moment's name unresolved, so the "event" member may be looked up only
    // after this call.
    EXPECT_TRUE(Sequence_Prepare());
    CSequence* read = SequenceManager::GetSequence(0);
    auto* moment = static_cast<CMomentEventKey*>(*read->m_pMomentKeyframes->m_pKeyframes[0]->m_pChannels->Find(0));
    EXPECT_EQ(RValue_Kind(OVObjectBase_FindMember(moment, "event")), VALUE_OBJECT);
    // From here on withSequence and spriteSequence must not be used.
    Sprite_FreeAll();
    test_support::UnloadGame();
    TexturePages_Reset();
}

}  // namespace sequence_chunk_test
