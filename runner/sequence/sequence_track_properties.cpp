// The properties of tracks: kind, name and the parameter it drives, traits,
// sub-tracks, the invisible and disabled tags, the link and the keyframes it
// reaches; parameter tracks add their interpolation mode, clip masks their
// mask and subject sub-tracks. No setter marks the track changed: evaluation
// reads the fields as they are at its next update.
#include "runner/sequence/sequence_track_properties.h"

#include <iterator>

#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/hashing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/native_class.h"
#include "runner/core/object/object_base.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/script/argument_getters.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_parameter_names.h"
#include "runner/sequence/sequence_property_support.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Gives script code its view of a track: tables of getter and setter rows, one table shape per
// family of tracks, bound to a track by its InitScriptProperties. That call picks a class entry,
// and the class entry supplies the names, the rows and the slot in this shared array where the
// class's prototype is kept. Getters release the old result before storing a new one. The setters
// for lists check the whole incoming array before they touch the track, so a refused array leaves
// it as it was.
OVObjectBase* s_trackPrototypes[SEQUENCE_TRACK_CLASS_COUNT] = {};

// The property routines receive their object as a CInstance pointer, though it is really the
// track. Nothing is checked here, so the rows below may be bound to track objects only.
CSequenceBaseTrack* TrackSelf(CInstance* self) { return reinterpret_cast<CSequenceBaseTrack*>(self); }

void TrackSetReal(RValue& result, double value)
{
    // The slot may still hold a counted value such as a string or an array, so it is released
    // before being overwritten.
    RValue_Release(&result);
    RValue_InitReal(&result, value);
}

// The object, or -1 for none.
void TrackSetObject(RValue& result, OVObjectBase* object)
{
    RValue_Release(&result);
    if (object != nullptr)
        RValue_InitObject(&result, object);
    else
        RValue_InitReal(&result, -1.0);
}

// True, after the message, when an array property's index is out of range.
bool TrackIndexOutOfRange(int32_t at, int32_t count)
{
    // With 3 elements, 0 to 2 pass and 3 gives the message; with none, every index does.
    if (at >= 0 && at < count) return false;
    Error_Show("trying to access index %d from an array with %d elements", at, count);
    return true;
}

// Looks at direct sub-tracks only, in list order, so the earliest one of the type wins.
CSequenceBaseTrack* FirstSubTrackOfType(const CSequenceBaseTrack* track, int32_t type)
{
    for (CSequenceBaseTrack* sub = track->m_pFirstSubTrack; sub != nullptr; sub = sub->m_pNext)
        if (sub->m_type == type) return sub;
    return nullptr;
}

// Making a track a sub-track of itself or of one of its own sub-tracks would
// send every walk down the tree round for ever. A chain of parents that
// already runs in a circle counts as one the candidate is on.
bool IsSelfOrAncestor(const CSequenceBaseTrack* candidate, const CSequenceBaseTrack* track)
{
    const CSequenceBaseTrack* slow = track;
    uint32_t steps = 0;
    for (const CSequenceBaseTrack* at = track; at != nullptr; at = at->m_pParent) {
        if (at == candidate) return true;
        // The second pointer climbs one parent for every two steps of the first. It stays on
        // tracks the first has already visited, so it is not null here, and on a straight chain
        // the first never meets it again.
        if ((++steps & 1u) == 0) slow = slow->m_pParent;
        // Ends a circular chain. With A under B and B under A, starting at A: step 2 stands on B
        // with slow on B, step 3 stands on A again, whose parent B equals slow, and the answer is
        // true.
        if (steps > 1 && at->m_pParent == slow) return true;
    }
    return false;
}

void GetType(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // A getter finds a possible index at argument 0; a setter finds it at 1, since its value comes
    // first. Properties with a single value give up when there is one.
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    TrackSetReal(result, TrackSelf(self)->m_type);
}

void GetName(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    const char* name = TrackSelf(self)->m_pName;
    RValue_Release(&result);
    RValue_InitString(&result, name != nullptr ? name : "");
}

void SetName(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    CSequenceBaseTrack* track = TrackSelf(self);
    String_Replace(&track->m_pName, Arg_GetString(args, 0));
    // Has to follow the replacement: the call gets just the track, so the new name must already be
    // in place for the parameter to be worked out from it.
    SequenceTrack_ParameterFromName(track);
}

void GetSubType(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    TrackSetReal(result, TrackSelf(self)->m_subType);
}

