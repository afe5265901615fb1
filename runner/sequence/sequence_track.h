// Tracks: the common track, its tags (a link to another track's keys,
// invisible, disabled), and a class per track kind, most with a keyframe
// store of the kind's key class.
#pragma once

#include <cstdint>

#include "runner/core/hash_map.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_base.h"

class CAnimCurve;
class CSequenceBaseTrack;

enum TrackTagKind : int32_t {
    TRACK_TAG_LINK = 0,
    TRACK_TAG_INVISIBLE = 1,
    TRACK_TAG_DISABLE = 2,
};

class TrackTag {
public:
    explicit TrackTag(int32_t kind) : m_kind(kind) {}
    virtual ~TrackTag() = default;
    int32_t m_kind;
};

class TagLink final : public TrackTag {
public:
    explicit TagLink(int32_t targetId) : TrackTag(TRACK_TAG_LINK), m_targetId(targetId) {}
    ~TagLink() override { m_pTarget = nullptr; }
    int32_t m_targetId;
    CSequenceBaseTrack* m_pTarget = nullptr;  // cached once resolved
};

class TagInvisible final : public TrackTag {
public:
    TagInvisible() : TrackTag(TRACK_TAG_INVISIBLE) {}
};

class TagDisable final : public TrackTag {
public:
    TagDisable() : TrackTag(TRACK_TAG_DISABLE) {}
};

using TrackTagMap = CHashMap<int32_t, TrackTag*, IdKeyTraits>;

// Ids are unique within a run; a lookup compares stored hashes only.
struct TrackIdTraits {
    static constexpr bool kLookupByHashAlone = true;
    static uint32_t Hash(int32_t key) { return Hash_Int32(key); }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};
using SequenceTrackMap = CHashMap<int32_t, CSequenceBaseTrack*, TrackIdTraits>;
// Every live track by id.
extern SequenceTrackMap* g_SequenceTrackMap;
SequenceTrackMap* SequenceTrackMap_Get();
// Starts at 0 and only rises.
extern int32_t g_NextTrackId;

enum SequenceTrackType : int32_t {
    TRACK_GRAPHIC = 1,
    TRACK_AUDIO = 2,
    TRACK_REAL = 3,
    TRACK_COLOUR = 4,
    TRACK_BOOL = 5,
    TRACK_STRING = 6,
    TRACK_SEQUENCE = 7,
    TRACK_CLIPMASK = 8,
    TRACK_CLIPMASK_MASK = 9,
    TRACK_CLIPMASK_SUBJECT = 10,
    TRACK_GROUP = 11,
    TRACK_SPRITE_FRAMES = 13,
    TRACK_INSTANCE = 14,
    TRACK_TEXT = 17,
    TRACK_PARTICLE = 18,
    TRACK_AUDIO_EFFECT = 19,
};

class CSequenceBaseTrack : public CSequenceBaseClass {
public:
    CSequenceBaseTrack();
    ~CSequenceBaseTrack() override;
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;
    void PreFree() override;

    // Makes the track a struct of its script class: "SequenceTrack" here,
    // a class of their own for real, colour, audio-effect and clip-mask tracks.
    virtual void InitScriptProperties();
    // The track's own store and the place that holds it; null for kinds without keys.
    virtual IKeyframeStore** GetKeyframeStoreRef() { return nullptr; }
    IKeyframeStore* GetKeyframeStore()
    {
        IKeyframeStore** ref = GetKeyframeStoreRef();
        return ref != nullptr ? *ref : nullptr;
    }

    // The track the link tag names, once a track with that id exists.
    CSequenceBaseTrack* GetLinkedTrack();
    // The same when that track is of this track's kind, else null: what the
    // roads that read keys through the link follow.
    CSequenceBaseTrack* GetLinkedTrackOfItsKind();
    // The store of the last track of the chain of links of one kind; a chain
    // that comes back on itself counts as no link.
    IKeyframeStore* ResolveKeyframeStore();
    int32_t GetNumKeyframes();

