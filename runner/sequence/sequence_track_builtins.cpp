// The sequence built-ins that read a track: its name, kind, owned curves,
// keyframe count, sub-tracks, and one keyframe described in a ds_map. A track
// the argument does not name leaves the starting result without a message.
#include <cstdint>
#include <iterator>

#include "runner/collections/ds_entry_points.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_builtins.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_property_support.h"
#include "runner/sequence/sequence_track.h"

// Answers script queries about a track by turning the first argument into a track pointer and
// copying out plain values: numbers, text, arrays or the id of a new map. The simple getters go
// through TrackOf, which stores the starting result, checks the argument count and resolves the
// track; they overwrite that result once a track is found. The keyframe built-in does those steps
// itself, with an index to check as well, then reads the key through the track's link chain and
// lets KindPairs add the values of the kind.
CSequenceBaseTrack* SequenceTrack_ResolveArg(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    // An object argument is settled here, as a track or as null. A struct of another kind does not
    // fall through to be read as a number and matched against the ids.
    if (RValue_Kind(value) == VALUE_OBJECT)
        return value->obj != nullptr && value->obj->m_objectKind == OBJECT_KIND_SEQUENCE_TRACK
                   ? static_cast<CSequenceBaseTrack*>(value->obj)
                   : nullptr;
    const int32_t id = Arg_GetInt32(args, index);
    // Without a table no id can name a track, and Find would be called through a null pointer.
    if (g_SequenceTrackMap == nullptr) return nullptr;
    CSequenceBaseTrack** found = g_SequenceTrackMap->Find(id);
    return found != nullptr ? *found : nullptr;
}

// Matches the curve's own m_index, not its place in the array: a curve with index 7 in slot 0 is
// found by 7, not by 0. Slots may be null and are stepped over.
CAnimCurve* SequenceTrack_FindEmbeddedCurve(const CSequenceBaseTrack* track, int32_t curveId)
{
    for (int32_t i = 0; i < track->m_ownedCurveCount; ++i) {
        CAnimCurve* curve = track->m_pOwnedCurves[i];
        if (curve != nullptr && curve->m_index == curveId) return curve;
    }
    return nullptr;
}