void GetTraits(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    RValue_Release(&result);
    // Goes out as an int32 value, unlike type and subType, which go out as reals.
    RValue_InitInt32(&result, TrackSelf(self)->m_traits);
}

void SetTraits(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    TrackSelf(self)->m_traits = RValue_ToInt32(&args[0]);
}

void GetTracks(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const CSequenceBaseTrack* track = TrackSelf(self);
    int32_t count = 0;
    // Counted first because both forms need it: the whole list to size its array, a single element
    // to check its index.
    for (CSequenceBaseTrack* sub = track->m_pFirstSubTrack; sub != nullptr; sub = sub->m_pNext) ++count;
    const int64_t index = SequenceProperty_Index(argc, args, 0);
    if (index == ARRAY_INDEX_NO_INDEX) {
        // The script gets an array filled from the list, not the list itself, so the order of
        // sub-tracks changes only when an array is assigned back to the property.
        RValue* items = SequenceProperty_NewArray(&result, count);
        for (CSequenceBaseTrack* sub = track->m_pFirstSubTrack; sub != nullptr; sub = sub->m_pNext)
            RValue_InitObject(items++, sub);
        return;
    }
    const int32_t at = static_cast<int32_t>(index);
    if (TrackIndexOutOfRange(at, count)) return;
    CSequenceBaseTrack* sub = track->m_pFirstSubTrack;
    // The range check above guarantees the steps stay inside the list: index 2 of 3 follows two
    // links.
    for (int32_t i = 0; i < at; ++i) sub = sub->m_pNext;
    TrackSetObject(result, sub);
}

// Compares object pointers without looking at the kind of value, so the caller must already know
// that the items before this position are objects. SetTracks checks every entry first.
bool AppearsBefore(const RValue* items, int32_t at, const OVObjectBase* object)
{
    for (int32_t i = 0; i < at; ++i)
        if (items[i].obj == object) return true;
    return false;
}

// The sub-tracks become the array's tracks in array order. A track named
// twice keeps its first place; a track still in another list leaves it
// first; the track itself and the tracks above it are passed over.
void SetTracks(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    if (SequenceProperty_Index(argc, args, 1) != ARRAY_INDEX_NO_INDEX) {
        Error_Show("Can't currently set an individual element of the tracks property");
        return;
    }
    // A value that is not an array is ignored without a message.
    if (RValue_Kind(&args[0]) != VALUE_ARRAY || args[0].arr == nullptr) return;
    const RefArray* array = args[0].arr;
    const int32_t count = array->m_length;
    if (count > 0 && array->m_pItems == nullptr) {
        Error_Show("Invalid array passed to tracks property");
        return;
    }
    // All entries are checked before the list is touched, so one bad entry leaves the present
    // sub-tracks in place.
    for (int32_t i = 0; i < count; ++i) {
        if (SequenceProperty_ObjectOfKind<CSequenceBaseTrack>(&array->m_pItems[i], OBJECT_KIND_SEQUENCE_TRACK) ==
            nullptr) {
            Error_Show("Entry %d in array passed to tracks property is not a track", i);
            return;
        }
    }
    CSequenceBaseTrack* track = TrackSelf(self);
    // Emptying the list first is what drops sub-tracks missing from the array; an empty array
    // leaves the track with none.
    track->m_pFirstSubTrack = nullptr;
    track->m_pLastSubTrack = nullptr;
    // Runs backwards because tracks join at the front: for A, B, C the pushes are C, B, A, and the
    // list then reads A, B, C.
    for (int32_t i = count - 1; i >= 0; --i) {
        auto* sub = static_cast<CSequenceBaseTrack*>(array->m_pItems[i].obj);
        // For A, B, A the last entry is skipped, since A already stands at 0, and A keeps its
        // first place.
        if (AppearsBefore(array->m_pItems, i, sub) || IsSelfOrAncestor(sub, track)) continue;
        // Must come before the parent changes. Unlinking moves the list ends of the parent still
        // stored in the track; with the new parent stored first, the old one would keep ends
        // pointing at a track that has left.
        SequenceTrackList_Unlink(sub);
        sub->m_pParent = track;
        // The sub-track now refers to its parent, and the collector is told of the new reference,
        // holder first.
        GC_WriteBarrier(sub, track);
        SequenceTrackList_PushFront(&track->m_pFirstSubTrack, &track->m_pLastSubTrack, sub, track);
    }
}

