// The script classes of sequences and sequence instances: shared prototypes,
// the index rules, the setters' bounds and refusals, track and keyframe array
// replacement, head moves, retargeting, the cached element id, and the room's
// sequence list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/property_object.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_builtins.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/room/room.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_properties.h"
#include "runner/sequence/sequence_track.h"
#include "tests/sequence/sequence_build_support.h"
#include "tests/sequence/sequence_property_access.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace sequence_properties_test {

// Each test writes or reads properties through the fixture's Set and Get, or calls the sequence
// and room functions directly, then compares the fields, the raised message and the console text.
// Refusals reach a test in different ways: some raise a message, some only print a line, and some
// leave the old value without a word, so several tests check more than one of these. Sequence
// indices are used as plain numbers, counting up from 0 within a test. The tests on elements and
// room lists run on a derived fixture that supplies a current room, since those results depend on
// layers and g_RunRoom.
TEST_F(SequenceProperties, ObjectsOfAClassShareOnePrototype)
{
    CSequence* a = SequenceManager::CreateSequence();
    CSequence* b = SequenceManager::CreateSequence();
    CSequenceInstance* one = SequenceManager::CreateInstance();
    CSequenceInstance* two = SequenceManager::CreateInstance();
    EXPECT_EQ(a->m_pPrototype, b->m_pPrototype);
    EXPECT_EQ(one->m_pPrototype, two->m_pPrototype);
    EXPECT_NE(a->m_pPrototype, one->m_pPrototype);
    EXPECT_STREQ(a->m_pClassName, "Sequence");
    EXPECT_STREQ(a->m_pPrototype->m_pClassName, "SequencePrototype");
    EXPECT_STREQ(one->m_pClassName, "SequenceInstance");
    EXPECT_STREQ(one->m_pPrototype->m_pClassName, "SequenceInstancePrototype");
}

TEST_F(SequenceProperties, ScalarsRefuseAnIndexAndReadOnlyPropertiesRefuseWrites)
{
    CSequence* sequence = SequenceManager::CreateSequence();
    sequence->SetName("intro");
    CSequenceInstance* instance = SequenceManager::CreateInstance();
    std::string error;
    // An explicit 0 counts as an index; leaving the argument out passes ARRAY_INDEX_NO_INDEX,
    // which reads the property as a whole.
    Get(sequence, "name", 0, &error);
    EXPECT_EQ(error, "trying to index a property which is not an array");
    error.clear();
    // Read without an index this property gives an array, yet it refuses an index just as a scalar
    // does.
    Get(sequence, "messageEventKeyframes", 0, &error);
    EXPECT_EQ(error, "trying to index a property which is not an array");
    EXPECT_EQ(Set(sequence, "length", Real(5), 0), "trying to index a property which is not an array");
    // The length is still that of a new sequence, so the refusal came before the setter stored the
    // 5.
    EXPECT_EQ(sequence->m_length, 0.0f);
    // Set straight in the field, so that the write of 0 below would show as a change if it got
    // through.
    instance->m_paused = 1;
    for (const char* name : {"paused", "finished", "activeTracks", "elementID", "async_load", "event_data"})
        EXPECT_EQ(Set(instance, name, Real(0)), "Unable to set property") << name;
    EXPECT_EQ(instance->m_paused, 1);
    // The string in the result belongs to the test, which releases it once the comparison is done.
    RValue name = Get(sequence, "name");
    EXPECT_STREQ(RValue_GetStringOrEmpty(&name), "intro");
    RValue_Release(&name);
}