namespace {

// The count checked and the track resolved; null (the result left at start)
// when either fails.
CSequenceBaseTrack* TrackOf(RValue& result, double start, int32_t argc, const RValue* args, int32_t wanted,
                            const char* message)
{
    // Stored before the checks, so both ways of failing leave the caller a defined value.
    RValue_InitReal(&result, start);
    if (!SequenceBuiltin_CountIs(argc, wanted, message)) return nullptr;
    return SequenceTrack_ResolveArg(args, 0);
}

// Walks the sibling chain twice, once to size the array and once to fill it, so the list must not
// change in between. A null first gives a count of 0 and nothing is written.
void IdArray(RValue& result, const CSequenceBaseTrack* first)
{
    int32_t count = 0;
    for (const CSequenceBaseTrack* track = first; track != nullptr; track = track->m_pNext) ++count;
    RValue* items = SequenceProperty_NewArray(&result, count);
    for (const CSequenceBaseTrack* track = first; track != nullptr; track = track->m_pNext)
        RValue_InitReal(items++, track->m_id);
}

// The index of the curve a real key follows: the table's curve, or one the
// track owns when the key's curve is embedded; -1 for none.
double CurveIndexOf(const CSequenceBaseTrack* track, const CRealTrackKey* key)
{
    if (key->m_curveIndex == -1) return -1.0;
    // The flag decides where the index has meaning: 0 looks in the shared curve table, another
    // value looks among the curves this track owns.
    const CAnimCurve* curve = key->m_embeddedFlag == 0 ? AnimCurve_Get(&g_AnimCurveTable, key->m_curveIndex)
                                                       : SequenceTrack_FindEmbeddedCurve(track, key->m_curveIndex);
    // An index whose curve cannot be found is reported as -1, not passed on as the key stores it.
    return curve != nullptr ? curve->m_index : -1.0;
}

// The map's pairs after the four every keyframe has, by track kind; the
// count, or -1 when the key is not of the kind's class (a track linked to
// one of another kind, or a key put in by game code).
int32_t KindPairs(const CSequenceBaseTrack* track, const CTrackKeyBase* data, DsMapPair* pairs)
{
    switch (track->m_type) {
    case TRACK_GRAPHIC: {
        const auto* key = dynamic_cast<const CGraphicTrackKey*>(data);
        if (key == nullptr) return -1;
        pairs[0] = {"sprite_index", static_cast<double>(key->m_spriteIndex), nullptr};
        return 1;
    }
    case TRACK_AUDIO: {
        const auto* key = dynamic_cast<const CAudioTrackKey*>(data);
        if (key == nullptr) return -1;
        pairs[0] = {"sound_index", static_cast<double>(key->m_soundIndex), nullptr};
        pairs[1] = {"emitter_index", static_cast<double>(key->m_emitterIndex), nullptr};
        pairs[2] = {"mode", static_cast<double>(key->m_playbackMode), nullptr};
        return 3;
    }
    case TRACK_REAL: {
        const auto* key = dynamic_cast<const CRealTrackKey*>(data);
        if (key == nullptr) return -1;
        pairs[0] = {"value", static_cast<double>(key->m_value), nullptr};
        pairs[1] = {"curve_index", CurveIndexOf(track, key), nullptr};
        return 2;
    }
    case TRACK_COLOUR: {
        const auto* key = dynamic_cast<const CColorTrackKey*>(data);
        if (key == nullptr) return -1;
        pairs[0] = {"value", static_cast<double>(key->m_colour), nullptr};
        return 1;
    }
    case TRACK_BOOL: {
        const auto* key = dynamic_cast<const CBoolTrackKey*>(data);
        if (key == nullptr) return -1;
        pairs[0] = {"value", key->m_value != 0 ? 1.0 : 0.0, nullptr};
        return 1;
    }
    case TRACK_STRING: {
        const auto* key = dynamic_cast<const CStringTrackKey*>(data);
        if (key == nullptr) return -1;
        // A null string becomes empty text, because a null third member is what the number pairs
        // carry.
        pairs[0] = {"value", 0.0, key->m_value != nullptr ? key->m_value : ""};
        return 1;
    }
    case TRACK_SEQUENCE: {
        const auto* key = dynamic_cast<const CSequenceTrackKey*>(data);
        if (key == nullptr) return -1;
        pairs[0] = {"sequence_index", static_cast<double>(key->m_sequenceIndex), nullptr};
        return 1;
    }
    case TRACK_INSTANCE: {
        const auto* key = dynamic_cast<const CInstanceTrackKey*>(data);
        if (key == nullptr) return -1;
        pairs[0] = {"object_index", static_cast<double>(key->m_objectIndex), nullptr};
        return 1;
    }
    case TRACK_TEXT: {
        const auto* key = dynamic_cast<const CTextTrackKey*>(data);
        if (key == nullptr) return -1;
        pairs[0] = {"text", 0.0, key->m_text != nullptr ? key->m_text : ""};
        // Only a stored 1 counts as wrapping; a 2 would give 0.
        pairs[1] = {"wrap", key->m_wrap == 1 ? 1.0 : 0.0, nullptr};
        // Both alignments share one integer, horizontal in the low byte and vertical in the next:
        // 0x0201 gives alignmentV 2 and alignmentH 1. Higher bits are dropped.
        pairs[2] = {"alignmentV", static_cast<double>((key->m_alignment >> 8) & 0xff), nullptr};
        pairs[3] = {"alignmentH", static_cast<double>(key->m_alignment & 0xff), nullptr};
        pairs[4] = {"font_index", static_cast<double>(key->m_fontIndex), nullptr};
        return 5;
    }
    case TRACK_PARTICLE: {
        const auto* key = dynamic_cast<const CParticleTrackKey*>(data);
        if (key == nullptr) return -1;
        pairs[0] = {"particle_index", static_cast<double>(key->m_particleSystemIndex), nullptr};
        return 1;
    }
    default: return -1;
    }
}

// Kinds whose keyframes the map describes.
bool DescribesKeyframes(int32_t type)
{
    // The range covers kinds 1 to 7. This set has to match the cases of KindPairs; sprite-frames
    // (13) and audio-effect (19) tracks have keys too but are not described, so their result stays
    // -1.
    return (type >= TRACK_GRAPHIC && type <= TRACK_SEQUENCE) || type == TRACK_INSTANCE || type == TRACK_TEXT ||
           type == TRACK_PARTICLE;
}

}  // namespace

