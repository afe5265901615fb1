// The sequence built-ins that act on whole sequences: create, destroy, look
// up, the playback settings and name, the top-level tracks, and the objects
// the sequence's instance tracks make. A sequence the argument does not name
// leaves the result at -1 without a message, except in destroy and get.
#include "runner/sequence/sequence_builtins.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_property_support.h"
#include "runner/sequence/sequence_track.h"

bool SequenceBuiltin_CountIs(int32_t argc, int32_t wanted, const char* message)
{
    if (argc == wanted) return true;
    // The message goes through "%s", so a percent sign in it is not taken as a format directive.
    Error_Show("%s", message);
    // While errors are suppressed the built-in goes on with the arguments it
    // reads, but only when they are all there.
    return g_ErrorsSuppressed && argc > wanted;
}

// The value's kind picks the way. An object of another kind gives null at once and is not tried as
// a name or number. The caller must have checked that args[index] exists, which is why the
// built-ins test the count first.
CSequence* Sequence_ResolveArg(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    switch (RValue_Kind(value)) {
    case VALUE_OBJECT:
        // The kind tag is tested before the static_cast, which checks nothing itself.
        return value->obj != nullptr && value->obj->m_objectKind == OBJECT_KIND_SEQUENCE
                   ? static_cast<CSequence*>(value->obj)
                   : nullptr;
    case VALUE_STRING: return SequenceManager::FindSequenceByName(RValue_GetStringOrEmpty(value));
    default:
        return SequenceManager::GetSequence(
            Arg_GetRefInRange(args, index, REFTYPE_SEQUENCE, SequenceManager::s_sequenceLength));
    }
}

namespace {

// The keys of every keyframe of a store, channel by channel.
template <typename Key, typename Visit>
void ForEachKey(IKeyframeStore* store, Visit&& visit)
{
    auto* keys = static_cast<CKeyFrameStoreBase*>(store);
    if (keys == nullptr) return;
    for (int32_t k = 0; k < keys->m_count; ++k) {
        CKeyframeBase* keyframe = keys->m_pKeyframes[k];
        // An empty slot, or a keyframe without a channel map, is skipped and the walk goes on with
        // the next one.
        if (keyframe == nullptr || keyframe->m_pChannels == nullptr) continue;
        keyframe->m_pChannels->ForEach([&visit](int32_t, CTrackKeyBase* key) {
            // A key of another class (put in by game code) names nothing here.
            if (const auto* own = dynamic_cast<const Key*>(key)) visit(own);
        });
    }
}

// The sequences on the path are being walked; those done were walked whole
// and have nothing more to add.
struct CollectWalk {
    std::vector<const CSequence*> path;
    std::vector<const CSequence*> done;
    std::vector<int32_t>* objects;

    bool Skips(const CSequence* sequence) const
    {
        return std::find(path.begin(), path.end(), sequence) != path.end() ||
               std::find(done.begin(), done.end(), sequence) != done.end();
    }
};

// Siblings are walked by the loop, sub-tracks and nested sequences by recursion, all sharing one
// CollectWalk. Say A has two keys for B, and B has a key for A. The first key enters B with the
// path A, B; B's key for A is skipped because A is on the path; B then moves to done, so A's
// second key skips it too.
void CollectFromTracks(CSequenceBaseTrack* track, CollectWalk* walk)
{
    for (; track != nullptr; track = track->m_pNext) {
        if (track->m_type == TRACK_INSTANCE) {
            std::vector<int32_t>* objects = walk->objects;
            ForEachKey<CInstanceTrackKey>(track->GetKeyframeStore(), [objects](const CInstanceTrackKey* key) {
                const int32_t object = key->m_objectIndex;
                // An index of -1 names no object. The linear search keeps the list free of repeats
                // while preserving the order of discovery, which a set sorted by index would lose.
                if (object != -1 && std::find(objects->begin(), objects->end(), object) == objects->end())
                    objects->push_back(object);
            });
        } else if (track->m_type == TRACK_SEQUENCE) {
            ForEachKey<CSequenceTrackKey>(track->GetKeyframeStore(), [walk](const CSequenceTrackKey* key) {
                CSequence* nested = SequenceManager::GetSequence(key->m_sequenceIndex);
                if (nested == nullptr || walk->Skips(nested)) return;
                // The sequence must be on the path before its tracks are walked, or a cycle back
                // to it would recurse without end. It leaves the path and joins done only
                // afterwards, so Skips finds it in one of the two lists from here on.
                walk->path.push_back(nested);
                CollectFromTracks(nested->m_pFirstTrack, walk);
                walk->path.pop_back();
                walk->done.push_back(nested);
            });
        }
        // Done for a track of whatever type, since a group, for example, can hold instance tracks.
        // A track's own keys therefore come before those of its sub-tracks, and these before its
        // next sibling's.
        CollectFromTracks(track->m_pFirstSubTrack, walk);
    }
}

void SetReal(RValue& result, double value) { RValue_InitReal(&result, value); }

}  // namespace

