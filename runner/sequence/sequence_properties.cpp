// The properties of sequences: name, playback settings, origin, volume, the
// message and moment keyframes and the top-level tracks. No setter marks the
// sequence changed: playback reads the fields as they are at its next update.
#include "runner/sequence/sequence_properties.h"

#include <iterator>

#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/native_class.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/script/argument_getters.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_keyframe_properties.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_property_support.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Null until the class exists. Nothing here assigns it anything but null; Sequence_MakeNativeClass
// passes its address on, so the routine it calls can fill it in for later sequences.
OVObjectBase* s_sequencePrototype = nullptr;

// The getters and setters receive their owner as a CInstance*, but for this class it is the
// CSequence itself. The cast checks nothing, so these functions may only be listed for objects
// that really are sequences.
CSequence* SeqSelf(CInstance* self) { return reinterpret_cast<CSequence*>(self); }

// The old value of the result is released first, as RValue_InitReal is used here to fill a slot
// that no longer owns anything.
void SeqSetReal(RValue& result, double value)
{
    RValue_Release(&result);
    RValue_InitReal(&result, value);
}

// A sequence without a name reads as an empty string, so game code gets a string in either case. A
// refused index leaves the result as it was.
void SeqGetName(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    RValue_Release(&result);
    RValue_InitString(&result, SeqSelf(self)->m_pName != nullptr ? SeqSelf(self)->m_pName : "");
}

// A setter's value is args[0] and its index args[1], hence the 1 given to RefusesIndex where the
// getters give 0. A call without a value changes nothing.
void SeqSetName(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    String_Replace(&SeqSelf(self)->m_pName, Arg_GetString(args, 0));
}

// Settings that take whole numbers from 0 to a limit; others are refused
// with a warning that names the property.
template <int32_t CSequence::*Field, int32_t Limit>
void SeqGetSetting(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    SeqSetReal(result, SeqSelf(self)->*Field);
}

// The value is turned into a whole number before the range test, and both ends are allowed: with
// Limit 2, the values 0, 1 and 2 are stored, while -1 and 3 print the warning and leave the field
// alone. The warning prints the number as it was given, before that conversion. A field added to
// the table needs its own name in the message, as each one other than m_playbackMode is reported
// as playbackSpeedType.
template <int32_t CSequence::*Field, int32_t Limit>
void SeqSetSetting(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    const int32_t value = RValue_ToInt32(&args[0]);
    if (value < 0 || value > Limit) {
        g_OutputConsole->Output("Trying to set %s property of sequence to out-of-bounds value %f\n",
                                Field == &CSequence::m_playbackMode ? "loopmode" : "playbackSpeedType",
                                RValue_ToReal(&args[0]));
        return;
    }
    SeqSelf(self)->*Field = value;
}

// Length and volume use AtZero; playback speed and the origins use None, so they may be negative.
enum class SeqFloor { None, AtZero };

template <float CSequence::*Field>
void SeqGetFloat(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    SeqSetReal(result, SeqSelf(self)->*Field);
}

// SeqFloor::AtZero stores a value that is not above 0 (a NaN too) as 0; the
// length keeps a NaN, as only values below 0 are raised.
template <float CSequence::*Field, SeqFloor Rule>
void SeqSetFloat(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    float value = static_cast<float>(RValue_ToReal(&args[0]));
    if (Rule == SeqFloor::AtZero) {
        // The length and the other floored field differ only for NaN, for which every comparison
        // is false: value < 0 fails and the length keeps it, while !(value > 0) holds and the
        // volume becomes 0. For -2.5 both store 0.
        if (Field == &CSequence::m_length ? value < 0.0f : !(value > 0.0f)) value = 0.0f;
    }
    SeqSelf(self)->*Field = value;
}

// Converts the typed store pointer to its common base, so the keyframe getter and setter can share
// one body whatever class of key the store holds.
template <typename Store>
CKeyFrameStoreBase* SeqStoreOf(CSequence* sequence, Store* CSequence::*field)
{
    return sequence->*field;
}