    TrackTag* FindTag(int32_t kind) const;
    // Replaces the tag of the same kind.
    void SetTag(TrackTag* tag);
    void RemoveTag(int32_t kind);
    // Puts a track in front of the sub-track list.
    void AddSubTrack(CSequenceBaseTrack* track);
    // The track owns the curve (which stays in the curve table).
    void AddOwnedCurve(CAnimCurve* curve);

    int32_t m_id = 0;
    int32_t m_type = 0;
    char* m_pName = nullptr;
    int32_t m_subType = 0;
    int32_t m_traits = 0;
    uint8_t m_creationFlag = 0;
    int32_t m_ownedCurveCount = 0;
    int32_t m_ownedCurveCapacity = 0;
    CAnimCurve** m_pOwnedCurves = nullptr;
    CSequenceBaseTrack* m_pParent = nullptr;
    CSequenceBaseTrack* m_pFirstSubTrack = nullptr;
    CSequenceBaseTrack* m_pLastSubTrack = nullptr;
    TrackTagMap* m_pTags = nullptr;
    CSequenceBaseTrack* m_pNext = nullptr;
    CSequenceBaseTrack* m_pPrevious = nullptr;

private:
    void LeaveTables();
};

// Puts a track in front of a list whose ends the owner keeps.
void SequenceTrackList_PushFront(CSequenceBaseTrack** first, CSequenceBaseTrack** last, CSequenceBaseTrack* track,
                                 OVObjectBase* owner);
// The track is in the list that starts at first.
bool SequenceTrackList_Contains(const CSequenceBaseTrack* first, const CSequenceBaseTrack* track);
// Takes the track out of the list it is in (its neighbours joined, and the
// ends kept by its parent track or by a sequence of the table moved), so that
// it can join another list without leaving a loop behind
// (sequence_track_list.cpp).
void SequenceTrackList_Unlink(CSequenceBaseTrack* track);
// The first sub-track of the parent of that kind gives its place in the list
// to the new track; without one, the new track joins in front as the
// parent's. A new track in a list already leaves it first; one already in
// the place stays (sequence_track_replace.cpp).
void SequenceTrack_ReplaceSubTrack(CSequenceBaseTrack* parent, CSequenceBaseTrack* track, int32_t kind);

// A kind with a store of one key class.
template <int32_t Type, typename Key, typename Base = CSequenceBaseTrack>
class CKeyedTrack : public Base {
public:
    CKeyedTrack();
    IKeyframeStore** GetKeyframeStoreRef() override { return &m_pStore; }
    IKeyframeStore* m_pStore = nullptr;
};

// A kind without keys.
template <int32_t Type>
class CPlainTrack final : public CSequenceBaseTrack {
public:
    CPlainTrack() { m_type = Type; }
};

// A point of a parameter channel: the value at a frame.
struct ParameterPoint {
    float frame;
    float value;
};

// One channel's points, built from the keyframes; count -1 until first built.
struct ParameterChannel {
    int32_t count = -1;
    int32_t capacity = 0;
    ParameterPoint* points = nullptr;
};

// Tracks that drive a parameter (real, colour and audio-effect tracks): each
// channel's value over the frames, from a cached list of points built from
// the keyframes (parameter_track.cpp).
class CSequenceParameterTrack : public CSequenceBaseTrack {
public:
    ~CSequenceParameterTrack() override;
    // The class of the kind (real, colour or audio effect), once it is set.
    void InitScriptProperties() override;

    // The channel's value at a frame in a sequence of that length; false
    // without an output or without points. Rebuilds the lists first when the
    // channel is new or empty or the keyframes changed since the last build.
    bool Evaluate(int32_t channel, float frame, float length, float* out);
    // Evaluate, unless the track is disabled or has no keyframes of its own.
    bool GetValue(int32_t channel, float frame, float length, float* out);
    // Rebuilds one channel's list from the keyframes.
    void EvaluateCurve(int32_t channel, float length);
    bool KeysChangedSince(int32_t changeNumber);
    // -1 without a store of its own.
    int32_t GetKeysChangeNumber();
    // A new point at the end of the channel's list.
    ParameterPoint* AddChannelPoint(int32_t channel);