void F_SequenceTrackGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const CSequenceBaseTrack* track =
        TrackOf(result, -1.0, argc, args, 1, "sequence_track_get_name() - wrong number of arguments");
    // The result holds a plain number at this point, so it can be overwritten with the text
    // without a release.
    if (track != nullptr) RValue_InitString(&result, track->m_pName != nullptr ? track->m_pName : "");
}

void F_SequenceTrackGetType(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const CSequenceBaseTrack* track =
        TrackOf(result, -1.0, argc, args, 1, "sequence_track_get_type() - wrong number of arguments");
    if (track != nullptr) RValue_InitReal(&result, track->m_type);
}

void F_SequenceTrackGetAnimcurves(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const CSequenceBaseTrack* track =
        TrackOf(result, -1.0, argc, args, 1, "sequence_track_get_animcurves() - wrong number of arguments");
    if (track == nullptr) return;
    // A track that owns no curves gives an array of 0 entries, while an argument that names no
    // track leaves -1.
    RValue* items = SequenceProperty_NewArray(&result, track->m_ownedCurveCount);
    for (int32_t i = 0; i < track->m_ownedCurveCount; ++i) {
        const CAnimCurve* curve = track->m_pOwnedCurves[i];
        // An empty slot still gets a reference, with index -1, so positions in the array match the
        // track's own slots.
        RValue_InitRefTyped(&items[i], REFTYPE_ANIMCURVE, curve != nullptr ? curve->m_index : -1);
    }
}

void F_SequenceTrackGetNumKeyframes(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The start is 0 here, not -1, so an argument that names no track reads as a count of none.
    CSequenceBaseTrack* track =
        TrackOf(result, 0.0, argc, args, 1, "sequence_track_get_numkeyframes() - wrong number of arguments");
    if (track != nullptr) RValue_InitReal(&result, track->GetNumKeyframes());
}

void F_SequenceTrackGetTracks(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The message names the keyframe count's built-in: the runner's own words.
    const CSequenceBaseTrack* track =
        TrackOf(result, 0.0, argc, args, 1, "sequence_track_get_numkeyframes() - wrong number of arguments");
    // Lists the direct sub-tracks, not those nested deeper, as ids that SequenceTrack_ResolveArg
    // accepts again. On failure the result is the number 0, not an empty array.
    if (track != nullptr) IdArray(result, track->m_pFirstSubTrack);
}

void F_SequenceTrackGetKeyframe(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (!SequenceBuiltin_CountIs(argc, 2, "sequence_track_get_keyframe() - wrong number of arguments")) return;
    const int32_t index = Arg_GetInt32(args, 1);
    // A negative index is refused before the track is looked up; the upper bound has to wait until
    // the track is known.
    if (index < 0) return;
    CSequenceBaseTrack* track = SequenceTrack_ResolveArg(args, 0);
    if (track == nullptr || !DescribesKeyframes(track->m_type)) return;
    // With 3 keyframes the indices 0 to 2 pass. The bound comes from GetNumKeyframes and the key
    // from ResolveKeyframeStore, so the two must speak of the same store when the track is linked.
    if (index >= track->GetNumKeyframes()) return;
    CKeyframeBase* keyframe = KeyframeStore_Key(track->ResolveKeyframeStore(), index);
    // A keyframe without a key (one made by game code and never filled) has nothing to describe.
    const CTrackKeyBase* data = TrackKey_FirstChannelEntry(keyframe);
    if (data == nullptr) return;
    // Four pairs are common to the kinds and up to five follow; slots left over are not passed on.
    // The keyframe is read here only after its key was found.
    DsMapPair pairs[9] = {
        {"key", static_cast<double>(keyframe->m_key), nullptr},
        {"length", static_cast<double>(keyframe->m_length), nullptr},
        {"stretch", keyframe->m_stretch != 0 ? 1.0 : 0.0, nullptr},
        {"disabled", keyframe->m_disabled != 0 ? 1.0 : 0.0, nullptr},
    };
    static_assert(std::size(pairs) >= 4 + 5, "room for the text key's pairs");
    // Writes from slot 4 on. A -1 returns before a map is created, so a mismatched key leaves no
    // map behind.
    const int32_t count = KindPairs(track, data, pairs + 4);
    if (count < 0) return;
    // The total is the four common pairs plus the kind's: 5 for a bool key, 9 for a text key.
    RValue_InitReal(&result, DsMap_CreateFromPairArray(pairs, 4 + count));
}