void Sequence_CollectObjects(CSequence* sequence, std::vector<int32_t>* objects)
{
    if (sequence == nullptr) return;
    // The path starts with the sequence itself, so a key that nests it directly is already
    // skipped. Indexes the caller left in the list count as found and are not added again.
    CollectWalk walk{{sequence}, {}, objects};
    CollectFromTracks(sequence->m_pFirstTrack, &walk);
}

void F_SequenceCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetReal(result, -1.0);
    CSequence* sequence = SequenceManager::CreateSequence();
    if (sequence == nullptr) {
        Error_Show("sequence_create() - could not create new sequence");
        return;
    }
    // The -1 is replaced only once there is a sequence to return.
    RValue_InitObject(&result, sequence);
}

void F_SequenceDestroy(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetReal(result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 1, "sequence_destroy() - requires a sequence ID or object")) return;
    CSequence* sequence = Sequence_ResolveArg(args, 0);
    if (sequence == nullptr) {
        Error_Show("sequence_destroy() - specified sequence not valid");
        return;
    }
    // SEQN_Load sets this flag on the sequences it adds from the game data; they are refused here
    // before the manager is asked to remove anything.
    if (sequence->m_fromGameData != 0) {
        Error_Show("sequence_destroy() - can't delete a sequence created in the IDE");
        return;
    }
    // The result stays -1 after a successful destroy as well, so it does not tell success from
    // failure.
    SequenceManager::DestroySequence(sequence);
}

void F_SequenceExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetReal(result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 1, "sequence_exists() - requires a sequence ID or struct")) return;
    bool exists;
    if (RValue_Kind(&args[0]) == VALUE_OBJECT) {
        const OVObjectBase* object = args[0].obj;
        exists = object != nullptr && object->m_objectKind == OBJECT_KIND_SEQUENCE &&
                 SequenceManager::ContainsSequence(object);
    } else {
        // No range check and no lookup by name: a string is read as a reference.
        const int32_t index = Arg_GetRefInRange(args, 0, REFTYPE_SEQUENCE, SequenceManager::s_sequenceLength,
                                                nullptr, true);
        exists = SequenceManager::GetSequence(index) != nullptr;
    }
    // Once the count check has passed the answer is 1 or 0; -1 remains only when that check stops
    // the call.
    SetReal(result, exists ? 1.0 : 0.0);
}

void F_SequenceGet(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetReal(result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 1, "sequence_get() - requires a sequence ID")) return;
    CSequence* sequence = Sequence_ResolveArg(args, 0);
    if (sequence == nullptr) {
        Error_Show("sequence_get() - specified sequence not valid");
        return;
    }
    // Returns the sequence object itself, so a number or a name passed in comes back as the
    // struct.
    RValue_InitObject(&result, sequence);
}

// Like the other setters below, this leaves the result at -1 even when the value is stored, and
// reads the second argument only after the first has named a sequence.
void F_SequenceLength(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetReal(result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 2, "sequence_length() - wrong number of arguments")) return;
    CSequence* sequence = Sequence_ResolveArg(args, 0);
    if (sequence == nullptr) return;
    // The length is read as an integer and held at 0 or above before it becomes a float: -5 is
    // stored as 0, 60 as 60.0.
    sequence->m_length = static_cast<float>(std::max(0, Arg_GetInt32(args, 1)));
}

