// Keyframes, keyframe stores and the keys' colours, curves and message
// texts as game code reads and writes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "tests/sequence/sequence_property_access.h"

namespace sequence_properties_test {

namespace {

RValue Text(const char* text)
{
    RValue value;
    RValue_InitString(&value, text);
    return value;
}

// A keyframe of the store at a frame, holding the keys in the order given.
template <typename Key>
CKeyframeBase* AddKeyframe(CKeyFrameStore<Key>* store, float frame, const std::vector<CTrackKeyBase*>& keys)
{
    // Keys are filed under the channel they already carry, so a key's channel has to be set before
    // it is passed in.
    KeyChannelMap* channels = KeyChannelMap_Create();
    for (CTrackKeyBase* key : keys) channels->Insert(key->m_channel, key);
    EXPECT_TRUE(store->AddKeyframe(frame, 1.0f, 0, 0, channels));
    // The store reports only success, so the new keyframe is searched for by its frame. Exact
    // float comparison works because the same value was just stored. The first match wins, so a
    // test must not add two keyframes at one frame to a store.
    for (int32_t i = 0; i < store->m_count; ++i)
        if (store->m_pKeyframes[i]->m_key == frame) return store->m_pKeyframes[i];
    return nullptr;
}

template <typename Key>
Key* KeyOn(int32_t channel)
{
    auto* key = new Key();
    key->m_channel = channel;
    return key;
}

// Takes over the value and releases it once the numbers are copied, so the result of a read can be
// passed straight in. Anything but an array gives an empty list. The items are read as reals
// without a check of their kind.
std::vector<double> Reals(RValue value)
{
    std::vector<double> reals;
    if (RValue_Kind(&value) == VALUE_ARRAY)
        for (int32_t i = 0; i < value.arr->m_length; ++i) reals.push_back(value.arr->m_pItems[i].real);
    RValue_Release(&value);
    return reals;
}

// Copies each text into a string of its own before the release, because the pointers come from the
// array's items.
std::vector<std::string> Texts(RValue value)
{
    std::vector<std::string> texts;
    if (RValue_Kind(&value) == VALUE_ARRAY)
        for (int32_t i = 0; i < value.arr->m_length; ++i)
            texts.emplace_back(RValue_GetStringOrEmpty(&value.arr->m_pItems[i]));
    RValue_Release(&value);
    return texts;
}

}  // namespace

using KeyframeProperties = SequenceProperties;

TEST_F(KeyframeProperties, KeyframesShareTheirClassAndKeepTheirPlaceWhenMoved)
{
    auto* store = new CKeyFrameStore<CRealTrackKey>();
    CKeyframeBase* first = AddKeyframe(store, 10.0f, {});
    CKeyframeBase* second = AddKeyframe(store, 20.0f, {});
    EXPECT_STREQ(first->m_pClassName, "SequenceKeyframe");
    EXPECT_STREQ(first->m_pPrototype->m_pClassName, "SequenceKeyframePrototype");
    EXPECT_EQ(first->m_pPrototype, second->m_pPrototype);

    // 30.5 lies beyond the second keyframe at 20, so a store that sorted on write would swap the
    // two. The slot check below shows that it doesn't.
    EXPECT_EQ(Set(first, "frame", Real(30.5)), "");
    EXPECT_EQ(Set(first, "length", Real(4)), "");
    EXPECT_EQ(Set(first, "stretch", Real(1)), "");
    // A fraction below one turns into 0, so 0.2 leaves the keyframe enabled: the flag is not
    // simply set by whatever is nonzero.
    EXPECT_EQ(Set(first, "disabled", Real(0.2)), "");
    EXPECT_EQ(GetReal(first, "frame"), 30.5);
    EXPECT_EQ(GetReal(first, "length"), 4.0);
    EXPECT_EQ(GetReal(first, "stretch"), 1.0);
    EXPECT_EQ(GetReal(first, "disabled"), 0.0);
    EXPECT_EQ(store->m_pKeyframes[0], first);  // not reordered

    // An index on a plain number property is refused before anything is written, so the frame
    // stays at 30.5 and not 1.
    EXPECT_EQ(Set(first, "frame", Real(1), 0), "trying to index a property which is not an array");
    EXPECT_EQ(first->m_key, 30.5f);
}

// Reading the whole property sorts by channel, while reading by index walks the map's slots.
// Element i of the array therefore need not be the key that index i returns.
TEST_F(KeyframeProperties, ChannelsReadSortedAndIndexedInMapOrder)
{
    auto* store = new CKeyFrameStore<CRealTrackKey>();
    CRealTrackKey* keys[3] = {KeyOn<CRealTrackKey>(2), KeyOn<CRealTrackKey>(0), KeyOn<CRealTrackKey>(1)};
    CKeyframeBase* keyframe = AddKeyframe(store, 0.0f, {keys[0], keys[1], keys[2]});
    // The keys sit on channels 2, 0 and 1, so sorting gives the second, the third and then the
    // first.
    EXPECT_EQ(GetObjects(keyframe, "channels"), (std::vector<OVObjectBase*>{keys[1], keys[2], keys[0]}));

    // The slot order is the map's own affair, so it is taken from the map here instead of being
    // written out as fixed numbers.
    std::vector<OVObjectBase*> slotOrder;
    keyframe->m_pChannels->ForEach([&](int32_t, CTrackKeyBase* key) { slotOrder.push_back(key); });
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Get(keyframe, "channels", i).obj, slotOrder[i]) << i;
    // One past the end and one below the start. -1 is treated as an index like the others, not as
    // a sign that no index was given.
    for (int32_t refused : {3, -1}) {
        std::string error;
        Get(keyframe, "channels", refused, &error);
        EXPECT_EQ(error, "trying to access index " + std::to_string(refused) + " from an array with 3 elements");
    }
}