TEST_F(SequenceProperties, SequenceSettingsKeepTheirBounds)
{
    CSequence* sequence = SequenceManager::CreateSequence();
    // The refused loopmode writes must read back this mode, 1. Clamping would give 2 for the 3 and
    // 0 for the -1, so the two behaviours cannot be confused.
    sequence->m_playbackMode = SEQUENCE_LOOP;
    struct Case {
        const char* property;
        double written;
        double read;
        const char* warning;
    };
    // The cases share one sequence and run in order, so a refused write reads back what came
    // before it: playbackSpeedType 2 still reads 0 because 1 is written only afterwards. A
    // negative length and a negative or NaN volume read back as 0 without a warning, while speed
    // and origin may be negative.
    const Case cases[] = {
        {"loopmode", 3, 1, "Trying to set loopmode property of sequence to out-of-bounds value 3.000000\n"},
        {"loopmode", -1, 1, "Trying to set loopmode property of sequence to out-of-bounds value -1.000000\n"},
        {"loopmode", 2, 2, ""},
        {"playbackSpeedType", 2, 0,
         "Trying to set playbackSpeedType property of sequence to out-of-bounds value 2.000000\n"},
        {"playbackSpeedType", 1, 1, ""},
        {"length", -5, 0, ""},
        {"length", 90, 90, ""},
        {"volume", -1, 0, ""},
        {"volume", NAN, 0, ""},
        {"playbackSpeed", -30, -30, ""},
        {"xorigin", -4.5, -4.5, ""},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the comparison below sees only the text of its own write
        // and an expected "" proves silence.
        m_console.text.clear();
        EXPECT_EQ(Set(sequence, c.property, Real(c.written)), "") << c.property;
        EXPECT_EQ(GetReal(sequence, c.property), c.read) << c.property << " = " << c.written;
        EXPECT_EQ(m_console.text, c.warning) << c.property << " = " << c.written;
    }
}

TEST_F(SequenceProperties, KeyframeArraysAreCheckedWholeAndKeepTheirOrder)
{
    CSequence* sequence = SequenceManager::CreateSequence();
    EXPECT_TRUE(GetObjects(sequence, "messageEventKeyframes").empty());

    CKeyFrameStoreBase* moments = sequence->m_pMomentKeyframes;
    // The keyframes go straight into the store, past the property, which gives the writes below a
    // known content of three to keep or replace.
    for (float at : {0.0f, 10.0f, 20.0f})
        ASSERT_TRUE(moments->AddKeyframe(at, 1.0f, 0, 0, KeyChannelMap_Create()));
    CKeyframeBase* first = moments->m_pKeyframes[0];
    CKeyframeBase* second = moments->m_pKeyframes[1];
    CKeyframeBase* third = moments->m_pKeyframes[2];

    // The valid keyframe comes first on purpose: a setter that stored entries while checking them
    // would already have changed the store when it met the number.
    std::vector<RValue> withNumber = {Object(first), Real(5)};
    EXPECT_EQ(Set(sequence, "momentKeyframes", ArrayOf(withNumber)),
              "Invalid value found in keyframe array passed to keyframes property");
    EXPECT_EQ(GetObjects(sequence, "momentKeyframes"), (std::vector<OVObjectBase*>{first, second, third}));
    // The index is refused even though the value is a proper array of keyframes.
    EXPECT_EQ(Set(sequence, "momentKeyframes", Objects({first}), 0),
              "Can't currently set an individual element of the keyframes property");
    // A value that is no array raises nothing and changes nothing, unlike an array with a bad
    // entry, which raises.
    EXPECT_EQ(Set(sequence, "momentKeyframes", Real(5)), "");
    EXPECT_EQ(moments->m_count, 3);

    // Unsorted arrays stay as written; growing past the capacity reallocates.
    EXPECT_EQ(Set(sequence, "momentKeyframes", Objects({third, first, second, first, third})), "");
    // The repeated entries stay as well: five were written and five are read, whereas a track list
    // drops repeats.
    EXPECT_EQ(GetObjects(sequence, "momentKeyframes"),
              (std::vector<OVObjectBase*>{third, first, second, first, third}));
    // Five entries leave room for eight, so the capacity may exceed the count and m_count alone
    // says how many entries are valid.
    EXPECT_EQ(moments->m_capacity, 8);
}

