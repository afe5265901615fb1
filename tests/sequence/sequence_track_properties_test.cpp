// The script classes of tracks: a class and prototype per kind family, the
// tags behind "visible" and "enabled", names and the parameters they drive,
// sub-track replacement, linked keyframes, interpolation, mask and subject.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_parameter_names.h"
#include "runner/sequence/sequence_track.h"
#include "tests/sequence/sequence_build_support.h"
#include "tests/sequence/sequence_property_access.h"

namespace sequence_track_properties_test {

using sequence_properties_test::ArrayOf;
using sequence_properties_test::Object;
using sequence_properties_test::Objects;
using sequence_properties_test::Real;
using Objs = std::vector<OVObjectBase*>;

// Adds two text helpers to the shared property fixture. In the tests below, Set yields the text of
// the script error and Get hands back the value read. An empty text from Set means no error was
// raised, not that the value was taken: some writes are ignored silently, so the tests read the
// property back afterwards.
class TrackProperties : public sequence_properties_test::SequenceProperties {
protected:
    static std::string Text(OVObjectBase* object, const char* name)
    {
        // The value read is released here, so the text has to be copied into a std::string first.
        RValue value = Get(object, name);
        std::string text = RValue_GetStringOrEmpty(&value);
        RValue_Release(&value);
        return text;
    }
    static RValue Name(const char* text)
    {
        RValue value;
        RValue_InitString(&value, text);
        return value;
    }
};

TEST_F(TrackProperties, EachKindFamilyHasItsClassAndOnePrototype)
{
    // The two flags say whether the prototype must carry "interpolation" and "subject"; they are
    // compared as equal, so a member that turns up on the wrong kind fails as well as a missing
    // one.
    struct Case {
        int32_t type;
        const char* className;
        const char* prototypeName;
        bool interpolation;
        bool clipParts;
    };
    // Graphic, group and mask tracks share the plain class, while the parameter kinds and the clip
    // mask have their own. The colour row breaks the naming pattern: its prototype has no "Track"
    // in its name, and the text must match exactly.
    const Case cases[] = {
        {TRACK_GRAPHIC, "SequenceTrack", "SequenceTrackPrototype", false, false},
        {TRACK_GROUP, "SequenceTrack", "SequenceTrackPrototype", false, false},
        {TRACK_CLIPMASK_MASK, "SequenceTrack", "SequenceTrackPrototype", false, false},
        {TRACK_REAL, "SequenceRealTrack", "SequenceRealTrackPrototype", true, false},
        {TRACK_COLOUR, "SequenceColourTrack", "SequenceColourPrototype", true, false},
        {TRACK_AUDIO_EFFECT, "SequenceAudioEffectTrack", "SequenceAudioEffectTrackPrototype", true, false},
        {TRACK_CLIPMASK, "SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype", false, true},
    };
    for (const Case& c : cases) {
        // Two tracks of one kind are made so that comparing their prototype pointers shows one
        // shared object, not two alike.
        CSequenceBaseTrack* one = SequenceTrack_Create(c.type);
        CSequenceBaseTrack* two = SequenceTrack_Create(c.type);
        EXPECT_STREQ(one->m_pClassName, c.className) << c.type;
        ASSERT_NE(one->m_pPrototype, nullptr);
        EXPECT_STREQ(one->m_pPrototype->m_pClassName, c.prototypeName) << c.type;
        EXPECT_EQ(one->m_pPrototype, two->m_pPrototype) << c.type;
        EXPECT_EQ(GetReal(one, "type"), c.type);
        EXPECT_TRUE(OVObjectBase_HasVar(one->m_pPrototype, "keyframes")) << c.type;
        EXPECT_EQ(OVObjectBase_HasVar(one->m_pPrototype, "interpolation"), c.interpolation) << c.type;
        EXPECT_EQ(OVObjectBase_HasVar(one->m_pPrototype, "subject"), c.clipParts) << c.type;
    }
    // Real and colour tracks both have "interpolation", yet each keeps its own prototype.
    EXPECT_NE(SequenceTrack_Create(TRACK_REAL)->m_pPrototype, SequenceTrack_Create(TRACK_COLOUR)->m_pPrototype);
}

TEST_F(TrackProperties, ReadOnlyAndScalarRulesHold)
{
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_REAL);
    // The write is refused by an error instead of being dropped, and the type checked below is
    // still the one given at creation.
    for (const char* name : {"type", "subType", "linked", "linkedTrack"})
        EXPECT_EQ(Set(track, name, Real(4)), "Unable to set property") << name;
    EXPECT_EQ(track->m_type, TRACK_REAL);
    // The last argument is an array index. A scalar property refuses even index 0, so this 6 is
    // not stored; the same write without an index is.
    EXPECT_EQ(Set(track, "traits", Real(6), 0), "trying to index a property which is not an array");
    EXPECT_EQ(Set(track, "traits", Real(6)), "");
    RValue traits = Get(track, "traits");
    // The number is written as a real but kept as a 32-bit integer, so the kind is checked before
    // v32 is read.
    EXPECT_EQ(RValue_Kind(&traits), VALUE_INT32);
    EXPECT_EQ(traits.v32, 6);
    std::string error;
    // Reading with an index is refused just as writing is; Get reports its error through the last
    // argument.
    Get(track, "visible", 0, &error);
    EXPECT_EQ(error, "trying to index a property which is not an array");
}