// "visible" and "enabled" read 0 while the track carries the tag of the kind.
template <int32_t TagKind>
void GetTagged(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    TrackSetReal(result, TrackSelf(self)->FindTag(TagKind) != nullptr ? 0.0 : 1.0);
}

// A tag removed here is freed at once.
template <int32_t TagKind>
void SetTagged(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    CSequenceBaseTrack* track = TrackSelf(self);
    const bool on = RValue_ToBool(&args[0]);
    // An absent tag means the property is on, so this returns when the wanted state already holds.
    // Setting true on an untagged track stops here; setting false goes on and adds the tag.
    if (on == (track->FindTag(TagKind) == nullptr)) return;
    if (on) {
        track->RemoveTag(TagKind);
        return;
    }
    // Any kind other than invisible gets the disable tag, so a third on/off tag would need a
    // branch of its own.
    if constexpr (TagKind == TRACK_TAG_INVISIBLE)
        track->SetTag(new TagInvisible());
    else
        track->SetTag(new TagDisable());
}

void GetLinked(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    // Asks for the target, not for the tag: a link whose id names no existing track reads as 0.
    TrackSetReal(result, TrackSelf(self)->GetLinkedTrack() != nullptr ? 1.0 : 0.0);
}

void GetLinkedTrack(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    TrackSetObject(result, TrackSelf(self)->GetLinkedTrack());
}

// The store the keyframes belong to: that of the last track of the link
// chain when the track is linked, else its own; null for kinds without keys.
CKeyFrameStoreBase* KeyframesOf(CSequenceBaseTrack* track)
{
    return dynamic_cast<CKeyFrameStoreBase*>(track->ResolveKeyframeStore());
}

void GetKeyframes(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const CKeyFrameStoreBase* store = KeyframesOf(TrackSelf(self));
    // Checked before the index is looked at, so a track without keys gives -1 with or without one.
    if (store == nullptr) {
        TrackSetReal(result, -1.0);
        return;
    }
    const int64_t index = SequenceProperty_Index(argc, args, 0);
    if (index == ARRAY_INDEX_NO_INDEX) {
        RValue* items = SequenceProperty_NewArray(&result, store->m_count);
        for (int32_t i = 0; i < store->m_count; ++i) RValue_InitObject(&items[i], store->m_pKeyframes[i]);
        return;
    }
    const int32_t at = static_cast<int32_t>(index);
    if (TrackIndexOutOfRange(at, store->m_count)) return;
    TrackSetObject(result, store->m_pKeyframes[at]);
}

// Evaluation reads a store's keys as the store's own key class, so a
// keyframe made for another class would be read as something it is not.
template <typename... Keys>
bool KeyframeFitsStore(const CKeyFrameStoreBase* store, const CKeyframeBase* keyframe)
{
    // Tries the key classes in order and stops at the first whose store type matches; the comma
    // expression records the verdict and yields true to end the search. A colour keyframe offered
    // to a real store fails at the third class, and the rest are not tried. When no class matches,
    // the answer stays true.
    bool fits = true;
    (void)((dynamic_cast<const CKeyFrameStore<Keys>*>(store) != nullptr &&
            (fits = dynamic_cast<const Keyframe<Keys>*>(keyframe) != nullptr, true)) ||
           ...);
    return fits;
}

bool KeyframeFitsTrackStore(const CKeyFrameStoreBase* store, const CKeyframeBase* keyframe)
{
    // Every key class that has a store must be named here, because a store of an unnamed class
    // would accept any keyframe.
    return KeyframeFitsStore<CGraphicTrackKey, CAudioTrackKey, CRealTrackKey, CColorTrackKey, CBoolTrackKey,
                             CStringTrackKey, CSequenceTrackKey, CSpriteFramesTrackKey, CInstanceTrackKey,
                             CTextTrackKey, CParticleTrackKey, CAudioEffectTrackKey>(store, keyframe);
}