TEST_F(SequenceProperties, TrackListsAreReplacedWholeAndReadBackReversed)
{
    CSequence* sequence = SequenceManager::CreateSequence();
    auto* a = new CSequenceBaseTrack();
    auto* b = new CSequenceBaseTrack();
    auto* c = new CSequenceBaseTrack();
    sequence->AddTrack(a);

    // A plain number is ignored in silence, so the list keeps the one track added above.
    EXPECT_EQ(Set(sequence, "tracks", Real(5)), "");
    EXPECT_EQ(GetObjects(sequence, "tracks"), (std::vector<OVObjectBase*>{a}));
    EXPECT_EQ(Set(sequence, "tracks", Objects({a, b, c})), "");
    // Each track goes in front of those before it, as with AddTrack: a, then b before a, then c
    // before both, which reads c, b, a.
    EXPECT_EQ(GetObjects(sequence, "tracks"), (std::vector<OVObjectBase*>{c, b, a}));
    // The first track written ends up at the tail, and the tail pointer has to follow the
    // replacement.
    EXPECT_EQ(sequence->m_pLastTrack, a);
    // Tracks can be read one at a time, and the index counts in read-back order: of c, b, a, entry
    // 1 is b.
    RValue second = Get(sequence, "tracks", 1);
    EXPECT_EQ(second.obj, b);
    std::string error;
    // Index 3 is the first one past the end of three elements.
    Get(sequence, "tracks", 3, &error);
    EXPECT_EQ(error, "trying to access index 3 from an array with 3 elements");

    // Entry 1 is an object, but of another class, so the check has to look at the kind of object.
    // The message counts entries from 0.
    std::vector<RValue> notTracks = {Object(a), Object(sequence)};
    EXPECT_EQ(Set(sequence, "tracks", ArrayOf(notTracks)), "Entry 1 in array passed to tracks property is not a track");
    EXPECT_EQ(Set(sequence, "tracks", Objects({a}), 0),
              "Can't currently set an individual element of the tracks property");
    // Neither refusal touched the list, although the first array began with a valid track.
    EXPECT_EQ(GetObjects(sequence, "tracks"), (std::vector<OVObjectBase*>{c, b, a}));

    // An empty array is a real replacement and clears the list, while the number written earlier
    // was ignored.
    EXPECT_EQ(Set(sequence, "tracks", Objects({})), "");
    EXPECT_TRUE(GetObjects(sequence, "tracks").empty());
    // The tail is cleared with the list; otherwise it would still name a track that is no longer
    // in it.
    EXPECT_EQ(sequence->m_pLastTrack, nullptr);
}

// A track given twice, or still in another sequence's list, must not leave a
// list that runs in a circle.
TEST_F(SequenceProperties, RepeatedAndBorrowedTracksLeaveNoLoop)
{
    CSequence* sequence = SequenceManager::CreateSequence();
    CSequence* other = SequenceManager::CreateSequence();
    auto* a = new CSequenceBaseTrack();
    auto* b = new CSequenceBaseTrack();
    auto* x = new CSequenceBaseTrack();
    auto* y = new CSequenceBaseTrack();
    other->AddTrack(y);
    other->AddTrack(b);
    other->AddTrack(x);  // other: x, b, y

    // The first a is linked, the second is skipped, b goes in front and the last a is skipped too,
    // which gives b, a. Linking a again would make its next pointer lead back to itself through b.
    EXPECT_EQ(Set(sequence, "tracks", Objects({a, a, b, a})), "");
    EXPECT_EQ(GetObjects(sequence, "tracks"), (std::vector<OVObjectBase*>{b, a}));
    // Taking b moved it out of the middle of the other list, whose neighbours x and y are now
    // joined.
    EXPECT_EQ(GetObjects(other, "tracks"), (std::vector<OVObjectBase*>{x, y}));

    // This time the borrowed tracks are all the other sequence has left, so its head and its tail
    // must both end up null.
    EXPECT_EQ(Set(sequence, "tracks", Objects({x, y})), "");
    EXPECT_EQ(GetObjects(sequence, "tracks"), (std::vector<OVObjectBase*>{y, x}));
    EXPECT_TRUE(GetObjects(other, "tracks").empty());
    EXPECT_EQ(other->m_pLastTrack, nullptr);
}

TEST_F(SequenceProperties, HeadMovesStayOnTheSequence)
{
    CSequence* sequence = sequence_build::MakeSequence(60.0f);
    CSequenceInstance* instance = SequenceManager::CreateInstance();
    // The upper bound of the head is the length of the sequence named by this index, here 60.
    instance->m_sequenceIndex = sequence->m_index;
    // Differs from every expected head, so the checks below show that a move writes the previous
    // position too.
    instance->m_previousHeadPosition = 12.0f;
    struct Case {
        double written;
        float head;
    };
    // 1000 is cut to the length 60, -3 and NaN become 0, and 25.5 lies within the range and is
    // kept.
    for (const Case& c : {Case{1000, 60.0f}, Case{-3, 0.0f}, Case{NAN, 0.0f}, Case{25.5, 25.5f}}) {
        EXPECT_EQ(Set(instance, "headPosition", Real(c.written)), "");
        EXPECT_EQ(instance->m_headPosition, c.head) << c.written;
        // Both positions move together, so a jump leaves no stretch between them that would look
        // as if it had been played.
        EXPECT_EQ(instance->m_previousHeadPosition, c.head) << c.written;
    }
    // Starting from -1 shows that writing 0 keeps the direction. Other values are reduced to their
    // sign: 0.25 reads back as 1 and -0.5 as -1.
    instance->m_headDirection = -1.0f;
    EXPECT_EQ(Set(instance, "headDirection", Real(0)), "");
    EXPECT_EQ(GetReal(instance, "headDirection"), -1.0);
    EXPECT_EQ(Set(instance, "headDirection", Real(0.25)), "");
    EXPECT_EQ(GetReal(instance, "headDirection"), 1.0);
    EXPECT_EQ(Set(instance, "headDirection", Real(-0.5)), "");
    EXPECT_EQ(GetReal(instance, "headDirection"), -1.0);
    EXPECT_EQ(Set(instance, "volume", Real(-1)), "");
    EXPECT_EQ(GetReal(instance, "volume"), 0.0);
}