// Tags removed here are freed (the sanitizer build watches for leaks).
TEST_F(TrackProperties, VisibleAndEnabledAddAndRemoveOneTag)
{
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_GRAPHIC);
    EXPECT_EQ(GetReal(track, "visible"), 1.0);
    EXPECT_EQ(GetReal(track, "enabled"), 1.0);
    // Both members already read 1 on a new track, since they stand for the absence of a tag.
    // Writing 1 again has nothing to remove and must not create the tag list.
    EXPECT_EQ(Set(track, "visible", Real(1)), "");
    EXPECT_EQ(Set(track, "enabled", Real(1)), "");
    EXPECT_EQ(track->m_pTags, nullptr);

    EXPECT_EQ(Set(track, "visible", Real(0)), "");
    ASSERT_NE(track->m_pTags, nullptr);
    // The pointer is kept to show that hiding a hidden track leaves the same tag in place, neither
    // replaced nor added a second time.
    TrackTag* first = track->FindTag(TRACK_TAG_INVISIBLE);
    EXPECT_EQ(Set(track, "visible", Real(0)), "");
    EXPECT_EQ(track->FindTag(TRACK_TAG_INVISIBLE), first);
    EXPECT_EQ(track->m_pTags->Count(), 1);
    EXPECT_EQ(GetReal(track, "visible"), 0.0);
    EXPECT_EQ(GetReal(track, "enabled"), 1.0);

    // The cast checks the class of the tag, not just that something is stored under the key.
    EXPECT_EQ(Set(track, "enabled", Real(0)), "");
    EXPECT_NE(dynamic_cast<TagDisable*>(track->FindTag(TRACK_TAG_DISABLE)), nullptr);
    // With both tags present, showing the track takes out only the invisible one: the count drops
    // from 2 to 1 and "enabled" still reads 0.
    EXPECT_EQ(Set(track, "visible", Real(1)), "");
    EXPECT_EQ(track->FindTag(TRACK_TAG_INVISIBLE), nullptr);
    EXPECT_EQ(GetReal(track, "visible"), 1.0);
    EXPECT_EQ(GetReal(track, "enabled"), 0.0);
    EXPECT_EQ(track->m_pTags->Count(), 1);
}