    int32_t m_interpolation = 0;  // 0 holds each point's value to the next
    int32_t m_channelCount = 0;
    ParameterChannel* m_pChannels = nullptr;

private:
    void GrowChannels(int32_t count);
    bool Lookup(const ParameterChannel& channel, int32_t index, float frame, float* out) const;
    bool LookupEffectParameter(const ParameterChannel& channel, int32_t index, float frame, float* out) const;
};

// The colour a colour track gives at a frame, as 0xAABBGGRR from channels
// alpha, red, green and blue; each component below 0 gives 255, as does one
// above 1. False when a channel gives no value or the track gives none.
bool ColourTrack_GetValue(CSequenceParameterTrack* track, float frame, float length, uint32_t* out);
// A colour component (0 to 1) as a byte the way the colour track packs it.
uint32_t ColourTrack_PackComponent(float value);

using CSequenceGraphicTrack = CKeyedTrack<TRACK_GRAPHIC, CGraphicTrackKey>;
using CSequenceRealTrack = CKeyedTrack<TRACK_REAL, CRealTrackKey, CSequenceParameterTrack>;
using CSequenceColorTrack = CKeyedTrack<TRACK_COLOUR, CColorTrackKey, CSequenceParameterTrack>;
using CSequenceBoolTrack = CKeyedTrack<TRACK_BOOL, CBoolTrackKey>;
using CSequenceStringTrack = CKeyedTrack<TRACK_STRING, CStringTrackKey>;
using CSequenceSequenceTrack = CKeyedTrack<TRACK_SEQUENCE, CSequenceTrackKey>;
// A clip mask: its mask and subject are sub-tracks of kinds 9 and 10.
class CSequenceClipMaskTrack final : public CSequenceBaseTrack {
public:
    CSequenceClipMaskTrack();
    void InitScriptProperties() override;
};
using CSequenceClipMask_MaskTrack = CPlainTrack<TRACK_CLIPMASK_MASK>;
using CSequenceClipMask_SubjectTrack = CPlainTrack<TRACK_CLIPMASK_SUBJECT>;
using CSequenceGroupTrack = CPlainTrack<TRACK_GROUP>;
using CSequenceInstanceTrack = CKeyedTrack<TRACK_INSTANCE, CInstanceTrackKey>;
using CSequenceTextTrack = CKeyedTrack<TRACK_TEXT, CTextTrackKey>;
using CSequenceParticleTrack = CKeyedTrack<TRACK_PARTICLE, CParticleTrackKey>;

// The frames of a sprite whose animation is a sequence.
class CSequenceSpriteFramesTrack final : public CKeyedTrack<TRACK_SPRITE_FRAMES, CSpriteFramesTrackKey> {
public:
    // The image index at time t: from a key's frame towards the next key's
    // across the gap, or across the key's length (1 when 0) after the last;
    // the next key's frame before it is reached; -1 when no key is near.
    float GetFrameAtTime(float t);
};

// The audio bus struct is made on first use by playback.
class CSequenceAudioTrack final : public CKeyedTrack<TRACK_AUDIO, CAudioTrackKey> {
public:
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    OVObjectBase* m_pBusStruct = nullptr;
};

// The audio effect struct is made on first use by playback.
class CSequenceAudioEffectTrack final
    : public CKeyedTrack<TRACK_AUDIO_EFFECT, CAudioEffectTrackKey, CSequenceParameterTrack> {
public:
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    OVObjectBase* m_pEffectStruct = nullptr;
};

// A new track of the type, null for a type no kind has.
CSequenceBaseTrack* SequenceTrack_Create(int32_t type);