TEST_F(SequenceProperties, RetargetingNamesTheRefusedValue)
{
    CSequence* first = SequenceManager::CreateSequence();
    CSequence* second = SequenceManager::CreateSequence();
    // Gives index 2 a sequence, which the last case selects by number.
    SequenceManager::CreateSequence();
    CSequenceInstance* instance = SequenceManager::CreateInstance();
    instance->m_sequenceIndex = first->m_index;
    auto* track = new CSequenceBaseTrack();
    struct Case {
        RValue value;
        const char* line;
        int32_t index;
    };
    // The order matters, as all cases share the instance: the three refusals come first and must
    // leave it on the first sequence. 99 is past the three sequences, the track is an object of
    // the wrong class, and a null object has a message of its own. None of them raises; each
    // outcome, success included, prints one line.
    const Case cases[] = {
        {Real(99), "sequence property - specified sequence does not exist\n", first->m_index},
        {Object(track), "sequence property - specified object is not a sequence\n", first->m_index},
        {Object(nullptr), "sequence property - invalid sequence specified\n", first->m_index},
        {Object(second), "setting sequence ID 1!!!\n", second->m_index},
        {Real(2), "setting sequence ID 2!!!\n", 2},
    };
    for (const Case& c : cases) {
        m_console.text.clear();
        EXPECT_EQ(Set(instance, "sequence", c.value), "");
        EXPECT_EQ(m_console.text, c.line);
        EXPECT_EQ(instance->m_sequenceIndex, c.index) << c.line;
    }
    // The last write was the number 2, but a read gives the sequence object itself.
    RValue sequence = Get(instance, "sequence");
    EXPECT_EQ(sequence.obj, SequenceManager::GetSequence(2));
    // No sequence has index 40, so the read falls back to the bare number.
    instance->m_sequenceIndex = 40;
    EXPECT_EQ(GetReal(instance, "sequence"), 40.0);
}

// A hand-made current room with fresh layer and element ids.
class SequenceRoom : public SequenceProperties {
protected:
    void SetUp() override
    {
        SequenceProperties::SetUp();
        Layer_InitPools();
        // These counters are global and outlive a test; setting them back makes the ids
        // independent of the tests run before.
        g_LayerIdCounter = 0;
        g_LayerMinimumId = 0;
        g_LayerElementIdCounter = 0;
        m_room = std::make_unique<CRoom>();
        // Only borrowed: m_room owns the room, and TearDown clears this pointer before the room is
        // freed.
        g_RunRoom = m_room.get();
    }
    void TearDown() override
    {
        g_RunRoom = nullptr;
        // The room goes while its sequences still exist; the base TearDown frees those afterwards.
        m_room.reset();
        SequenceProperties::TearDown();
    }

    // Places an element that plays the instance of the given index and returns the id the room
    // gave the element.
    int32_t AddElement(CLayer* layer, int32_t instanceIndex)
    {
        CLayerSequenceElement* element = Layer_AllocSequenceElement();
        element->sequenceInstance = instanceIndex;
        return Room_AddLayerElement(m_room.get(), layer, element, false);
    }

    std::unique_ptr<CRoom> m_room;
};