TEST_F(KeyframeProperties, ChannelsWriteReplacesTheMapWhenEveryEntryIsAKeyOfTheKeyframesClass)
{
    auto* store = new CKeyFrameStore<CRealTrackKey>();
    CRealTrackKey* old = KeyOn<CRealTrackKey>(5);
    CKeyframeBase* keyframe = AddKeyframe(store, 0.0f, {old});
    CRealTrackKey* earlier = KeyOn<CRealTrackKey>(1);
    CRealTrackKey* later = KeyOn<CRealTrackKey>(1);
    struct Refusal {
        RValue value;
        int32_t index;
        const char* message;
    };
    // The second row begins with a good key, so a write that stored entries while checking them
    // would leave that key behind. The last row is no array at all: it is ignored without a
    // message.
    const Refusal refusals[] = {
        {Objects({earlier}), 0, "Can't currently set an individual element of the channels property"},
        {ArrayOf({Object(earlier), Real(3)}), ARRAY_INDEX_NO_INDEX,
         "Entry 1 in array passed to channels property is not an keyframe channel"},
        // Playback reads every key of a real keyframe as a real key.
        {Objects({KeyOn<CBoolTrackKey>(0)}), ARRAY_INDEX_NO_INDEX,
         "Entry 0 in array passed to channels property is not an keyframe channel"},
        {Real(4), ARRAY_INDEX_NO_INDEX, ""},
    };
    // After each refusal the key on channel 5 must still be the only one, which means all entries
    // are checked before the old map is given up.
    for (const Refusal& refusal : refusals) {
        EXPECT_EQ(Set(keyframe, "channels", refusal.value, refusal.index), refusal.message);
        EXPECT_EQ(GetObjects(keyframe, "channels"), std::vector<OVObjectBase*>{old});
    }

    // Both keys sit on channel 1, so the later entry takes the place of the earlier. The old key
    // on channel 5 goes too, since the map is replaced and not merged.
    EXPECT_EQ(Set(keyframe, "channels", Objects({earlier, later})), "");
    EXPECT_EQ(GetObjects(keyframe, "channels"), std::vector<OVObjectBase*>{later});
    // An empty array is a valid write: it leaves the keyframe with an empty map, not a null one.
    EXPECT_EQ(Set(keyframe, "channels", Objects({})), "");
    EXPECT_EQ(keyframe->m_pChannels->Count(), 0);
}