// The store takes the array's keyframes in array order (they are not sorted).
// The store counts as changed: parameter tracks keep the points they built
// from the keyframes until it does, and would go on showing dropped keys.
void SetKeyframes(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    if (SequenceProperty_Index(argc, args, 1) != ARRAY_INDEX_NO_INDEX) {
        Error_Show("Can't currently set an individual element of the keyframes property");
        return;
    }
    // On a linked track this is the store at the end of the link chain, so assigning keyframes
    // here changes them for that track and for others linked to it.
    CKeyFrameStoreBase* store = KeyframesOf(TrackSelf(self));
    if (store == nullptr) {
        Error_Show("Track data is corrupted");
        return;
    }
    if (RValue_Kind(&args[0]) != VALUE_ARRAY || args[0].arr == nullptr) return;
    const RefArray* array = args[0].arr;
    // An array without an item buffer counts as empty and clears the store, whereas the tracks
    // property refuses one that claims a length.
    const int32_t count = array->m_pItems != nullptr ? array->m_length : 0;
    // Nothing is written until each entry has proved to be a keyframe of the right class, so a
    // refused array leaves the store intact.
    for (int32_t i = 0; i < count; ++i) {
        const auto* keyframe = SequenceProperty_ObjectOfKind<CKeyframeBase>(&array->m_pItems[i], OBJECT_KIND_KEYFRAME);
        if (keyframe == nullptr || !KeyframeFitsTrackStore(store, keyframe)) {
            Error_Show("Invalid value found in keyframe array passed to keyframes property");
            return;
        }
    }
    // The buffer only grows, to a power of two: 5 keyframes ask for 8 slots. A shorter array
    // reuses the present buffer and just lowers the count.
    if (count > store->m_capacity) {
        const int32_t capacity = static_cast<int32_t>(Support_NextPow2(static_cast<uint32_t>(count)));
        store->m_pKeyframes = static_cast<CKeyframeBase**>(
            MM_ReAlloc(store->m_pKeyframes, sizeof(CKeyframeBase*) * static_cast<uint64_t>(capacity)));
        store->m_capacity = capacity;
    }
    store->m_count = count;
    for (int32_t i = 0; i < count; ++i) {
        store->m_pKeyframes[i] = static_cast<CKeyframeBase*>(array->m_pItems[i].obj);
        // The store now holds the keyframe, so the collector is told of each new reference.
        GC_WriteBarrier(store, store->m_pKeyframes[i]);
    }
    store->MarkDirty();
}

void GetInterpolation(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    // The cast holds because this row appears only in the table for real, colour and audio-effect
    // tracks; in the base table it would read past a plain track.
    TrackSetReal(result, reinterpret_cast<CSequenceParameterTrack*>(self)->m_interpolation);
}

void SetInterpolation(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    const int32_t mode = RValue_ToInt32(&args[0]);
    // Modes other than 0 and 1 are reported and the old mode stays.
    if (mode != 0 && mode != 1) {
        g_OutputConsole->Output("Trying to set interpolation property of track to out-of-bounds value %f\n",
                                RValue_ToReal(&args[0]));
        return;
    }
    reinterpret_cast<CSequenceParameterTrack*>(self)->m_interpolation = mode;
}

// The first sub-track of the type gives way, in its place, to the new one;
// without one the new track goes in front. The new track leaves the list it
// was in first.
template <int32_t Type>
void GetClipPart(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    // Mask and subject live in the ordinary sub-track list and are told apart by type alone, so
    // they also show up in the tracks property. A missing part reads as -1.
    TrackSetObject(result, FirstSubTrackOfType(TrackSelf(self), Type));
}

template <int32_t Type>
void SetClipPart(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    CSequenceBaseTrack* track = TrackSelf(self);
    auto* part = SequenceProperty_ObjectOfKind<CSequenceBaseTrack>(&args[0], OBJECT_KIND_SEQUENCE_TRACK);
    // A value that is no track is refused as well, so a part cannot be cleared by assigning -1; it
    // can only be replaced here. The ancestor test keeps the tree free of loops.
    if (part == nullptr || part->m_type != Type || IsSelfOrAncestor(part, track)) {
        Error_Show(Type == TRACK_CLIPMASK_MASK ? "Attempting to set mask track to an invalid value"
                                               : "Attempting to set subject track to an invalid value");
        return;
    }
    SequenceTrack_ReplaceSubTrack(track, part, Type);
}

// The ten rows shared by the three tables. A null in the last place means the property has no
// setter.
#define TRACK_ROWS                                                                                               \
    {"type", GetType, nullptr}, {"name", GetName, SetName}, {"subType", GetSubType, nullptr},                    \
        {"traits", GetTraits, SetTraits}, {"tracks", GetTracks, SetTracks},                                      \
        {"visible", GetTagged<TRACK_TAG_INVISIBLE>, SetTagged<TRACK_TAG_INVISIBLE>},                             \
        {"enabled", GetTagged<TRACK_TAG_DISABLE>, SetTagged<TRACK_TAG_DISABLE>}, {"linked", GetLinked, nullptr}, \
        {"linkedTrack", GetLinkedTrack, nullptr},                                                                \
    {                                                                                                            \
        "keyframes", GetKeyframes, SetKeyframes                                                                  \
    }