TEST_F(SequenceRoom, TheElementIdFollowsTheElementThatPlaysTheInstance)
{
    CSequenceInstance* instance = SequenceManager::CreateInstance();
    CLayer* layer = Room_CreateLayer(m_room.get(), 0, "front");
    // A decoy for another instance index, placed first, so that a search stopping at the first
    // sequence element would give the wrong id.
    AddElement(layer, instance->m_index + 1);
    const int32_t first = AddElement(layer, instance->m_index);
    EXPECT_EQ(GetReal(instance, "elementID"), first);

    RValue id = Real(first);
    LayerBuiltin_DestroyElement(m_room.get(), &id, 0);
    // The id found above is cached in the instance, so the read must notice that its element is
    // gone.
    EXPECT_EQ(GetReal(instance, "elementID"), -1.0);
    // The new element sits on another layer, so the search has to cover more than the layer where
    // the instance was found before.
    CLayer* back = Room_CreateLayer(m_room.get(), 100, "back");
    const int32_t later = AddElement(back, instance->m_index);
    EXPECT_EQ(GetReal(instance, "elementID"), later);

    // The element still exists in m_room, but without a current room the read gives -1 and resets
    // the cached id too.
    g_RunRoom = nullptr;
    EXPECT_EQ(GetReal(instance, "elementID"), -1.0);
    EXPECT_EQ(instance->m_elementId, -1);
}

TEST_F(SequenceRoom, TheRoomListPlacesTheSequencesThatExist)
{
    for (int32_t i = 0; i < 3; ++i) SequenceManager::CreateSequence();
    // Leaves a gap at index 1, between the existing sequences 0 and 2.
    SequenceManager::RemoveSequence(SequenceManager::GetSequence(1));
    Room_CreateLayer(m_room.get(), 0, "existing");

    // The first number is the count; the four entries are 3, 0, 7 and 2. No sequence has index 3
    // or 7, so only 0 and 2 are placed.
    const int32_t list[] = {4, 3, 0, 7, 2};
    Sequence_AddRoomSequences(m_room.get(), list);
    CLayer* layer = Room_GetLayerByName(m_room.get(), "Sequence");
    ASSERT_NE(layer, nullptr);
    // The whole list shares one new layer, beside the one made above.
    EXPECT_EQ(m_room->m_Layers.count, 2);
    EXPECT_EQ(g_LayerMinimumId, layer->id);
    std::vector<int32_t> placed;
    for (CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next) {
        ASSERT_EQ(element->type, LAYER_ELEMENT_SEQUENCE);
        auto* sequenceElement = static_cast<CLayerSequenceElement*>(element);
        // Placing an element only records which sequence it plays; no instance has been made for
        // it yet.
        EXPECT_EQ(sequenceElement->sequenceInstance, -1);
        EXPECT_FALSE(element->runtimeData);
        placed.push_back(sequenceElement->seq_id);
    }
    // Sorted so that the check does not depend on the order in which the layer links its elements.
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<int32_t>{0, 2}));

    // Neither a count of 0 nor a null list may add an empty layer, so the room stays at two.
    const int32_t empty[] = {0};
    Sequence_AddRoomSequences(m_room.get(), empty);
    Sequence_AddRoomSequences(m_room.get(), nullptr);
    EXPECT_EQ(m_room->m_Layers.count, 2);
}

// The room reader hands over a list only when all of it lies in the file.
TEST_F(SequenceRoom, TheReaderLeavesOutAListPastTheEndOfTheFile)
{
    SequenceManager::CreateSequence();
    // The hooks are global, so the whole set is saved and put back.
    const LayerElementHooks saved = g_LayerElementHooks;
    g_LayerElementHooks.addRoomSequences = Sequence_AddRoomSequences;
    // Reading starts at byte 4, so the first word is skipped and the second is the count. Two
    // entries end exactly at byte 16, the end of the file; three would need 4 + 4 + 12 = 20 bytes.
    const uint32_t whole[] = {0, 2, 0, 0};
    const uint32_t cut[] = {0, 3, 0, 0};
    for (const uint32_t* words : {cut, whole}) {
        ChunkView file;
        file.file = reinterpret_cast<const uint8_t*>(words);
        file.fileSize = sizeof whole;
        Room_ReadSequences(m_room.get(), file, 4);
    }
    // Restored before the ASSERT, which leaves the test at once when it fails.
    g_LayerElementHooks = saved;
    CLayer* layer = Room_GetLayerByName(m_room.get(), "Sequence");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(m_room->m_Layers.count, 1);
    // Both entries name sequence 0, and each gets its own element. The cut list added none, or the
    // count would be higher.
    EXPECT_EQ(layer->elementCount, 2);
}

}  // namespace sequence_properties_test