// Builds a new array at each read, so changing that array does not change the store, though its
// elements refer to the same key objects. An index is refused as for a scalar property, and a
// sequence without a store reads as -1.
template <typename Store, Store* CSequence::*Field>
void SeqGetKeyframes(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    CKeyFrameStoreBase* store = SeqStoreOf(SeqSelf(self), Field);
    if (store == nullptr) {
        SeqSetReal(result, -1.0);
        return;
    }
    // The cast does not adjust the pointers, so it relies on the OVObjectBase part of a key being
    // at the key's very start.
    Sequence_MakeObjectArray(&result, reinterpret_cast<OVObjectBase* const*>(store->m_pKeyframes), store->m_count);
}

// Replaces the whole set of keys at once. An index is refused first, then a missing store, and
// only then does KeyframeStore_ReplaceKeyframes receive the value, whose type has not been checked
// here.
template <typename Store, Store* CSequence::*Field>
void SeqSetKeyframes(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    if (SequenceProperty_Index(argc, args, 1) != ARRAY_INDEX_NO_INDEX) {
        Error_Show("Can't currently set an individual element of the keyframes property");
        return;
    }
    CKeyFrameStoreBase* store = SeqStoreOf(SeqSelf(self), Field);
    if (store == nullptr) {
        Error_Show("Sequence data is corrupted");
        return;
    }
    KeyframeStore_ReplaceKeyframes(store, &args[0]);
}

// The list keeps no count, so it is walked once to get one. Without an index the result is a new
// array in list order, empty when there are no tracks; with one it is that single track.
void SeqGetTracks(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    int32_t count = 0;
    for (CSequenceBaseTrack* track = SeqSelf(self)->m_pFirstTrack; track != nullptr; track = track->m_pNext) ++count;
    const int64_t index = SequenceProperty_Index(argc, args, 0);
    if (index == ARRAY_INDEX_NO_INDEX) {
        RValue* items = SequenceProperty_NewArray(&result, count);
        for (CSequenceBaseTrack* track = SeqSelf(self)->m_pFirstTrack; track != nullptr; track = track->m_pNext)
            RValue_InitObject(items++, track);
        return;
    }
    const int32_t at = static_cast<int32_t>(index);
    // With three tracks, 0 to 2 are accepted and 3 gives the error. The test also keeps the walk
    // below from stepping past the last track.
    if (at < 0 || at >= count) {
        Error_Show("trying to access index %d from an array with %d elements", at, count);
        return;
    }
    CSequenceBaseTrack* track = SeqSelf(self)->m_pFirstTrack;
    for (int32_t i = 0; i < at; ++i) track = track->m_pNext;
    RValue_Release(&result);
    RValue_InitObject(&result, track);
}

// Works in two passes: the first checks every entry, the second rebuilds the list. A value that is
// not an array is ignored without an error, and an empty array leaves the sequence with no tracks.
void SeqSetTracks(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    if (SequenceProperty_Index(argc, args, 1) != ARRAY_INDEX_NO_INDEX) {
        Error_Show("Can't currently set an individual element of the tracks property");
        return;
    }
    if (RValue_Kind(&args[0]) != VALUE_ARRAY || args[0].arr == nullptr) return;
    const RefArray* array = args[0].arr;
    const int32_t count = array->m_length;
    if (count > 0 && array->m_pItems == nullptr) {
        Error_Show("Invalid array passed to tracks property");
        return;
    }
    // Nothing has been changed yet, so one bad entry leaves the old tracks in place. The check
    // also makes the unchecked cast in the second pass valid.
    for (int32_t i = 0; i < count; ++i) {
        if (SequenceProperty_ObjectOfKind<CSequenceBaseTrack>(&array->m_pItems[i], OBJECT_KIND_SEQUENCE_TRACK) ==
            nullptr) {
            Error_Show("Entry %d in array passed to tracks property is not a track", i);
            return;
        }
    }
    CSequence* sequence = SeqSelf(self);
    // Only the two ends are cleared; the old tracks still hold their links to each other.
    sequence->m_pFirstTrack = nullptr;
    sequence->m_pLastTrack = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        auto* track = static_cast<CSequenceBaseTrack*>(array->m_pItems[i].obj);
        // A track can stand in the list once only, as it has a single pair of links. For [a, b, a]
        // the second a is skipped.
        if (SequenceTrackList_Contains(sequence->m_pFirstTrack, track)) continue;
        // Must come before the push, which overwrites the track's own links without looking at the
        // neighbours it had.
        SequenceTrackList_Unlink(track);
        SequenceTrackList_PushFront(&sequence->m_pFirstTrack, &sequence->m_pLastTrack, track, sequence);
    }
}

