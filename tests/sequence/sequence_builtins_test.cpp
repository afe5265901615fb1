// The sequence built-ins as game code calls them: sequences made, destroyed
// and found; their settings; tracks and keyframes read back; the objects a
// sequence's instance tracks make, nested sequences included; objects made
// anew; the instance override; and a clip mask's sub-track replaced.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/string/string_helpers.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"
#include "tests/room/layer/layer_builtins_support.h"
#include "tests/sequence/sequence_build_support.h"

namespace sequence_builtins_test {

using namespace sequence_build;
using test_support::BuiltinArg;

// Turns a raw object pointer into a value, so a test can hand a built-in the object itself where
// it also takes a number or a name. The parameter is the common base, so sequences, tracks and
// keyframe stores all go through it.
qwl::Value Obj(OVObjectBase* object)
{
    qwl::Value value;
    RValue_InitObject(value.get(), object);
    return value;
}

class SequenceBuiltins : public LayerBuiltinFixture {
protected:
    // The base fixture is set up first, then the sequence hooks. The game speed of 60 is what
    // makes a sequence at 60 frames per second advance exactly one frame for each step in the
    // tests below.
    void SetUp() override
    {
        LayerBuiltinFixture::SetUp();
        Sequence_InstallLayerHooks();
        SetGameSpeed(60.0);
    }

    // A sequence made by sequence_create; its number.
    double Create()
    {
        // Only the number leaves this function. Tests go back to the sequence through Seq(), which
        // reads the table, so the value made here need not be kept.
        qwl::Value made = Call("sequence_create", {});
        EXPECT_EQ(RValue_Kind(made.get()), VALUE_OBJECT);
        return static_cast<CSequence*>(made->obj)->m_index;
    }
    // Look the sequence up again after a sequence_destroy instead of keeping the pointer: the
    // number may by then belong to another sequence.
    static CSequence* Seq(double index) { return SequenceManager::GetSequence(static_cast<int32_t>(index)); }

    // The indexes of an array of references; empty for any other result.
    std::vector<int32_t> Refs(const char* name, std::vector<BuiltinArg> args, uint32_t type)
    {
        qwl::Value value = Call(name, std::move(args));
        std::vector<int32_t> indexes;
        // A built-in that answers -1 or 0 instead of an array ends here, before arr is read, and
        // the empty list then fails a comparison with expected indexes.
        if (RValue_Kind(value.get()) != VALUE_ARRAY) return indexes;
        for (int32_t i = 0; i < value->arr->m_length; ++i) {
            // A reference of the wrong type is reported, but its index is still collected, so the
            // caller's comparison shows the whole list as well.
            EXPECT_EQ(RValue_RefType(&value->arr->m_pItems[i]), type);
            indexes.push_back(RValue_RefIndex(&value->arr->m_pItems[i]));
        }
        return indexes;
    }

