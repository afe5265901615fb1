// The sequence built-ins that make objects for game code to fill (keyframes,
// key data and tracks of a kind, which belong to nothing until put in a
// list), and the override of the objects a sequence instance's instance
// tracks make.
#include <cstdint>
#include <type_traits>

#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/instance/object/object_def.h"
#include "runner/script/argument_getters.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_builtins.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_property_support.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Keyframe kinds of the sequence's own stores, which no track has.
constexpr int32_t kMessageKeyKind = 15;
// These share one switch with the track kinds, so a track kind given the value 15 or 16 and its
// own case there would fail to compile as a duplicate.
constexpr int32_t kMomentKeyKind = 16;

// make(Key*) for the key class of a track kind that has keys of its own
// making (every kind with keys but the audio-effect one); null otherwise.
template <typename Make>
OVObjectBase* ForKeyClass(int32_t kind, Make&& make)
{
    // The null pointers are type tags: make reads the key class from the argument's type and must
    // not dereference it. A new key class needs a case here before either keyframes or key data of
    // its kind can be made.
    switch (kind) {
    case TRACK_GRAPHIC: return make(static_cast<CGraphicTrackKey*>(nullptr));
    case TRACK_AUDIO: return make(static_cast<CAudioTrackKey*>(nullptr));
    case TRACK_REAL: return make(static_cast<CRealTrackKey*>(nullptr));
    case TRACK_COLOUR: return make(static_cast<CColorTrackKey*>(nullptr));
    case TRACK_BOOL: return make(static_cast<CBoolTrackKey*>(nullptr));
    case TRACK_STRING: return make(static_cast<CStringTrackKey*>(nullptr));
    case TRACK_SEQUENCE: return make(static_cast<CSequenceTrackKey*>(nullptr));
    case TRACK_SPRITE_FRAMES: return make(static_cast<CSpriteFramesTrackKey*>(nullptr));
    case TRACK_INSTANCE: return make(static_cast<CInstanceTrackKey*>(nullptr));
    case kMessageKeyKind: return make(static_cast<CMessageEventKey*>(nullptr));
    case kMomentKeyKind: return make(static_cast<CMomentEventKey*>(nullptr));
    case TRACK_TEXT: return make(static_cast<CTextTrackKey*>(nullptr));
    case TRACK_PARTICLE: return make(static_cast<CParticleTrackKey*>(nullptr));
    // The callers turn this null into their unsupported-type error.
    default: return nullptr;
    }
}

void ResultObject(RValue& result, OVObjectBase* object)
{
    // With a null object the result keeps the -1 its caller stored beforehand.
    if (object != nullptr) RValue_InitObject(&result, object);
}

}  // namespace

void F_SequenceKeyframeNew(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Stored first so that each early return below leaves -1 as the answer.
    RValue_InitReal(&result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 1, "sequencekeyframe_new() - requires a type parameter")) return;
    OVObjectBase* keyframe = ForKeyClass(Arg_GetInt32(args, 0), [](auto* tag) -> OVObjectBase* {
        using Key = std::remove_pointer_t<decltype(tag)>;
        // The lambda is instantiated once for each key class in the switch, so the keyframe's
        // element type is fixed at compile time although the kind arrives at run time.
        auto* made = new Keyframe<Key>();
        // The keyframe starts with a channel map of its own, and no key data is put into it here.
        made->m_pChannels = KeyChannelMap_Create();
        return made;
    });
    if (keyframe == nullptr) {
        Error_Show("Unsupported keyframe type");
        return;
    }
    ResultObject(result, keyframe);
}

void F_SequenceKeyframedataNew(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 1, "sequencekeyframedata_new() - requires a type parameter")) return;
    OVObjectBase* data = ForKeyClass(Arg_GetInt32(args, 0), [](auto* tag) -> OVObjectBase* {
        using Key = std::remove_pointer_t<decltype(tag)>;
        // For the classes declared with SEQUENCE_KEY_DATA_CLASS the constructor already runs
        // InitScriptProperties, so the new key needs no further setup to be visible to scripts.
        return new Key();
    });
    if (data == nullptr) {
        Error_Show("Unsupported keyframe type");
        return;
    }
    ResultObject(result, data);
}

void F_SequenceTrackNew(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 1, "sequencetrack_new() - requires a type parameter")) return;
    // Each kind's track comes with its empty store and its script class.
    CSequenceBaseTrack* track = SequenceTrack_Create(Arg_GetInt32(args, 0));
    // Which kinds can be made is decided by SequenceTrack_Create here, not by ForKeyClass, so the
    // kinds accepted by the track and keyframe built-ins are set in two places.
    if (track == nullptr) {
        Error_Show("Unsupported track type");
        return;
    }
    ResultObject(result, track);
}

void F_SequenceInstanceOverrideObject(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // No later line changes the result, so it is -1 after a successful override as well.
    RValue_InitReal(&result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 3, "sequence_instance_override_object() - wrong number of arguments")) return;
    auto* instance = SequenceProperty_ObjectOfKind<CSequenceInstance>(&args[0], OBJECT_KIND_SEQUENCE_INSTANCE);
    if (instance == nullptr) {
        Error_Show("sequence_instance_override_object() - specified sequence instance is not valid");
        return;
    }
    CSequence* sequence = SequenceManager::GetSequence(instance->m_sequenceIndex);
    // An instance whose sequence is no longer in the table is left alone without an error message.
    if (sequence == nullptr) return;
    const int32_t object = Arg_GetRefInRange(args, 1, REFTYPE_OBJECT, g_ObjectCount);
    const int32_t replacement = Arg_GetInt32(args, 2);
    // The walk over the tracks starts with the sequence on the path, so path keys taken during it
    // begin with that sequence. The pop afterwards puts the stack back as it was, which later
    // walks depend on.
    SequencePath_Push(sequence);
    SequenceInstance_BindInstanceTracks(instance, sequence->m_pFirstTrack, object, replacement, -1);
    SequencePath_Pop();
}