TEST_F(KeyframeProperties, StoresShowTheirKeyframesAsTheirOwnMember)
{
    auto* store = new CKeyFrameStore<CRealTrackKey>();
    auto* other = new CKeyFrameStore<CRealTrackKey>();
    CKeyframeBase* a = AddKeyframe(store, 1.0f, {});
    CKeyframeBase* b = AddKeyframe(store, 2.0f, {});
    CKeyframeBase* c = AddKeyframe(other, 3.0f, {});
    EXPECT_STREQ(store->m_pClassName, "SequenceKeyframeStore");
    EXPECT_EQ(store->m_pPrototype, other->m_pPrototype);
    EXPECT_EQ(GetObjects(store, "keyframes"), (std::vector<OVObjectBase*>{a, b}));
    EXPECT_EQ(Get(store, "keyframes", 1).obj, b);
    std::string error;
    Get(store, "keyframes", 2, &error);
    EXPECT_EQ(error, "trying to access index 2 from an array with 2 elements");
    EXPECT_EQ(GetObjects(other, "keyframes"), std::vector<OVObjectBase*>{c});  // each bound to its own store

    // Kept in the array's order, unsorted; the capacity a power of two.
    EXPECT_EQ(Set(store, "keyframes", Objects({c, b, a})), "");
    EXPECT_EQ(GetObjects(store, "keyframes"), (std::vector<OVObjectBase*>{c, b, a}));
    // Three keyframes need room for four.
    EXPECT_EQ(store->m_capacity, 4);

    // A store of another key class. Its keyframe is refused by the real store even beside a good
    // one, so a mixed array is turned down whole.
    auto* graphics = new CKeyFrameStore<CGraphicTrackKey>();
    CKeyframeBase* graphic = AddKeyframe(graphics, 0.0f, {});
    for (RValue refused : {Objects({a, graphic}), ArrayOf({Real(1)})})
        EXPECT_EQ(Set(store, "keyframes", refused),
                  "Invalid value found in keyframe array passed to keyframes property");
    EXPECT_EQ(Set(store, "keyframes", Objects({a}), 0),
              "Can't currently set an individual element of the keyframes property");
    // The order from the accepted write is still there after the refused arrays and the indexed
    // write, so none of them stored a part.
    EXPECT_EQ(GetObjects(store, "keyframes"), (std::vector<OVObjectBase*>{c, b, a}));

    // A sequence's moment keyframes take only moment keyframes.
    CSequence* sequence = SequenceManager::CreateSequence();
    EXPECT_EQ(Set(sequence, "momentKeyframes", Objects({a})),
              "Invalid value found in keyframe array passed to keyframes property");
    EXPECT_EQ(sequence->m_pMomentKeyframes->m_count, 0);
}

// The stored word runs alpha, blue, green, red from the top byte down, while arrays run alpha,
// red, green, blue. An array is therefore reordered in both directions, but a plain number is
// stored untouched.
TEST_F(KeyframeProperties, ColoursReadAlphaFirstAndWriteEitherConvention)
{
    auto* key = new CColorTrackKey();
    key->m_colour = 0x80FF0000u;  // alpha 128, blue 255
    EXPECT_EQ(Reals(Get(key, "color")), (std::vector<double>{128.0 / 255.0, 0.0, 0.0, 1.0}));
    // Index 3 is blue, the last element of the array, and both spellings of the property reach the
    // same colour.
    EXPECT_EQ(Get(key, "colour", 3).real, 1.0);
    for (int32_t refused : {4, -1}) {
        std::string error;
        Get(key, "color", refused, &error);
        EXPECT_EQ(error, "trying to access index " + std::to_string(refused) + " from an array with 4 elements");
    }

    struct Case {
        RValue value;
        uint32_t stored;
    };
    // In the last row each part is multiplied by 255, cut to a whole number and reduced to its low
    // byte: red 1.5 gives 382, or 0x17E, and keeps 0x7E; green -1 gives -255 and keeps 0x01; blue
    // 0.5 gives 127, or 0x7F.
    const Case cases[] = {
        {ArrayOf({Real(1), Real(1), Real(0), Real(0)}), 0xFF0000FFu},       // opaque red
        {Real(255), 0x000000FFu},                                           // the word as it is
        {ArrayOf({Real(0), Real(1.5), Real(-1), Real(0.5)}), 0x007F017Eu},  // wrapped, not clamped
    };
    for (const Case& c : cases) {
        // Set again for each case, so that the array form and the number form must each drop the
        // curve by themselves.
        key->m_curveIndex = 2;
        key->m_embeddedFlag = 1;
        EXPECT_EQ(Set(key, "colour", c.value), "");
        EXPECT_EQ(key->m_colour, c.stored);
        EXPECT_EQ(key->m_curveIndex, -1);
        EXPECT_EQ(key->m_embeddedFlag, 0);
    }
    for (RValue refused : {ArrayOf({Real(1), Real(0), Real(0)}), ArrayOf({})})
        EXPECT_EQ(Set(key, "color", refused), "Invalid array passed to color property");
    // Single elements can be read but not written. The word from the last accepted case must still
    // be there afterwards.
    EXPECT_EQ(Set(key, "color", Real(0), 0), "trying to index a property which is not an array");
    EXPECT_EQ(key->m_colour, 0x007F017Eu);
}