    // The value a map made by sequence_track_get_keyframe holds under a key.
    qwl::Value MapValue(double map, const char* key) { return Call("ds_map_find_value", {map, Text(key)}); }
};

TEST_F(SequenceBuiltins, WrongCountsAndInvalidArgumentsRaiseTheirMessages)
{
    // The table holds just this one sequence when the cases run, and the range case for number 7
    // expects "max is 1". Creating another sequence in this test could change that text.
    const double made = Create();
    // This flag is what makes sequence_destroy refuse the sequence with its "created in the IDE"
    // message. Without it that row would destroy the sequence, and the later rows and checks that
    // use it would fail.
    Seq(made)->m_fromGameData = 1;
    // Each row is one call and the whole message it must raise. Rows with a wrong argument count
    // come first, then rows whose count is right but whose value is refused.
    const struct {
        const char* name;
        std::vector<BuiltinArg> args;
        const char* message;
    } cases[] = {
        {"sequence_destroy", {}, "sequence_destroy() - requires a sequence ID or object"},
        {"sequence_exists", {1, 2}, "sequence_exists() - requires a sequence ID or struct"},
        {"sequence_get", {}, "sequence_get() - requires a sequence ID"},
        {"sequence_length", {made}, "sequence_length() - wrong number of arguments"},
        {"sequence_fps", {made}, "sequence_fps() - wrong number of arguments"},
        {"sequence_loopmode", {made, 1, 2}, "sequence_loopmode() - wrong number of arguments"},
        {"sequence_name", {made}, "sequence_name() - wrong number of arguments"},
        {"sequence_get_length", {}, "sequence_get_length() - wrong number of arguments"},
        {"sequence_get_fps", {made, 0}, "sequence_get_fps() - wrong number of arguments"},
        {"sequence_get_loopmode", {}, "sequence_get_loopmode() - wrong number of arguments"},
        {"sequence_get_name", {}, "sequence_get_name() - wrong number of arguments"},
        {"sequence_get_tracks", {}, "sequence_get_tracks() - wrong number of arguments"},
        {"sequence_get_objects", {}, "sequence_get_objects() - wrong number of arguments"},
        {"sequence_track_get_name", {}, "sequence_track_get_name() - wrong number of arguments"},
        {"sequence_track_get_type", {}, "sequence_track_get_type() - wrong number of arguments"},
        {"sequence_track_get_animcurves", {}, "sequence_track_get_animcurves() - wrong number of arguments"},
        {"sequence_track_get_numkeyframes", {}, "sequence_track_get_numkeyframes() - wrong number of arguments"},
        {"sequence_track_get_keyframe", {0}, "sequence_track_get_keyframe() - wrong number of arguments"},
        // The sub-track list's count error names the keyframe count's built-in.
        {"sequence_track_get_tracks", {}, "sequence_track_get_numkeyframes() - wrong number of arguments"},
        {"sequence_keyframe_new", {}, "sequencekeyframe_new() - requires a type parameter"},
        {"sequence_keyframedata_new", {}, "sequencekeyframedata_new() - requires a type parameter"},
        {"sequence_track_new", {}, "sequencetrack_new() - requires a type parameter"},
        {"sequence_instance_override_object", {0, 0},
         "sequence_instance_override_object() - wrong number of arguments"},
        // Invalid arguments.
        {"sequence_destroy", {Text("no such sequence")}, "sequence_destroy() - specified sequence not valid"},
        {"sequence_destroy", {made}, "sequence_destroy() - can't delete a sequence created in the IDE"},
        {"sequence_get", {Obj(Seq(made)->m_pMomentKeyframes)}, "sequence_get() - specified sequence not valid"},
        {"sequence_get_length", {7},
         "sequence_get_length argument 1 invalid reference to (sequence) - requested 7 max is 1"},
        {"sequence_instance_override_object", {Obj(Seq(made)), 0, 1},
         "sequence_instance_override_object() - specified sequence instance is not valid"},
        {"sequence_keyframe_new", {19}, "Unsupported keyframe type"},
        {"sequence_keyframe_new", {12}, "Unsupported keyframe type"},
        {"sequence_keyframedata_new", {8}, "Unsupported keyframe type"},
        {"sequence_keyframedata_new", {19}, "Unsupported keyframe type"},
        {"sequence_track_new", {12}, "Unsupported track type"},
        {"sequence_track_new", {15}, "Unsupported track type"},
        {"sequence_track_new", {20}, "Unsupported track type"},
    };
    for (const auto& c : cases) {
        // A fresh string for each row keeps one row's message from passing as the next one's. The
        // comparison is exact, punctuation included, and the built-in's name is printed to tell
        // the rows apart.
        std::string error;
        qwl::Value result = Call(c.name, c.args, &error);
        EXPECT_EQ(error, c.message) << c.name;
    }
    // The game data's sequence is kept.
    EXPECT_EQ(Num("sequence_exists", {made}), 1);
    // While errors are suppressed (a debugger watch) a wrong count still
    // raises, and a built-in given more arguments than it takes goes on.
    {
        // The suppression lasts to the end of this block, so the checks on the sequence's fields
        // after it run with errors handled normally again.
        ErrorSuppressScope quiet;
        // Three arguments are given where two are taken. The error is raised, yet the mode 2 is
        // still stored, as the check after the block shows; the 9 has no effect.
        test_support::CallBuiltin("sequence_loopmode", nullptr, {made, 2, 9});
        EXPECT_TRUE(g_ErrorPending);
        // This call is one argument short, so it has no length to store, and the length must read
        // 0 afterwards.
        test_support::CallBuiltin("sequence_length", nullptr, {made});
    }
    EXPECT_EQ(Seq(made)->m_playbackMode, 2);
    EXPECT_EQ(Seq(made)->m_length, 0.0f);
    // With errors not thrown the built-ins answer -1.
    for (const char* name : {"sequence_keyframe_new", "sequence_track_new"})
        EXPECT_EQ(RValue_ToReal(test_support::CallBuiltin(name, nullptr, {12}).get()), -1) << name;
}

TEST_F(SequenceBuiltins, DestroyedSequencesNoLongerExistAndGetFindsTheFirstByName)
{
    const double a = Create();
    // This sequence stays unnamed and sits between the two called "walk". It must outlive both
    // destroys, which shows that they hit only their own target.
    const double b = Create();
    const double c = Create();
    Call("sequence_name", {a, Text("walk")});
    Call("sequence_name", {c, Text("walk")});
    // Held across the destroys below, so that the object can still be passed to the built-ins once
    // its sequence has left the table.
    qwl::Value kept = Call("sequence_get", {c});
    // Both a and c are called "walk"; the search by name stops at a, which was made first.
    EXPECT_EQ(Call("sequence_get", {Text("walk")})->obj, Seq(a));
    EXPECT_EQ(Num("sequence_exists", {Obj(Seq(a))}), 1);

    // Destroying by name also takes the first match only. That is a, so c keeps its slot and its
    // name until it is destroyed through the kept object.
    Call("sequence_destroy", {Text("walk")});
    EXPECT_EQ(Num("sequence_exists", {a}), 0);
    EXPECT_EQ(Num("sequence_exists", {b}), 1);
    // A kept object of a destroyed sequence no longer exists either; nor does
    // a number past the table (no range error here).
    Call("sequence_destroy", {kept});
    EXPECT_EQ(Num("sequence_exists", {kept}), 0);
    EXPECT_EQ(Num("sequence_exists", {50}), 0);
    // A moment keyframe store is an object but not a sequence. sequence_exists answers 0 for it,
    // whereas sequence_get raises an error for the same kind of argument.
    EXPECT_EQ(Num("sequence_exists", {Obj(Seq(b)->m_pMomentKeyframes)}), 0);
    std::string error;
    // Both sequences of this name are gone by now, so the name that found a earlier finds nothing
    // and raises.
    Call("sequence_get", {Text("walk")}, &error);
    EXPECT_EQ(error, "sequence_get() - specified sequence not valid");
    // The freed slot is the next sequence's.
    EXPECT_EQ(Create(), a);
}

TEST_F(SequenceBuiltins, SettingsAreStoredAsTheyAreConverted)
{
    // All rows work on this one sequence in turn, so each setter overwrites what an earlier row
    // stored, and the last row leaves the mode at 7 for the playback part below.
    const double s = Create();
    // A length is cut to a whole number, not rounded, so 12.7 gives 12; negative lengths and
    // speeds become 0. A speed keeps its fraction, as 12.5 shows, and a loop mode is stored
    // without a range check.
    const struct {
        const char* setter;
        double value;
        const char* getter;
        double stored;
    } cases[] = {
        {"sequence_length", 12.7, "sequence_get_length", 12},   {"sequence_length", -4, "sequence_get_length", 0},
        {"sequence_fps", -5, "sequence_get_fps", 0},            {"sequence_fps", 12.5, "sequence_get_fps", 12.5},
        {"sequence_loopmode", 7, "sequence_get_loopmode", 7},
    };
    for (const auto& c : cases) {
        // The setters answer -1 on success too, so their result cannot tell a stored value from a
        // failed lookup. Only the getter on the next line can.
        EXPECT_EQ(Num(c.setter, {s, c.value}), -1) << c.setter;
        EXPECT_EQ(Num(c.getter, {s}), c.stored) << c.setter << " " << c.value;
    }
    qwl::Value name = Call("sequence_get_name", {s});
    EXPECT_STREQ(RValue_GetStringOrEmpty(name.get()), "");
    // Set through the object and read back through the new name: a name works for lookups as soon
    // as it is stored.
    Call("sequence_name", {Obj(Seq(s)), Text("intro")});
    name = Call("sequence_get_name", {Text("intro")});
    EXPECT_STREQ(RValue_GetStringOrEmpty(name.get()), "intro");

    // An unlisted mode leaves the head unwrapped past the end.
    Call("sequence_length", {s, 1});
    // At a game speed of 60 this gives one frame per step, so the head should pass 1, 2 and 3
    // while the length is only 1.
    Call("sequence_fps", {s, 60});
    Played played(Seq(s));
    for (int32_t i = 0; i < 3; ++i) played.Step();
    EXPECT_FLOAT_EQ(played.instance->m_headPosition, 3.0f);

    // A name or a free slot that names no sequence: -1, silently.
    Call("sequence_destroy", {s});
    // The number is still inside the table but its slot is empty. That gives -1 without an error,
    // unlike a number past the table's end, which raises the range error.
    EXPECT_EQ(Num("sequence_get_fps", {s}), -1);
    EXPECT_EQ(Num("sequence_get_length", {Text("intro")}), -1);
    EXPECT_EQ(Num("sequence_fps", {Text("intro"), 5}), -1);
}

TEST_F(SequenceBuiltins, TracksAreReadByIdOrObject)
{
    CSequence* sequence = Seq(Create());
    auto* group = new CSequenceGroupTrack();
    auto* a = new CSequenceRealTrack();
    auto* b = new CSequenceGraphicTrack();
    auto* linked = new CSequenceGraphicTrack();
    // The group gets a and b as sub-tracks, in that order. Neither is added to the sequence
    // itself, so both must be missing from the sequence's own track list.
    SetSubTracks(group, {a, b});
    SetTracks(sequence, {group, linked});
    String_Replace(&group->m_pName, "arm");
    AddKey<CGraphicTrackKey>(b, 0, 1, 1, [](CGraphicTrackKey*, int32_t) {});
    AddKey<CGraphicTrackKey>(b, 5, 1, 1, [](CGraphicTrackKey*, int32_t) {});
    // The link is made by track id, not by pointer. The linked track gets no keyframes of its own,
    // so a count of 2 can only come from b.
    linked->SetTag(new TagLink(b->m_id));
    CAnimCurve* curve = AnimCurve_Create(&g_AnimCurveTable);
    // Gives the curve to the track. sequence_track_get_animcurves lists such owned curves, as
    // references, where the track lists hold plain id numbers.
    a->AddOwnedCurve(curve);

    const double index = sequence->m_index;
    // Only the top level is listed, in list order. Tracks inside the group are reached with a
    // second call on the group, as the next check does.
    EXPECT_EQ(Reals("sequence_get_tracks", {index}), (std::vector<double>{1.0 * group->m_id, 1.0 * linked->m_id}));
    EXPECT_EQ(Reals("sequence_track_get_tracks", {Obj(group)}), (std::vector<double>{1.0 * a->m_id, 1.0 * b->m_id}));
    EXPECT_STREQ(RValue_GetStringOrEmpty(Call("sequence_track_get_name", {1.0 * group->m_id}).get()), "arm");
    EXPECT_STREQ(RValue_GetStringOrEmpty(Call("sequence_track_get_name", {Obj(a)}).get()), "");
    EXPECT_EQ(Num("sequence_track_get_type", {1.0 * group->m_id}), TRACK_GROUP);
    EXPECT_EQ(Num("sequence_track_get_numkeyframes", {Obj(b)}), 2);
    // A linked track counts the keyframes of the track it links to.
    EXPECT_EQ(Num("sequence_track_get_numkeyframes", {1.0 * linked->m_id}), 2);
    EXPECT_EQ(Num("sequence_track_get_numkeyframes", {Obj(group)}), 0);

    EXPECT_EQ(Refs("sequence_track_get_animcurves", {Obj(a)}, REFTYPE_ANIMCURVE), (std::vector<int32_t>{curve->m_index}));

    // A track id no live track has, or an object that is no track.
    for (const BuiltinArg& missing : {BuiltinArg(99999), BuiltinArg(Obj(sequence))}) {
        // The answer for a missing track depends on the built-in: the keyframe count and the
        // sub-track list give 0, while name, type and curves give -1. None of them raises an
        // error.
        EXPECT_EQ(Num("sequence_track_get_numkeyframes", {missing}), 0);
        EXPECT_EQ(Num("sequence_track_get_tracks", {missing}), 0);
        EXPECT_EQ(Num("sequence_track_get_name", {missing}), -1);
        EXPECT_EQ(Num("sequence_track_get_type", {missing}), -1);
        EXPECT_EQ(Num("sequence_track_get_animcurves", {missing}), -1);
    }
}

TEST_F(SequenceBuiltins, AKeyframeIsDescribedInAMapByItsTrackKind)
{
    auto* strings = new CSequenceStringTrack();
    // The keyframe starts at 4, lasts 2 and has its stretch flag set by the trailing 1. These
    // differ from each other so that swapped fields in the map would show.
    AddKey<CStringTrackKey>(strings, 4, 2, 1, [](CStringTrackKey* key, int32_t) { key->SetValue("hello"); }, 1);
    auto* text = new CSequenceTextTrack();
    AddKey<CTextTrackKey>(text, 0, 1, 1, [](CTextTrackKey* key, int32_t) {
        // Two alignments share this number: the low byte is the horizontal one and the next byte
        // the vertical one. So 0x0201 must come back as alignmentH 1 and alignmentV 2.
        key->m_alignment = 0x0201;
        key->m_wrap = 1;
        key->m_fontIndex = 3;
    });
    auto* real = new CSequenceRealTrack();
    // Both curves are in the table, but only the second is given to the track. The three keyframes
    // below combine the index and the embedded flag in different ways to tell the two lookups
    // apart.
    CAnimCurve* named = AnimCurve_Create(&g_AnimCurveTable);
    CAnimCurve* owned = AnimCurve_Create(&g_AnimCurveTable);
    real->AddOwnedCurve(owned);
    AddKey<CRealTrackKey>(real, 0, 1, 1, [&](CRealTrackKey* key, int32_t) { key->m_curveIndex = named->m_index; });
    AddKey<CRealTrackKey>(real, 1, 1, 1, [&](CRealTrackKey* key, int32_t) {
        key->m_value = 0.5f;
        key->m_curveIndex = owned->m_index;
        key->m_embeddedFlag = 1;
    });
    // This key claims an embedded curve but names one the track does not own. The lookup must not
    // fall back to the table, so the expected curve_index is -1.
    AddKey<CRealTrackKey>(real, 2, 1, 1, [&](CRealTrackKey* key, int32_t) {
        key->m_curveIndex = named->m_index;
        key->m_embeddedFlag = 1;
    });

    const double map = Num("sequence_track_get_keyframe", {Obj(strings), 0});
    // Stops the test here if no map was made, since the lookups below would otherwise run on -1.
    ASSERT_GE(map, 0);
    EXPECT_EQ(RValue_ToReal(MapValue(map, "key").get()), 4);
    EXPECT_EQ(RValue_ToReal(MapValue(map, "length").get()), 2);
    EXPECT_EQ(RValue_ToReal(MapValue(map, "stretch").get()), 1);
    EXPECT_EQ(RValue_ToReal(MapValue(map, "disabled").get()), 0);
    qwl::Value value = MapValue(map, "value");
    ASSERT_EQ(RValue_Kind(value.get()), VALUE_STRING);
    EXPECT_STREQ(RValue_GetStringOrEmpty(value.get()), "hello");

    // The text track is passed by its id, where the string track above was passed as an object;
    // both forms must reach the keyframe.
    const double textMap = Num("sequence_track_get_keyframe", {1.0 * text->m_id, 0});
    EXPECT_STREQ(RValue_GetStringOrEmpty(MapValue(textMap, "text").get()), "");
    EXPECT_EQ(RValue_ToReal(MapValue(textMap, "wrap").get()), 1);
    EXPECT_EQ(RValue_ToReal(MapValue(textMap, "alignmentV").get()), 2);
    EXPECT_EQ(RValue_ToReal(MapValue(textMap, "alignmentH").get()), 1);
    EXPECT_EQ(RValue_ToReal(MapValue(textMap, "font_index").get()), 3);

    // A curve index names the table's curve, or one the track owns when embedded.
    const double curveOf[] = {1.0 * named->m_index, 1.0 * owned->m_index, -1};
    for (int32_t k = 0; k < 3; ++k) {
        const double m = Num("sequence_track_get_keyframe", {Obj(real), 1.0 * k});
        EXPECT_EQ(RValue_ToReal(MapValue(m, "curve_index").get()), curveOf[k]) << k;
    }
    // The value is read from the second keyframe, which has both a value and a curve. 0.5 is exact
    // as a float, so a plain comparison is enough.
    EXPECT_EQ(RValue_ToReal(MapValue(Num("sequence_track_get_keyframe", {Obj(real), 1}), "value").get()), 0.5);
}

TEST_F(SequenceBuiltins, KeyframesOfKindsWithoutAMapOrOutOfRangeMakeNoMap)
{
    auto* frames = new CSequenceSpriteFramesTrack();
    AddKey<CSpriteFramesTrackKey>(frames, 0, 1, 1, [](CSpriteFramesTrackKey*, int32_t) {});
    auto* effect = new CSequenceAudioEffectTrack();
    AddKey<CAudioEffectTrackKey>(effect, 0, 1, 1, [](CAudioEffectTrackKey*, int32_t) {});
    auto* bools = new CSequenceBoolTrack();
    AddKey<CBoolTrackKey>(bools, 0, 1, 1, [](CBoolTrackKey*, int32_t) {});
    // A keyframe game code made and never gave a key.
    Store(bools)->AddKeyframe(3, 1, 0, 0, KeyChannelMap_Create());
    // A graphic track linked to a bool track's keys: the keys are not graphic keys.
    auto* graphic = new CSequenceGraphicTrack();
    // The keyframe is found through the link, but its keys are of the bool track's class. The
    // track kind and the key kind disagree, so no map may be built.
    graphic->SetTag(new TagLink(bools->m_id));

    // This map exists only for its number. If no failing call below makes a map, the first
    // successful one must get the number right after it.
    const double before = Num("ds_map_create", {});
    // The bool track has two keyframes, so -1 and 2 lie just outside the valid indexes on either
    // side, while index 1 is valid but its keyframe holds no key.
    const struct {
        OVObjectBase* track;
        double index;
    } cases[] = {
        {frames, 0},
        {new CSequenceClipMaskTrack(), 0},
        {new CSequenceGroupTrack(), 0},
        {effect, 0},
        {bools, -1},
        {bools, 2},
        {bools, 1},
        {graphic, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Num("sequence_track_get_keyframe", {Obj(c.track), c.index}), -1)
            << static_cast<CSequenceBaseTrack*>(c.track)->m_type << " at " << c.index;
    // None of them made a map.
    EXPECT_EQ(Num("sequence_track_get_keyframe", {Obj(bools), 0}), before + 1);
}

// A sequence nesting another twice lists the other's objects once; one that
// nests itself (through another) is not entered again.
TEST_F(SequenceBuiltins, GetObjectsListsEachObjectOnceAndSurvivesSelfNesting)
{
    CSequence* outer = Seq(Create());
    CSequence* inner = Seq(Create());
    // Builds an instance track with one keyframe per object, one frame long and placed at 0, 1, 2
    // and so on, so the keyframes keep the order of the list.
    const auto instances = [](std::initializer_list<int32_t> objects) {
        auto* track = new CSequenceInstanceTrack();
        float at = 0;
        for (const int32_t object : objects)
            AddKey<CInstanceTrackKey>(track, at++, 1, 1,
                                      [object](CInstanceTrackKey* key, int32_t) { key->m_objectIndex = object; });
        return track;
    };
    // The same layout for a sequence track: every keyframe names a nested sequence by number, and
    // a number may repeat or name no sequence at all.
    const auto nesting = [](std::initializer_list<int32_t> sequences) {
        auto* track = new CSequenceSequenceTrack();
        float at = 0;
        for (const int32_t index : sequences)
            AddKey<CSequenceTrackKey>(track, at++, 1, 1,
                                      [index](CSequenceTrackKey* key, int32_t) { key->m_sequenceIndex = index; });
        return track;
    };
    auto* group = new CSequenceGroupTrack();
    // Places objects one level down, so the search must also go into sub-tracks. Object 1 appears
    // in the inner sequence too and must not be listed twice.
    SetSubTracks(group, {instances({4, 1})});
    // The -1 names no object and 77 names no sequence; both must be passed over without an error.
    SetTracks(outer, {instances({3, -1}), nesting({inner->m_index, 77, inner->m_index}), group});
    // Closes the circle: inner nests outer, which nests inner, and inner also nests itself
    // directly.
    SetTracks(inner, {instances({1, 2}), nesting({outer->m_index, inner->m_index})});

    // Traced in track order: 3 from outer, then 1 and 2 from the first visit to inner, whose way
    // back to outer is not taken. The second inner adds nothing, and the group adds 4 but not
    // another 1.
    EXPECT_EQ(Refs("sequence_get_objects", {Obj(outer)}, REFTYPE_OBJECT), (std::vector<int32_t>{3, 1, 2, 4}));
    // Starting from inner gives 1 and 2, then outer adds 3 and 4. The order follows the walk and
    // is not sorted by index.
    EXPECT_EQ(Refs("sequence_get_objects", {1.0 * inner->m_index}, REFTYPE_OBJECT), (std::vector<int32_t>{1, 2, 3, 4}));

    // A chain of 40 sequences, each nesting the next twice: a sequence walked
    // whole is not walked again (else 2^40 walks).
    CSequence* next = Seq(Create());
    // The innermost sequence holds the only object. Each pass of the loop wraps the current
    // sequence in a new one, so next ends as the outermost and the walk has to go through all 40
    // levels to reach object 9.
    SetTracks(next, {instances({9})});
    for (int32_t i = 0; i < 40; ++i) {
        CSequence* chain = Seq(Create());
        SetTracks(chain, {nesting({next->m_index, next->m_index})});
        next = chain;
    }
    EXPECT_EQ(Refs("sequence_get_objects", {Obj(next)}, REFTYPE_OBJECT), (std::vector<int32_t>{9}));
}

TEST_F(SequenceBuiltins, NewObjectsAreEmptyObjectsOfTheirKind)
{
    // The numbers 8 to 12 are left out because they have no keyframe class to test here; 8 and 12
    // are among those expected to raise "Unsupported keyframe type" above.
    for (const int32_t kind : {1, 2, 3, 4, 5, 6, 7, 13, 14, 15, 16, 17, 18}) {
        qwl::Value keyframe = Call("sequence_keyframe_new", {1.0 * kind});
        ASSERT_EQ(RValue_Kind(keyframe.get()), VALUE_OBJECT) << kind;
        auto* made = static_cast<CKeyframeBase*>(keyframe->obj);
        EXPECT_EQ(made->m_objectKind, OBJECT_KIND_KEYFRAME);
        EXPECT_EQ(made->m_key, 0.0f);
        // A new keyframe must already own an empty channel map rather than a null pointer. The
        // assertion also protects the count on the next line.
        ASSERT_NE(made->m_pChannels, nullptr);
        EXPECT_EQ(made->m_pChannels->Count(), 0);

        qwl::Value data = Call("sequence_keyframedata_new", {1.0 * kind});
        ASSERT_EQ(RValue_Kind(data.get()), VALUE_OBJECT) << kind;
        EXPECT_EQ(data->obj->m_objectKind, OBJECT_KIND_TRACK_KEY);
    }
    // Checks the concrete class, which the object kind alone does not tell. The value from Call is
    // a temporary that lives until the end of the statement, so the pointer is used within it.
    EXPECT_NE(dynamic_cast<CTextTrackKey*>(Call("sequence_keyframedata_new", {17}).get()->obj), nullptr);
    EXPECT_NE(dynamic_cast<Keyframe<CMomentEventKey>*>(Call("sequence_keyframe_new", {16}).get()->obj), nullptr);

    // Track kinds differ from keyframe kinds: 8 to 11 and 19 can be made as tracks but are not in
    // the keyframe list, while 15 is a keyframe kind that is refused as a track.
    for (const int32_t kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 17, 18, 19}) {
        qwl::Value track = Call("sequence_track_new", {1.0 * kind});
        ASSERT_EQ(RValue_Kind(track.get()), VALUE_OBJECT) << kind;
        auto* made = static_cast<CSequenceBaseTrack*>(track->obj);
        EXPECT_EQ(made->m_type, kind);
        EXPECT_EQ(made->m_pParent, nullptr);
        // Among the listed kinds this is false just for 8 to 11, which must have no keyframe
        // store. For kind 10 both halves fail; for 19 the second one holds.
        const bool keyed = kind <= 7 || kind >= 13;
        EXPECT_EQ(made->GetKeyframeStore() != nullptr, keyed) << kind;
        if (keyed) {
            EXPECT_EQ(made->GetNumKeyframes(), 0);
        }
        // Reachable by its id until it is freed.
        EXPECT_EQ(Num("sequence_track_get_type", {1.0 * made->m_id}), kind);
    }
}

TEST_F(SequenceBuiltins, AnOverrideNamesTheObjectTheInstanceTrackMakes)
{
    CSequence* sequence = Seq(Create());
    auto* track = new CSequenceInstanceTrack();
    // The key names object 0 and lasts 60 frames from frame 0, so it is active at the first room
    // update, when the object is made.
    AddKey<CInstanceTrackKey>(track, 0, 60, 1, [](CInstanceTrackKey* key, int32_t) { key->m_objectIndex = 0; });
    SetTracks(sequence, {track});
    const double layer = Num("layer_create", {0, BuiltinArg(Text("Stage"))});
    const double element = Num("layer_sequence_create", {layer, 0, 0, 1.0 * sequence->m_index});
    qwl::Value instance = Call("layer_sequence_get_instance", {element});
    ASSERT_EQ(RValue_Kind(instance.get()), VALUE_OBJECT);

    // The override maps object 0 to object 1. It must be set before the room update below, because
    // that update is what creates the instance.
    EXPECT_EQ(Num("sequence_instance_override_object", {instance, 0, 1}), -1);
    Sequence_UpdateRoom(Room());
    auto* played = static_cast<CSequenceInstance*>(instance->obj);
    // Exactly one entry is required, since ForEach on an empty map would run no check and the test
    // would pass without proving anything.
    ASSERT_EQ(played->m_pInstanceMap->Count(), 1);
    played->m_pInstanceMap->ForEach([](const SequencePathKey&, const SequenceInstanceEntry& entry) {
        const CInstance* made = Instance_FindById(entry.instanceId);
        // Inside the lambda a failed assertion leaves only the lambda, not the test. That is
        // enough to keep the next line from reading a null pointer.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->i_objectindex, 1);
    });

    // An object past the object table is an invalid reference.
    std::string error;
    // The 9 is the second argument and the message says "argument 2", so arguments are counted
    // from 1 in these errors.
    Call("sequence_instance_override_object", {instance, 9, 1}, &error);
    EXPECT_EQ(error, "sequence_instance_override_object argument 2 invalid reference to (object) - requested 9 max is "
                     "3");
}

// The clip mask's mask or subject setter puts the new track in the old one's place.
TEST_F(SequenceBuiltins, ASubTrackIsReplacedInPlaceOrJoinsInFront)
{
    auto* mask = new CSequenceClipMaskTrack();
    auto* first = new CSequenceClipMask_MaskTrack();
    auto* subject = new CSequenceClipMask_SubjectTrack();
    SetSubTracks(mask, {first, subject});
    // Walks the list forward from the first sub-track. The limit of 8 keeps a list that loops back
    // on itself from hanging the test; it gives a wrong order instead, which the comparison
    // reports.
    const auto order = [mask] {
        std::vector<CSequenceBaseTrack*> tracks;
        for (CSequenceBaseTrack* t = mask->m_pFirstSubTrack; t != nullptr && tracks.size() < 8; t = t->m_pNext)
            tracks.push_back(t);
        return tracks;
    };

    auto* replacement = new CSequenceClipMask_SubjectTrack();
    // The last argument is the kind of track to take out, here the subject. The second track in
    // the list goes, and the replacement takes its position.
    SequenceTrack_ReplaceSubTrack(mask, replacement, TRACK_CLIPMASK_SUBJECT);
    EXPECT_EQ(order(), (std::vector<CSequenceBaseTrack*>{first, replacement}));
    // The walk above follows only the forward links, so the backward link and the parent's last
    // pointer are checked separately.
    EXPECT_EQ(replacement->m_pPrevious, first);
    EXPECT_EQ(mask->m_pLastSubTrack, replacement);
    // The old track is read after it was replaced, so the replacement must detach it with both
    // links cleared and must not free it at once.
    EXPECT_EQ(subject->m_pNext, nullptr);
    EXPECT_EQ(subject->m_pPrevious, nullptr);

    // The same track again changes nothing; a track already in the list
    // moves without leaving a loop behind.
    SequenceTrack_ReplaceSubTrack(mask, replacement, TRACK_CLIPMASK_SUBJECT);
    EXPECT_EQ(order(), (std::vector<CSequenceBaseTrack*>{first, replacement}));
    // The replacement now takes the place of the mask track while it is itself still in the list
    // behind it. It has to be unlinked from its old place first, which leaves it as the only
    // entry.
    SequenceTrack_ReplaceSubTrack(mask, replacement, TRACK_CLIPMASK_MASK);
    EXPECT_EQ(order(), (std::vector<CSequenceBaseTrack*>{replacement}));
    EXPECT_EQ(mask->m_pLastSubTrack, replacement);

    // Without a track of the kind, the new one joins in front as the mask's.
    auto* joined = new CSequenceClipMask_MaskTrack();
    // The remaining track went into the mask's place but is still of the subject kind. The search
    // goes by the track's own kind, so it finds no mask and removes nothing.
    SequenceTrack_ReplaceSubTrack(mask, joined, TRACK_CLIPMASK_MASK);
    EXPECT_EQ(order(), (std::vector<CSequenceBaseTrack*>{joined, replacement}));
    // Joining the list also sets the parent, which a newly made track does not have.
    EXPECT_EQ(joined->m_pParent, mask);
}

}  // namespace sequence_builtins_test
