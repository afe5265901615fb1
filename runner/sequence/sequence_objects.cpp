/*
 * Builds, marks and frees the collected objects behind sequences: the asset, its playing instance
 * and the evaluation node. Constructors set the object kind and attach the native class, and the
 * Mark4GC overrides grey the objects their C++ fields refer to. Maps, names and text-effect
 * records are deleted by the destructors, while key-frame stores, tracks and nodes are left to the
 * collector.
 */
#include "runner/sequence/sequence_objects.h"

#include "runner/core/gc/gc.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/string/string_helpers.h"
#include "runner/instance/instance.h"
#include "runner/sequence/sequence_audio_tracks.h"
#include "runner/sequence/sequence_node_properties.h"
#include "runner/sequence/sequence_properties.h"
#include "runner/sequence/sequence_track.h"

namespace {

constexpr const char* kSequenceEventMembers[] = {
    "event_create",     "event_destroy",  "event_clean_up",     "event_step",
    "event_step_begin", "event_step_end", "event_async_system", "event_broadcast_message",
};

// Releases what the keys own, then empties the map, so a second call on the same map finds nothing
// to release twice.
template <typename Map>
void ReleasePathKeys(Map* map)
{
    if (map == nullptr) return;
    map->ForEach([](const SequencePathKey& key, const auto&) {
        // The map hands out const keys and Release needs a writable one, so it works on a copy.
        SequencePathKey owned = key;
        SequencePathKey::Release(&owned);
    });
    map->Clear();
}

}  // namespace

CSequence::CSequence()
{
    m_pEventMap = new SequenceEventMap(8);
    m_objectKind = OBJECT_KIND_SEQUENCE;
    Sequence_MakeNativeClass(this);
    GCContextScope filling(this);
    // All eight event members exist from the start, holding -1 until something is assigned.
    for (const char* name : kSequenceEventMembers) OVObjectBase_SetMemberReal(this, name, -1.0, 0);
    m_pMessageEventKeyframes = new CKeyFrameStore<CMessageEventKey>();
    GC_WriteBarrier(this, m_pMessageEventKeyframes);
    m_pMomentKeyframes = new CKeyFrameStore<CMomentEventKey>();
    GC_WriteBarrier(this, m_pMomentKeyframes);
}

CSequence::~CSequence()
{
    delete m_pEventMap;
    String_Free(m_pName);
}

bool CSequence::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    SequenceObject_Grey(m_pMessageEventKeyframes, this);
    SequenceObject_Grey(m_pMomentKeyframes, this);
    // Greys the whole list from here, so a later track does not depend on an earlier one marking
    // its neighbour.
    for (CSequenceBaseTrack* track = m_pFirstTrack; track != nullptr; track = track->m_pNext)
        SequenceObject_Grey(track, this);
    return true;
}

void CSequence::AddTrack(CSequenceBaseTrack* track)
{
    // Adding A and then B leaves B first and A last.
    SequenceTrackList_PushFront(&m_pFirstTrack, &m_pLastTrack, track, this);
}

void CSequence::SetName(const char* name) { String_Replace(&m_pName, name); }

CSequenceInstance::CSequenceInstance()
{
    m_pAudioMap = new SequenceAudioMap(8);
    m_pInstanceMap = new SequenceInstanceMap(8);
    m_pParticleSystemMap = new SequenceIdMap(8);
    m_pParticleSourceMap = new SequencePointerMap(8);
    m_objectKind = OBJECT_KIND_SEQUENCE_INSTANCE;
    SequenceInstance_MakeNativeClass(this);
}

CSequenceInstance::~CSequenceInstance()
{
    // After PreFree the audio map is already empty; the instance map's keys are released only
    // here.
    ReleasePathKeys(m_pAudioMap);
    ReleasePathKeys(m_pInstanceMap);
    delete m_pAudioMap;
    delete m_pInstanceMap;
    delete m_pParticleSystemMap;
    delete m_pParticleSourceMap;
}

bool CSequenceInstance::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    SequenceObject_Grey(SequenceManager::GetSequence(m_sequenceIndex), this);
    SequenceObject_Grey(m_pEvalRoot, this);
    // Entries hold instance ids, not pointers, so each marking pass looks the instances up again.
    m_pInstanceMap->ForEach([this](const SequencePathKey&, const SequenceInstanceEntry& entry) {
        SequenceObject_Grey(Instance_FindById(entry.instanceId), this);
    });
    return true;
}

void CSequenceInstance::PreFree()
{
    // Must come before the keys are released, while the audio map still has its entries.
    SequenceInstance_ReleaseAudio(this);
    ReleasePathKeys(m_pAudioMap);
    OVObjectBase::PreFree();
}

TrackEvalNode::TrackEvalNode(CSequenceBaseTrack* track) : m_pTrack(track)
{
    m_objectKind = OBJECT_KIND_TRACK_EVAL_NODE;
    TrackEvalNode_MakeNativeClass(this);
    InitValues(&m_values);
    if (track != nullptr) GC_WriteBarrier(this, track);
}

TrackEvalNode::~TrackEvalNode() { delete m_values.textEffects; }

// Links go up, down and sideways, so one reachable node keeps its whole linked tree alive.
bool TrackEvalNode::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    SequenceObject_Grey(m_pTrack, this);
    SequenceObject_Grey(m_values.nestedSequence, this);
    SequenceObject_Grey(m_pNext, this);
    SequenceObject_Grey(m_pParent, this);
    SequenceObject_Grey(m_pFirstChild, this);
    return true;
}

// Overwrites the textEffects pointer without deleting it, so values must not already own a record.
void TrackEvalNode::InitValues(TrackEvalValues* values)
{
    *values = TrackEvalValues{};
    values->lastHead = -1.0f;
    values->scalex = values->scaley = 1.0f;
    for (float& channel : values->colorMultiply) channel = 1.0f;
    values->gain = values->pitch = 1.0f;
    values->imageSpeed = 1.0f;
    // The matrix, the image time and the kind slots start at 0: the first
    // evaluation builds the matrix, and each kind's step writes its slots.
    values->textEffects = new TextEffectRecord();
}