using SeqMessageStore = CKeyFrameStore<CMessageEventKey>;
using SeqMomentStore = CKeyFrameStore<CMomentEventKey>;

// Each row gives the script name, the getter and the setter. Both functions of a row must name the
// same field, and for a setting the same limit; the compiler does not compare them.
const NativePropertyRow kSequenceProperties[] = {
    {"name", SeqGetName, SeqSetName},
    {"loopmode", SeqGetSetting<&CSequence::m_playbackMode, 2>, SeqSetSetting<&CSequence::m_playbackMode, 2>},
    {"playbackSpeed", SeqGetFloat<&CSequence::m_playbackSpeed>, SeqSetFloat<&CSequence::m_playbackSpeed, SeqFloor::None>},
    {"playbackSpeedType", SeqGetSetting<&CSequence::m_playbackSpeedType, 1>,
     SeqSetSetting<&CSequence::m_playbackSpeedType, 1>},
    {"length", SeqGetFloat<&CSequence::m_length>, SeqSetFloat<&CSequence::m_length, SeqFloor::AtZero>},
    {"xorigin", SeqGetFloat<&CSequence::m_xOrigin>, SeqSetFloat<&CSequence::m_xOrigin, SeqFloor::None>},
    {"yorigin", SeqGetFloat<&CSequence::m_yOrigin>, SeqSetFloat<&CSequence::m_yOrigin, SeqFloor::None>},
    {"volume", SeqGetFloat<&CSequence::m_volume>, SeqSetFloat<&CSequence::m_volume, SeqFloor::AtZero>},
    {"messageEventKeyframes", SeqGetKeyframes<SeqMessageStore, &CSequence::m_pMessageEventKeyframes>,
     SeqSetKeyframes<SeqMessageStore, &CSequence::m_pMessageEventKeyframes>},
    {"momentKeyframes", SeqGetKeyframes<SeqMomentStore, &CSequence::m_pMomentKeyframes>,
     SeqSetKeyframes<SeqMomentStore, &CSequence::m_pMomentKeyframes>},
    {"tracks", SeqGetTracks, SeqSetTracks},
};

}  // namespace

// The row count is taken from the table itself, so a new property needs only its row.
void Sequence_MakeNativeClass(CSequence* sequence)
{
    SequenceObject_MakeNativeClass(sequence, &s_sequencePrototype, "Sequence", "SequencePrototype",
                                   kSequenceProperties, static_cast<int32_t>(std::size(kSequenceProperties)));
}

// Only forgets the pointer; the prototype object is not freed here. The prototype of sequence
// instances is dropped by the same call, so callers need not do it separately.
void SequenceClasses_Reset()
{
    s_sequencePrototype = nullptr;
    SequenceInstanceClass_Reset();
}

// SequenceProperty_NewArray releases what the result held, so callers must not release it first.
// Its slots are already cleared, and exactly count of them are filled.
void Sequence_MakeObjectArray(RValue* result, OVObjectBase* const* objects, int32_t count)
{
    RValue* items = SequenceProperty_NewArray(result, count);
    for (int32_t i = 0; i < count; ++i) RValue_InitObject(&items[i], objects[i]);
}
