/*
 * Creates sequence tracks, links them into lists and finds the keyframes each one uses. A new
 * track takes an id and enters g_SequenceTrackMap, through which a link tag, holding only a target
 * id, finds its track. Key lookups follow such links to the end of the chain, while freeing takes
 * a track and its curves out of the shared tables. Pointers stored between these objects are
 * reported to the collector by write barriers, and the Mark4GC methods follow them.
 */
#include "runner/sequence/sequence_track.h"

#include <type_traits>

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"
#include "runner/sequence/animcurve.h"

// Made by the first track's constructor. Code that only looks tracks up or removes them tests for
// null and does not create it.
SequenceTrackMap* g_SequenceTrackMap = nullptr;
int32_t g_NextTrackId = 0;

SequenceTrackMap* SequenceTrackMap_Get()
{
    if (g_SequenceTrackMap == nullptr) g_SequenceTrackMap = new SequenceTrackMap(8);
    return g_SequenceTrackMap;
}

// The derived constructor has not set m_type yet when InitScriptProperties runs here, which is why
// CKeyedTrack calls it again for parameter tracks.
CSequenceBaseTrack::CSequenceBaseTrack()
{
    m_objectKind = OBJECT_KIND_SEQUENCE_TRACK;
    m_id = g_NextTrackId++;
    SequenceTrackMap_Get()->Insert(m_id, this);
    InitScriptProperties();
}

// Frees the array of curve pointers but not the curves, which are collected objects of their own.
// The tags belong to the track alone and are deleted one by one before their map.
CSequenceBaseTrack::~CSequenceBaseTrack()
{
    MM_Free(m_pOwnedCurves);
    String_Free(m_pName);
    if (m_pTags != nullptr) {
        m_pTags->ForEach([](int32_t, TrackTag* tag) { delete tag; });
        delete m_pTags;
    }
}

// When the base method returns false nothing more is followed, and the same false tells the
// derived classes to stop too.
bool CSequenceBaseTrack::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    for (int32_t i = 0; i < m_ownedCurveCount; ++i) SequenceObject_Grey(m_pOwnedCurves[i], this);
    SequenceObject_Grey(m_pParent, this);
    for (CSequenceBaseTrack* sub = m_pFirstSubTrack; sub != nullptr; sub = sub->m_pNext) SequenceObject_Grey(sub, this);
    // In a list a, b, c, marking a greys b and c, and marking b greys only c. Earlier tracks are
    // not reached through m_pPrevious.
    for (CSequenceBaseTrack* after = m_pNext; after != nullptr; after = after->m_pNext)
        SequenceObject_Grey(after, this);
    SequenceObject_Grey(ResolveKeyframeStore(), this);
    // The target is greyed even when it is of another kind, since the tag keeps a pointer to it
    // all the same.
    SequenceObject_Grey(GetLinkedTrack(), this);
    return true;
}

// A track gives up its curves' table entries and its id when freed; both
// PreFree and Free do it, and only the first finds anything to undo.
void CSequenceBaseTrack::LeaveTables()
{
    for (int32_t i = 0; i < m_ownedCurveCount; ++i) AnimCurve_Remove(&g_AnimCurveTable, m_pOwnedCurves[i]);
    if (g_SequenceTrackMap != nullptr) {
        CSequenceBaseTrack** entry = g_SequenceTrackMap->Find(m_id);
        // Ids start again from 0 after a reset, so an old track with id 0 may be freed when the
        // map already holds a new track 0. Comparing the pointer keeps the new entry.
        if (entry != nullptr && *entry == this) g_SequenceTrackMap->Delete(m_id);
    }
}

void CSequenceBaseTrack::PreFree()
{
    LeaveTables();
    OVObjectBase::PreFree();
}

void CSequenceBaseTrack::Free(bool keepMap)
{
    LeaveTables();
    CSequenceBaseClass::Free(keepMap);
}

// Unlike PreFree and Free, this does not touch the curve table or the track map.
void CSequenceBaseTrack::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    CSequenceBaseClass::ThreadFree(keepMap, releaseList);
}

TrackTag* CSequenceBaseTrack::FindTag(int32_t kind) const
{
    if (m_pTags == nullptr) return nullptr;
    TrackTag** tag = m_pTags->Find(kind);
    return tag != nullptr ? *tag : nullptr;
}