TEST_F(TrackProperties, NamesDecideTheParameterRegardlessOfCase)
{
    struct Case {
        const char* name;
        int32_t subType;
    };
    // Several names can lead to one number: "Image_Angle" and "rotation" both give 8. A match
    // needs the whole name, so "pos", "position " with its trailing space and the empty name give
    // 0.
    const Case cases[] = {
        {"Image_Angle", 8},
        {"rotation", 8},
        {"POSITION", 14},
        {"framesize", 20},
        {"frame_size", 20},
        {"image_blend", 10},
        {"TEXTEFFECT_CORECOLOUR", 25},
        {"textEffect_shadowColour", 33},
        {"audioeffect_TREMOLO", 45},
        {"audioEffect_bus", 34},
        {"colour", 0},
        {"position ", 0},
        {"pos", 0},
        {"", 0},
    };
    // One track serves all rows, so an unknown name must also clear the number before it: "colour"
    // comes after a row that set 34 and has to bring it back to 0.
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_REAL);
    for (const Case& c : cases) {
        EXPECT_EQ(Set(track, "name", Name(c.name)), "") << c.name;
        EXPECT_EQ(GetReal(track, "subType"), c.subType) << c.name;
        // Case is ignored only for the lookup; the name reads back exactly as it was written.
        EXPECT_EQ(Text(track, "name"), c.name);
    }
    EXPECT_EQ(SequenceTrack_ParameterNumber(nullptr), 0);
    // A number is renamed by its text form.
    EXPECT_EQ(Set(track, "name", Real(5)), "");
    EXPECT_EQ(Text(track, "name"), "5");
    EXPECT_EQ(Set(track, "name", Name("gain"), 0), "trying to index a property which is not an array");
    EXPECT_EQ(track->m_subType, 0);
}

TEST_F(TrackProperties, InterpolationTakesZeroOrOne)
{
    // The cast gives access to m_interpolation, which is checked directly after each refused
    // write.
    auto* track = static_cast<CSequenceParameterTrack*>(SequenceTrack_Create(TRACK_COLOUR));
    EXPECT_EQ(Set(track, "interpolation", Real(1)), "");
    EXPECT_EQ(GetReal(track, "interpolation"), 1.0);
    EXPECT_EQ(m_console.text, "");
    // A value outside the range is no script error: Set returns an empty text, the console gets
    // the message and the track keeps the 1 set before.
    for (double refused : {2.0, -1.0}) {
        // Cleared each round, so that the comparison sees the message of this write alone.
        m_console.text.clear();
        EXPECT_EQ(Set(track, "interpolation", Real(refused)), "");
        EXPECT_EQ(track->m_interpolation, 1);
        // std::to_string writes six decimals, so the console line ends in "2.000000" and then
        // "-1.000000".
        EXPECT_EQ(m_console.text, "Trying to set interpolation property of track to out-of-bounds value " +
                                      std::to_string(refused) + "\n");
    }
}