void F_SequenceFps(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetReal(result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 2, "sequence_fps() - wrong number of arguments")) return;
    CSequence* sequence = Sequence_ResolveArg(args, 0);
    if (sequence == nullptr) return;
    const float fps = Arg_GetFloat(args, 1);
    // Written as a test for greater than 0 so that a NaN, which fails every such comparison,
    // becomes 0 just like a negative speed.
    sequence->m_playbackSpeed = fps > 0.0f ? fps : 0.0f;
}

void F_SequenceLoopmode(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetReal(result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 2, "sequence_loopmode() - wrong number of arguments")) return;
    CSequence* sequence = Sequence_ResolveArg(args, 0);
    if (sequence == nullptr) return;
    sequence->m_playbackMode = Arg_GetInt32(args, 1);
}

void F_SequenceName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetReal(result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 2, "sequence_name() - wrong number of arguments")) return;
    CSequence* sequence = Sequence_ResolveArg(args, 0);
    if (sequence == nullptr) return;
    sequence->SetName(Arg_GetString(args, 1));
}

namespace {

// A getter of one field: the count checked, the sequence resolved, the field written.
template <typename Write>
void GetField(RValue& result, int32_t argc, const RValue* args, const char* message, Write&& write)
{
    // The -1 stands unless write replaces it. The callback runs before this function returns, so
    // the getters' lambdas can hold the result by reference.
    SetReal(result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 1, message)) return;
    const CSequence* sequence = Sequence_ResolveArg(args, 0);
    if (sequence != nullptr) write(*sequence);
}

}  // namespace

void F_SequenceGetLength(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetField(result, argc, args, "sequence_get_length() - wrong number of arguments",
             [&result](const CSequence& s) { SetReal(result, s.m_length); });
}

void F_SequenceGetFps(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetField(result, argc, args, "sequence_get_fps() - wrong number of arguments",
             [&result](const CSequence& s) { SetReal(result, s.m_playbackSpeed); });
}

void F_SequenceGetLoopmode(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetField(result, argc, args, "sequence_get_loopmode() - wrong number of arguments",
             [&result](const CSequence& s) { SetReal(result, s.m_playbackMode); });
}

void F_SequenceGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetField(result, argc, args, "sequence_get_name() - wrong number of arguments", [&result](const CSequence& s) {
        // An unnamed sequence gives an empty string, which keeps it apart from the -1 of an
        // argument that names no sequence.
        RValue_InitString(&result, s.m_pName != nullptr ? s.m_pName : "");
    });
}

void F_SequenceGetTracks(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetField(result, argc, args, "sequence_get_tracks() - wrong number of arguments", [&result](const CSequence& s) {
        // The array is made with its final size, so the list is counted first and walked again to
        // fill it. Both loops must visit the same tracks, or items would run past the end or leave
        // elements unfilled. Sub-tracks are not included, and a sequence without tracks gives an
        // array of size 0.
        int32_t count = 0;
        for (const CSequenceBaseTrack* track = s.m_pFirstTrack; track != nullptr; track = track->m_pNext) ++count;
        RValue* items = SequenceProperty_NewArray(&result, count);
        for (const CSequenceBaseTrack* track = s.m_pFirstTrack; track != nullptr; track = track->m_pNext)
            RValue_InitReal(items++, track->m_id);
    });
}

void F_SequenceGetObjects(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // GetField is not used here because it hands out a const sequence, while
    // Sequence_CollectObjects takes a non-const one.
    SetReal(result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 1, "sequence_get_objects() - wrong number of arguments")) return;
    CSequence* sequence = Sequence_ResolveArg(args, 0);
    if (sequence == nullptr) return;
    // The number of distinct objects is known only after the whole walk, so they are gathered in a
    // vector before the array is sized.
    std::vector<int32_t> objects;
    Sequence_CollectObjects(sequence, &objects);
    RValue* items = SequenceProperty_NewArray(&result, static_cast<int32_t>(objects.size()));
    // The elements are object references, not plain numbers like the track ids of
    // F_SequenceGetTracks.
    for (const int32_t object : objects) RValue_InitRefTyped(items++, REFTYPE_OBJECT, object);
}