// Takes ownership of the tag, which must come from new and must not be the one already held: a
// held tag of the same kind is deleted before the insertion.
void CSequenceBaseTrack::SetTag(TrackTag* tag)
{
    if (m_pTags == nullptr) m_pTags = new TrackTagMap(8);
    RemoveTag(tag->m_kind);
    m_pTags->Insert(tag->m_kind, tag);
}

void CSequenceBaseTrack::RemoveTag(int32_t kind)
{
    TrackTag* tag = FindTag(kind);
    if (tag == nullptr) return;
    m_pTags->Delete(kind);
    delete tag;
}

// The first successful lookup is remembered in the tag. A failed one is not, so a link to a track
// that is created later starts to work once that track is in the map.
CSequenceBaseTrack* CSequenceBaseTrack::GetLinkedTrack()
{
    auto* link = static_cast<TagLink*>(FindTag(TRACK_TAG_LINK));
    if (link == nullptr) return nullptr;
    if (link->m_pTarget != nullptr) return link->m_pTarget;
    if (g_SequenceTrackMap == nullptr) return nullptr;
    CSequenceBaseTrack** found = g_SequenceTrackMap->Find(link->m_targetId);
    if (found == nullptr) return nullptr;
    link->m_pTarget = *found;
    return link->m_pTarget;
}

CSequenceBaseTrack* CSequenceBaseTrack::GetLinkedTrackOfItsKind()
{
    // A track of another kind keeps keys of another class, which nothing
    // that follows the link for keys could read: there the link counts as none.
    CSequenceBaseTrack* linked = GetLinkedTrack();
    return linked != nullptr && linked->m_type == m_type ? linked : nullptr;
}

// Follows links of the same kind to the last track and returns its store: for a to b to c, that of
// c. For a cycle a to b to a, the hare stands on b, a, b after three steps and the tortoise on a,
// b, b; they meet, and a falls back to its own store.
IKeyframeStore* CSequenceBaseTrack::ResolveKeyframeStore()
{
    // The hare walks the chain one link a step and the tortoise every other
    // step; they meet only on a cycle.
    CSequenceBaseTrack* hare = this;
    CSequenceBaseTrack* tortoise = this;
    for (uint32_t steps = 1;; ++steps) {
        CSequenceBaseTrack* next = hare->GetLinkedTrackOfItsKind();
        if (next == nullptr) return hare->GetKeyframeStore();
        hare = next;
        // This cannot give null, as the hare has already followed the same link.
        if ((steps & 1u) == 0) tortoise = tortoise->GetLinkedTrackOfItsKind();
        if (hare == tortoise) return GetKeyframeStore();
    }
}

int32_t CSequenceBaseTrack::GetNumKeyframes()
{
    IKeyframeStore* store = ResolveKeyframeStore();
    return store != nullptr ? store->GetKeyframeCount() : 0;
}

// The track must not be in another list, as its links are overwritten. The barrier here covers the
// parent pointer; the push adds those for the list.
void CSequenceBaseTrack::AddSubTrack(CSequenceBaseTrack* track)
{
    track->m_pParent = this;
    GC_WriteBarrier(track, this);
    SequenceTrackList_PushFront(&m_pFirstSubTrack, &m_pLastSubTrack, track, this);
}

// The capacity doubles when full, going 0, 1, 2, 4, so a third curve makes room for four.
void CSequenceBaseTrack::AddOwnedCurve(CAnimCurve* curve)
{
    if (m_ownedCurveCount == m_ownedCurveCapacity) {
        const int32_t grown = m_ownedCurveCapacity == 0 ? 1 : m_ownedCurveCapacity * 2;
        m_pOwnedCurves =
            static_cast<CAnimCurve**>(MM_ReAlloc(m_pOwnedCurves, sizeof(CAnimCurve*) * static_cast<uint64_t>(grown)));
        m_ownedCurveCapacity = grown;
    }
    m_pOwnedCurves[m_ownedCurveCount++] = curve;
    GC_WriteBarrier(this, curve);
}