// A key refers to a curve either by its index in the table or by holding the object itself, with
// the embedded flag telling which. Moving from one form to the other must clear what the first one
// left.
TEST_F(KeyframeProperties, CurvesAreNamedByTheTableOrEmbedded)
{
    // A curve made ahead of the named one, so that the table has more than one entry and a lookup
    // that ignored the index could return the wrong curve.
    AnimCurve_Create(&g_AnimCurveTable);
    CAnimCurve* named = AnimCurve_Create(&g_AnimCurveTable);
    // Made outside the table, so it has no index to be named by and the key has to hold the object
    // itself.
    auto* loose = new CAnimCurve();
    auto* key = new CRealTrackKey();
    EXPECT_EQ(GetReal(key, "curve"), -1.0);

    EXPECT_EQ(Set(key, "curve", Object(loose)), "");
    EXPECT_EQ(Get(key, "curve").obj, loose);
    EXPECT_EQ(key->m_embeddedFlag, 1);
    EXPECT_EQ(Set(key, "curve", Real(named->m_index)), "");
    EXPECT_EQ(Get(key, "curve").obj, named);
    EXPECT_EQ(key->m_pEmbeddedCurve, nullptr);
    EXPECT_EQ(key->m_embeddedFlag, 0);

    // -1 is what a key without a curve reads as, yet it can't be written back. A curve is dropped
    // by writing the value instead, as the next step does.
    for (RValue refused : {Real(9999), Real(-1)})
        EXPECT_EQ(Set(key, "curve", refused), "Invalid curve passed to curve property of keyframe channel");
    EXPECT_EQ(key->m_curveIndex, named->m_index);

    EXPECT_EQ(Set(key, "value", Real(3)), "");
    EXPECT_EQ(GetReal(key, "curve"), -1.0);

    auto* colour = new CColorTrackKey();
    // A curve that is in the table is stored by its index even when it is passed as an object.
    // Unlike a value write, this leaves the key's own colour in place.
    EXPECT_EQ(Set(colour, "curve", Object(named)), "");
    EXPECT_EQ(colour->m_curveIndex, named->m_index);
    EXPECT_EQ(colour->m_colour, 0xFFFFFFFFu);  // the colour stays
    // The table is global and outlives the test, so its curves are freed here and do not carry
    // over into the tests that follow.
    AnimCurve_FreeAll();
}

TEST_F(KeyframeProperties, EventsAreReplacedWholeAndOnlyByStrings)
{
    auto* key = new CMessageEventKey();
    const char* const messages[] = {"a", "b"};
    key->SetMessages(messages, 2);
    EXPECT_EQ(Texts(Get(key, "events")), (std::vector<std::string>{"a", "b"}));
    RValue second = Get(key, "events", 1);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&second), "b");
    RValue_Release(&second);
    std::string error;
    // Events word this error differently from the other array properties, so the texts can't be
    // merged into one without changing what game code sees.
    Get(key, "events", 2, &error);
    EXPECT_EQ(error, "Trying to access entry 2 in an array with 2 elements");

    // Entry 0 is a proper string, but the number after it refuses the whole array. Numbers are not
    // turned into text here as they are for the single text properties.
    EXPECT_EQ(Set(key, "events", ArrayOf({Text("x"), Real(3)})),
              "Entry 1 in array passed to events property is not a string");
    EXPECT_EQ(Set(key, "events", ArrayOf({Text("x")}), 0),
              "Can't currently set an individual element of the events property");
    EXPECT_EQ(Texts(Get(key, "events")), (std::vector<std::string>{"a", "b"}));

    // Three messages replace two, so the count has to follow the new array. The empty array after
    // it clears the list and is no error.
    EXPECT_EQ(Set(key, "events", ArrayOf({Text("p"), Text("q"), Text("r")})), "");
    EXPECT_EQ(Texts(Get(key, "events")), (std::vector<std::string>{"p", "q", "r"}));
    EXPECT_EQ(Set(key, "events", ArrayOf({})), "");
    EXPECT_EQ(key->m_messageCount, 0);
}

}  // namespace sequence_properties_test