TEST_F(TrackProperties, SubTracksKeepTheArrayOrderUnderTheTrack)
{
    CSequenceBaseTrack* group = SequenceTrack_Create(TRACK_GROUP);
    CSequenceBaseTrack* a = SequenceTrack_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* b = SequenceTrack_Create(TRACK_REAL);
    CSequenceBaseTrack* c = SequenceTrack_Create(TRACK_GROUP);
    // This sub-track is there to be displaced: the write replaces the list and does not append to
    // it.
    group->AddSubTrack(SequenceTrack_Create(TRACK_BOOL));

    EXPECT_EQ(Set(group, "tracks", Objects({a, b, c})), "");
    EXPECT_EQ(GetObjects(group, "tracks"), (Objs{a, b, c}));
    for (CSequenceBaseTrack* sub : {a, b, c}) EXPECT_EQ(sub->m_pParent, group);
    // The tail pointer has to follow the new list, not only the chain from the first sub-track.
    EXPECT_EQ(group->m_pLastSubTrack, c);
    EXPECT_EQ(Get(group, "tracks", 2).obj, c);
    std::string error;
    // Index -1 counts as an element out of range, not as a request for the whole array.
    Get(group, "tracks", -1, &error);
    EXPECT_EQ(error, "trying to access index -1 from an array with 3 elements");

    struct Refusal {
        RValue value;
        int32_t index;
        const char* message;
    };
    // Entries are counted from 0 in the messages, so a bad second entry is "Entry 1". A null
    // object is refused like a number, while a value that is not an array at all is ignored
    // without a message.
    const Refusal refusals[] = {
        {Objects({a}), 0, "Can't currently set an individual element of the tracks property"},
        {ArrayOf({Object(a), Real(1)}), ARRAY_INDEX_NO_INDEX,
         "Entry 1 in array passed to tracks property is not a track"},
        {ArrayOf({Object(nullptr)}), ARRAY_INDEX_NO_INDEX, "Entry 0 in array passed to tracks property is not a track"},
        {Real(5), ARRAY_INDEX_NO_INDEX, ""},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(Set(group, "tracks", r.value, r.index), r.message);
    // None of the refused writes may have changed the list; the array that began with a valid
    // track must not leave that track alone under the group.
    EXPECT_EQ(GetObjects(group, "tracks"), (Objs{a, b, c}));

    // An empty array is a valid write that detaches everything, and the tail pointer must become
    // null with it.
    EXPECT_EQ(Set(group, "tracks", Objects({})), "");
    EXPECT_TRUE(GetObjects(group, "tracks").empty());
    EXPECT_EQ(group->m_pLastSubTrack, nullptr);
}

// A track named twice, a track still in another list, or a track placed
// under itself would leave a list or a tree that walks never leave.
TEST_F(TrackProperties, SubTrackWritesLeaveNoLoop)
{
    CSequence* sequence = SequenceManager::CreateSequence();
    CSequenceBaseTrack* group = SequenceTrack_Create(TRACK_GROUP);
    CSequenceBaseTrack* inner = SequenceTrack_Create(TRACK_GROUP);
    CSequenceBaseTrack* a = SequenceTrack_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* b = SequenceTrack_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* top = SequenceTrack_Create(TRACK_GRAPHIC);
    sequence->AddTrack(b);
    sequence->AddTrack(top);  // top, b

    // The second a and the second b are skipped, so the first place of each counts. b also leaves
    // the sequence, whose tail pointer has to move back to top.
    EXPECT_EQ(Set(group, "tracks", Objects({a, b, a, inner, b})), "");
    EXPECT_EQ(GetObjects(group, "tracks"), (Objs{a, b, inner}));
    EXPECT_EQ(GetObjects(sequence, "tracks"), (Objs{top}));
    EXPECT_EQ(sequence->m_pLastTrack, top);

    // a moves over from group. The entries group and inner are skipped without an error, because
    // group is the parent of inner and inner would hold itself.
    EXPECT_EQ(Set(inner, "tracks", Objects({a, group, inner})), "");
    EXPECT_EQ(GetObjects(inner, "tracks"), (Objs{a}));
    EXPECT_EQ(GetObjects(group, "tracks"), (Objs{b, inner}));
    EXPECT_EQ(a->m_pParent, inner);
    EXPECT_EQ(group->m_pLastSubTrack, inner);

    // Parents that already run in a circle take nothing more.
    CSequenceBaseTrack* loopA = SequenceTrack_Create(TRACK_GROUP);
    CSequenceBaseTrack* loopB = SequenceTrack_Create(TRACK_GROUP);
    // The circle is made by setting the members directly, since the property skips entries that
    // would close one. A walk up these parents finds no null end, so the write must stop by other
    // means.
    loopA->m_pParent = loopB;
    loopB->m_pParent = loopA;
    EXPECT_EQ(Set(loopA, "tracks", Objects({top})), "");
    EXPECT_TRUE(GetObjects(loopA, "tracks").empty());
}

TEST_F(TrackProperties, KeyframesOfALinkedTrackAreTheTargets)
{
    CSequenceBaseTrack* target = SequenceTrack_Create(TRACK_REAL);
    CSequenceBaseTrack* linked = SequenceTrack_Create(TRACK_REAL);
    CSequenceBaseTrack* loose = SequenceTrack_Create(TRACK_REAL);
    for (float at : {0.0f, 10.0f}) sequence_build::AddKey<CRealTrackKey>(target, at, 1.0f, 1, [](auto*, int32_t) {});
    sequence_build::AddKey<CRealTrackKey>(linked, 5.0f, 1.0f, 1, [](auto*, int32_t) {});
    sequence_build::AddKey<CRealTrackKey>(loose, 3.0f, 1.0f, 1, [](auto*, int32_t) {});
    CKeyFrameStoreBase* targetStore = sequence_build::Store(target);
    CKeyframeBase* k0 = targetStore->m_pKeyframes[0];
    CKeyframeBase* k1 = targetStore->m_pKeyframes[1];
    // The linked track has a keyframe of its own, so the reads below can tell its store from the
    // target's.
    CKeyframeBase* own = sequence_build::Store(linked)->m_pKeyframes[0];
    CKeyframeBase* extra = sequence_build::Store(loose)->m_pKeyframes[0];

    EXPECT_EQ(GetReal(linked, "linked"), 0.0);
    // Without a link the member reads -1, not a null object.
    EXPECT_EQ(GetReal(linked, "linkedTrack"), -1.0);
    EXPECT_EQ(GetObjects(linked, "keyframes"), (Objs{own}));
    // The tag holds the target's id, not a pointer, and "linkedTrack" gives back the track found
    // by it.
    linked->SetTag(new TagLink(target->m_id));
    EXPECT_EQ(GetReal(linked, "linked"), 1.0);
    EXPECT_EQ(Get(linked, "linkedTrack").obj, target);
    EXPECT_EQ(GetObjects(linked, "keyframes"), (Objs{k0, k1}));
    EXPECT_EQ(Get(linked, "keyframes", 1).obj, k1);

    // The write goes through the link into the target's store. The order of the array is kept, not
    // sorted by time: the keys lie at 10, 3 and 0.
    EXPECT_EQ(Set(linked, "keyframes", Objects({k1, extra, k0})), "");
    EXPECT_EQ(GetObjects(target, "keyframes"), (Objs{k1, extra, k0}));
    // Three keyframes leave the target's store with room for four.
    EXPECT_EQ(targetStore->m_capacity, 4);
    // The linked track's own store is left as it was, with its single keyframe at 5.
    EXPECT_EQ(sequence_build::Store(linked)->m_count, 1);
}

// A link to a track of another kind is the track's link as the members
// tell it, while its keyframes stay the track's own: the other track's are
// of another key class.
TEST_F(TrackProperties, ALinkToATrackOfAnotherKindIsToldButItsKeysAreNotTaken)
{
    CSequenceBaseTrack* target = SequenceTrack_Create(TRACK_BOOL);
    CSequenceBaseTrack* linked = SequenceTrack_Create(TRACK_REAL);
    sequence_build::AddKey<CBoolTrackKey>(target, 0.0f, 1.0f, 1, [](auto*, int32_t) {});
    sequence_build::AddKey<CRealTrackKey>(linked, 5.0f, 1.0f, 1, [](auto*, int32_t) {});
    CKeyframeBase* own = sequence_build::Store(linked)->m_pKeyframes[0];
    // The target holds bool keys and the linked track real keys, so "linked" and "linkedTrack"
    // tell of the link while "keyframes" does not follow it.
    linked->SetTag(new TagLink(target->m_id));
    EXPECT_EQ(GetReal(linked, "linked"), 1.0);
    EXPECT_EQ(Get(linked, "linkedTrack").obj, target);
    EXPECT_EQ(GetObjects(linked, "keyframes"), (Objs{own}));
    EXPECT_EQ(Set(linked, "keyframes", Objects({own})), "");
    EXPECT_EQ(sequence_build::Store(target)->m_count, 1);
}

TEST_F(TrackProperties, KeyframeWritesAreCheckedWhole)
{
    CSequenceBaseTrack* real = SequenceTrack_Create(TRACK_REAL);
    CSequenceBaseTrack* graphic = SequenceTrack_Create(TRACK_GRAPHIC);
    sequence_build::AddKey<CRealTrackKey>(real, 0.0f, 1.0f, 1, [](auto*, int32_t) {});
    sequence_build::AddKey<CGraphicTrackKey>(graphic, 0.0f, 1.0f, 1, [](auto*, int32_t) {});
    CKeyframeBase* realKeyframe = sequence_build::Store(real)->m_pKeyframes[0];
    CKeyframeBase* graphicKeyframe = sequence_build::Store(graphic)->m_pKeyframes[0];
    const char* invalid = "Invalid value found in keyframe array passed to keyframes property";
    struct Case {
        RValue value;
        int32_t index;
        const char* message;
    };
    // A keyframe of another key class would be read as this track's keys.
    const Case cases[] = {
        {ArrayOf({Object(realKeyframe), Real(3)}), ARRAY_INDEX_NO_INDEX, invalid},
        {Objects({realKeyframe, graphicKeyframe}), ARRAY_INDEX_NO_INDEX, invalid},
        {Objects({realKeyframe, real}), ARRAY_INDEX_NO_INDEX, invalid},
        {Objects({realKeyframe}), 0, "Can't currently set an individual element of the keyframes property"},
        {Real(1), ARRAY_INDEX_NO_INDEX, ""},
    };
    // One bad entry after a good keyframe refuses the whole array, whether it is a number, a
    // graphic keyframe or a track. The element write is refused although its keyframe is valid,
    // and a plain number is ignored without a message.
    for (const Case& c : cases) EXPECT_EQ(Set(real, "keyframes", c.value, c.index), c.message);
    EXPECT_EQ(GetObjects(real, "keyframes"), (Objs{realKeyframe}));
    // An empty array passes the check and clears the keyframes.
    EXPECT_EQ(Set(real, "keyframes", Objects({})), "");
    EXPECT_TRUE(GetObjects(real, "keyframes").empty());
}

// A parameter track keeps the points it built until its keyframes change.
TEST_F(TrackProperties, ReplacedKeyframesReachEvaluation)
{
    CSequenceRealTrack* track = sequence_build::RealTrack(0, {{0, {1, 0}}, {10, {2, 0}}}, 1);
    // With interpolation off, a key's value holds until the next key, so the results are exact key
    // values.
    track->m_interpolation = 0;
    float value = 0.0f;
    // This first call is needed to build the points. At 15 the key at 10 applies and gives 2; once
    // only the key at 0 is left, the same call has to give 1, and points kept from before would
    // still give 2.
    ASSERT_TRUE(track->Evaluate(0, 15, 60, &value));
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(Set(track, "keyframes", Objects({sequence_build::Store(track)->m_pKeyframes[0]})), "");
    ASSERT_TRUE(track->Evaluate(0, 15, 60, &value));
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TrackProperties, TracksWithoutKeysHaveNoKeyframes)
{
    CSequenceBaseTrack* real = SequenceTrack_Create(TRACK_REAL);
    sequence_build::AddKey<CRealTrackKey>(real, 0.0f, 1.0f, 1, [](auto*, int32_t) {});
    for (int32_t type : {TRACK_GROUP, TRACK_CLIPMASK}) {
        CSequenceBaseTrack* track = SequenceTrack_Create(type);
        // A kind without keys reads -1, which differs from the empty array of a track whose
        // keyframes were cleared.
        EXPECT_EQ(GetReal(track, "keyframes"), -1.0) << type;
        // The keyframe is taken from a real track, so the array itself is well formed and the
        // refusal comes from the kind of track written to.
        EXPECT_EQ(Set(track, "keyframes", Objects({sequence_build::Store(real)->m_pKeyframes[0]})),
                  "Track data is corrupted")
            << type;
        // With an index given, the message about single elements comes instead of the one about
        // the track data, even for an empty array.
        EXPECT_EQ(Set(track, "keyframes", Objects({}), 0),
                  "Can't currently set an individual element of the keyframes property");
    }
}

TEST_F(TrackProperties, MaskAndSubjectReplaceTheirSubTrackInPlace)
{
    CSequenceBaseTrack* clip = SequenceTrack_Create(TRACK_CLIPMASK);
    CSequenceBaseTrack* mask = SequenceTrack_Create(TRACK_CLIPMASK_MASK);
    CSequenceBaseTrack* subject = SequenceTrack_Create(TRACK_CLIPMASK_SUBJECT);
    CSequenceBaseTrack* other = SequenceTrack_Create(TRACK_GRAPHIC);
    EXPECT_EQ(GetReal(clip, "mask"), -1.0);
    EXPECT_EQ(GetReal(clip, "subject"), -1.0);

    struct Refusal {
        const char* property;
        RValue value;
        const char* message;
    };
    // Each member takes only its own kind of track: a subject is no mask and a mask is no subject.
    // Null is refused too, so writing it does not empty the place.
    const Refusal refusals[] = {
        {"mask", Object(subject), "Attempting to set mask track to an invalid value"},
        {"mask", Real(3), "Attempting to set mask track to an invalid value"},
        {"subject", Object(mask), "Attempting to set subject track to an invalid value"},
        {"subject", Object(nullptr), "Attempting to set subject track to an invalid value"},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(Set(clip, r.property, r.value), r.message);
    EXPECT_EQ(clip->m_pFirstSubTrack, nullptr);
    EXPECT_EQ(Set(clip, "mask", Object(mask), 0), "trying to index a property which is not an array");

    // A plain sub-track goes in first to show where the parts land. With none to replace, each
    // goes to the front: mask gives mask, other, and then subject gives subject, mask, other.
    clip->AddSubTrack(other);
    EXPECT_EQ(Set(clip, "mask", Object(mask)), "");
    EXPECT_EQ(Set(clip, "subject", Object(subject)), "");
    EXPECT_EQ(GetObjects(clip, "tracks"), (Objs{subject, mask, other}));
    EXPECT_EQ(Get(clip, "mask").obj, mask);
    EXPECT_EQ(mask->m_pParent, clip);

    // A mask taken from another clip mask leaves it, and takes the old one's place.
    CSequenceBaseTrack* donor = SequenceTrack_Create(TRACK_CLIPMASK);
    CSequenceBaseTrack* newMask = SequenceTrack_Create(TRACK_CLIPMASK_MASK);
    EXPECT_EQ(Set(donor, "mask", Object(newMask)), "");
    // newMask is still in the donor's list here. It has to be taken out there, leaving both ends
    // of that list empty, before it can stand between subject and other.
    EXPECT_EQ(Set(clip, "mask", Object(newMask)), "");
    EXPECT_EQ(GetObjects(clip, "tracks"), (Objs{subject, newMask, other}));
    EXPECT_TRUE(GetObjects(donor, "tracks").empty());
    EXPECT_EQ(donor->m_pLastSubTrack, nullptr);
    EXPECT_EQ(newMask->m_pParent, clip);
    // The replaced mask must not keep its pointer to other, or a list it joins later could run on
    // into this one.
    EXPECT_EQ(mask->m_pNext, nullptr);
    // Old and new mask are the same track here, so taking the new one out of its list must not
    // lose the place it is to return to.
    EXPECT_EQ(Set(clip, "mask", Object(newMask)), "");
    EXPECT_EQ(GetObjects(clip, "tracks"), (Objs{subject, newMask, other}));
}

}  // namespace sequence_track_properties_test