// Pushing a and then b leaves b first and a last: the last pointer is set only while the list is
// empty. Each stored pointer gets its barrier, with the object that holds it as the first
// argument.
void SequenceTrackList_PushFront(CSequenceBaseTrack** first, CSequenceBaseTrack** last, CSequenceBaseTrack* track,
                                 OVObjectBase* owner)
{
    track->m_pNext = *first;
    track->m_pPrevious = nullptr;
    if (*first != nullptr) {
        (*first)->m_pPrevious = track;
        GC_WriteBarrier(*first, track);
        GC_WriteBarrier(track, *first);
    }
    *first = track;
    if (*last == nullptr) *last = track;
    GC_WriteBarrier(owner, track);
}

template <int32_t Type, typename Key, typename Base>
CKeyedTrack<Type, Key, Base>::CKeyedTrack()
{
    this->m_type = Type;
    // Parameter kinds take their own class now that the kind is known.
    if constexpr (!std::is_same_v<Base, CSequenceBaseTrack>) this->InitScriptProperties();
    m_pStore = new CKeyFrameStore<Key>();
    GC_WriteBarrier(this, m_pStore);
}

bool CSequenceAudioTrack::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!CSequenceBaseTrack::Mark4GC(liveBitmap, bitmapSize)) return false;
    // The struct is marked directly with the same bitmap, where the base class greys what it
    // refers to.
    if (m_pBusStruct != nullptr) m_pBusStruct->Mark4GC(liveBitmap, bitmapSize);
    return true;
}

bool CSequenceAudioEffectTrack::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!CSequenceBaseTrack::Mark4GC(liveBitmap, bitmapSize)) return false;
    if (m_pEffectStruct != nullptr) m_pEffectStruct->Mark4GC(liveBitmap, bitmapSize);
    return true;
}

// An unknown type gives null, which callers must expect. A created track already has its id and
// map entry, but no parent and no place in a list.
CSequenceBaseTrack* SequenceTrack_Create(int32_t type)
{
    switch (type) {
    case TRACK_GRAPHIC: return new CSequenceGraphicTrack();
    case TRACK_AUDIO: return new CSequenceAudioTrack();
    case TRACK_REAL: return new CSequenceRealTrack();
    case TRACK_COLOUR: return new CSequenceColorTrack();
    case TRACK_BOOL: return new CSequenceBoolTrack();
    case TRACK_STRING: return new CSequenceStringTrack();
    case TRACK_SEQUENCE: return new CSequenceSequenceTrack();
    case TRACK_CLIPMASK: return new CSequenceClipMaskTrack();
    case TRACK_CLIPMASK_MASK: return new CSequenceClipMask_MaskTrack();
    case TRACK_CLIPMASK_SUBJECT: return new CSequenceClipMask_SubjectTrack();
    case TRACK_GROUP: return new CSequenceGroupTrack();
    case TRACK_SPRITE_FRAMES: return new CSequenceSpriteFramesTrack();
    case TRACK_INSTANCE: return new CSequenceInstanceTrack();
    case TRACK_TEXT: return new CSequenceTextTrack();
    case TRACK_PARTICLE: return new CSequenceParticleTrack();
    case TRACK_AUDIO_EFFECT: return new CSequenceAudioEffectTrack();
    default: return nullptr;
    }
}

// The constructor template is defined in this file only, so each combination used elsewhere needs
// a line here or it will not link. Those naming CSequenceParameterTrack are the ones that run
// InitScriptProperties twice.
template class CKeyedTrack<TRACK_GRAPHIC, CGraphicTrackKey>;
template class CKeyedTrack<TRACK_AUDIO, CAudioTrackKey>;
template class CKeyedTrack<TRACK_REAL, CRealTrackKey, CSequenceParameterTrack>;
template class CKeyedTrack<TRACK_COLOUR, CColorTrackKey, CSequenceParameterTrack>;
template class CKeyedTrack<TRACK_BOOL, CBoolTrackKey>;
template class CKeyedTrack<TRACK_STRING, CStringTrackKey>;
template class CKeyedTrack<TRACK_SEQUENCE, CSequenceTrackKey>;
template class CKeyedTrack<TRACK_SPRITE_FRAMES, CSpriteFramesTrackKey>;
template class CKeyedTrack<TRACK_INSTANCE, CInstanceTrackKey>;
template class CKeyedTrack<TRACK_TEXT, CTextTrackKey>;
template class CKeyedTrack<TRACK_PARTICLE, CParticleTrackKey>;
template class CKeyedTrack<TRACK_AUDIO_EFFECT, CAudioEffectTrackKey, CSequenceParameterTrack>;