const NativePropertyRow kTrackRows[] = {TRACK_ROWS};
const NativePropertyRow kParameterTrackRows[] = {TRACK_ROWS, {"interpolation", GetInterpolation, SetInterpolation}};
const NativePropertyRow kClipMaskRows[] = {
    TRACK_ROWS,
    {"mask", GetClipPart<TRACK_CLIPMASK_MASK>, SetClipPart<TRACK_CLIPMASK_MASK>},
    {"subject", GetClipPart<TRACK_CLIPMASK_SUBJECT>, SetClipPart<TRACK_CLIPMASK_SUBJECT>}};

#undef TRACK_ROWS

// What is needed to bind one script class: its name, the name of its prototype, and its rows with
// their count.
struct TrackClass {
    const char* className;
    const char* prototypeName;
    const NativePropertyRow* rows;
    int32_t rowCount;
};

// The rows argument has to be the array itself, since std::size cannot count through a pointer.
// The counts come to 10, 11 and 12 for the three tables.
#define TRACK_CLASS(name, prototype, rows)                           \
    {                                                                \
        name, prototype, rows, static_cast<int32_t>(std::size(rows)) \
    }
// Indexed by SequenceTrackClass, as the prototype slots are, so the order must follow that enum; a
// swapped pair would give tracks the wrong properties.
const TrackClass kTrackClasses[SEQUENCE_TRACK_CLASS_COUNT] = {
    TRACK_CLASS("SequenceTrack", "SequenceTrackPrototype", kTrackRows),
    TRACK_CLASS("SequenceRealTrack", "SequenceRealTrackPrototype", kParameterTrackRows),
    TRACK_CLASS("SequenceColourTrack", "SequenceColourPrototype", kParameterTrackRows),
    TRACK_CLASS("SequenceAudioEffectTrack", "SequenceAudioEffectTrackPrototype", kParameterTrackRows),
    TRACK_CLASS("SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype", kClipMaskRows),
};
#undef TRACK_CLASS

}  // namespace

void SequenceTrack_MakeNativeClass(OVObjectBase* track, SequenceTrackClass trackClass)
{
    const TrackClass& data = kTrackClasses[trackClass];
    // The slot is passed by address so that the prototype can be kept there and shared by later
    // tracks of the class.
    SequenceObject_MakeNativeClass(track, &s_trackPrototypes[trackClass], data.className, data.prototypeName, data.rows,
                                   data.rowCount);
}

void SequenceTrackClasses_Reset()
{
    // Forgets the pointers without freeing the objects, which leaves the slots as they are at
    // start-up.
    for (OVObjectBase*& prototype : s_trackPrototypes) prototype = nullptr;
}

void CSequenceBaseTrack::InitScriptProperties() { SequenceTrack_MakeNativeClass(this, SEQUENCE_TRACK_CLASS_BASE); }

void CSequenceParameterTrack::InitScriptProperties()
{
    // Depends on m_type being set already. Called while it is still 0, this takes the default
    // branch and the track gets the plain class, without the interpolation property.
    switch (m_type) {
    case TRACK_REAL: SequenceTrack_MakeNativeClass(this, SEQUENCE_TRACK_CLASS_REAL); return;
    case TRACK_COLOUR: SequenceTrack_MakeNativeClass(this, SEQUENCE_TRACK_CLASS_COLOUR); return;
    case TRACK_AUDIO_EFFECT: SequenceTrack_MakeNativeClass(this, SEQUENCE_TRACK_CLASS_AUDIO_EFFECT); return;
    default: CSequenceBaseTrack::InitScriptProperties(); return;
    }
}

CSequenceClipMaskTrack::CSequenceClipMaskTrack()
{
    m_type = TRACK_CLIPMASK;
    // While the base constructor runs, a virtual call cannot reach this class's override, so the
    // clip-mask class is bound here, once the base part is complete.
    CSequenceClipMaskTrack::InitScriptProperties();
}

void CSequenceClipMaskTrack::InitScriptProperties()
{
    SequenceTrack_MakeNativeClass(this, SEQUENCE_TRACK_CLASS_CLIPMASK);
}
