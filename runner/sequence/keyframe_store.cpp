/*
 * Builds and maintains keyframes and the sorted stores that hold them. AddKeyframe keeps the array
 * in ascending key order, which the range search depends on, and registers each new reference with
 * the garbage collector. Marking runs from store to keyframe to key. Change numbers travel the
 * opposite way and are pulled: a parent raises its own number from its children's when
 * UpdateDirtyNumber runs.
 */
#include "runner/sequence/keyframe_store.h"

#include <algorithm>
#include <type_traits>

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/sequence_keyframe_properties.h"

KeyChannelMap* KeyChannelMap_Create() { return new KeyChannelMap(1); }

CKeyframeBase::CKeyframeBase()
{
    m_objectKind = OBJECT_KIND_KEYFRAME;
    Keyframe_MakeNativeClass(this);
}

// The map belongs to the keyframe and goes with it; the keys in it are collector objects that
// Mark4GC reports.
CKeyframeBase::~CKeyframeBase() { delete m_pChannels; }

bool CKeyframeBase::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    // When the base class answers false, the keys are not visited and the same answer is passed
    // on.
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    if (m_pChannels != nullptr)
        m_pChannels->ForEach([this](int32_t, CTrackKeyBase* key) { SequenceObject_Grey(key, this); });
    return true;
}

void CKeyframeBase::UpdateDirtyNumber()
{
    if (m_pChannels == nullptr) return;
    // Copied first because m_changeNumber rises inside the loop; this way each key is tested
    // against the same number whatever the order of the map.
    const int32_t since = m_changeNumber;
    m_pChannels->ForEach([this, since](int32_t, CTrackKeyBase* key) {
        if (key != nullptr && key->IsDirtySince(since)) m_changeNumber = std::max(m_changeNumber, key->m_changeNumber);
    });
}

namespace {

// The curves the keys name stand in for the keys.
void UpdateFromNamedCurves(CKeyframeBase* keyframe)
{
    if (keyframe->m_pChannels == nullptr) return;
    const int32_t since = keyframe->m_changeNumber;
    keyframe->m_pChannels->ForEach([keyframe, since](int32_t, CTrackKeyBase* key) {
        // The static_cast is unchecked, so this may run only for keyframes whose keys derive from
        // CCurveKeyBase. Keys that name no curve are passed over.
        CAnimCurve* curve = key != nullptr ? static_cast<CCurveKeyBase*>(key)->NamedCurve() : nullptr;
        if (curve != nullptr && curve->IsDirtySince(since))
            keyframe->m_changeNumber = std::max(keyframe->m_changeNumber, curve->m_changeNumber);
    });
}

}  // namespace

// The choice is made at compile time. For the two curve-following key classes, a change to the key
// itself does not raise the keyframe's number here. Another such class must be added to this
// condition.
template <typename Key>
void Keyframe<Key>::UpdateDirtyNumber()
{
    if constexpr (std::is_same_v<Key, CRealTrackKey> || std::is_same_v<Key, CAudioEffectTrackKey>)
        UpdateFromNamedCurves(this);
    else
        CKeyframeBase::UpdateDirtyNumber();
}

// The member above is defined in a source file, so each key class used elsewhere needs its line
// here; without one the program does not link.
template class Keyframe<CGraphicTrackKey>;
template class Keyframe<CAudioTrackKey>;
template class Keyframe<CRealTrackKey>;
template class Keyframe<CColorTrackKey>;
template class Keyframe<CBoolTrackKey>;
template class Keyframe<CStringTrackKey>;
template class Keyframe<CSequenceTrackKey>;
template class Keyframe<CSpriteFramesTrackKey>;
template class Keyframe<CInstanceTrackKey>;
template class Keyframe<CTextTrackKey>;
template class Keyframe<CParticleTrackKey>;
template class Keyframe<CAudioEffectTrackKey>;
template class Keyframe<CMessageEventKey>;
template class Keyframe<CMomentEventKey>;

IKeyframeStore::IKeyframeStore()
{
    m_objectKind = OBJECT_KIND_KEYFRAME_STORE;
    SequenceObject_MakePlainStruct(this, "SequenceKeyframeStore");
}

// Runs before the derived store is constructed, so the called function must not depend on
// MakeKeyframe or TakesKeyframe, which are still pure virtual at this point.
CKeyFrameStoreBase::CKeyFrameStoreBase() { KeyframeStore_AddScriptMember(this); }

CKeyFrameStoreBase::~CKeyFrameStoreBase()
{
    // Frees the pointer array only; the keyframes are left to the collector.
    MM_Free(m_pKeyframes);
    m_pKeyframes = nullptr;
    m_count = 0;
}

bool CKeyFrameStoreBase::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    // Stops at m_count, because slots between the count and the capacity are uninitialised after
    // growing.
    for (int32_t i = 0; i < m_count; ++i) SequenceObject_Grey(m_pKeyframes[i], this);
    return true;
}

void CKeyFrameStoreBase::UpdateDirtyNumber()
{
    const int32_t since = m_changeNumber;
    for (int32_t i = 0; i < m_count; ++i) {
        CKeyframeBase* keyframe = m_pKeyframes[i];
        if (keyframe->IsDirtySince(since)) m_changeNumber = std::max(m_changeNumber, keyframe->m_changeNumber);
    }
}

bool CKeyFrameStoreBase::AddKeyframe(float key, float length, uint8_t stretch, uint8_t disabled,
                                     KeyChannelMap* channels)
{
    // Compares for exact equality, so keys 10 and 10.001 can both be stored. Refusing comes before
    // any change, which is why the map still belongs to the caller.
    for (int32_t i = 0; i < m_count; ++i)
        if (m_pKeyframes[i]->m_key == key) return false;
    if (m_count + 1 > m_capacity) {
        // Capacity runs 1, 2, 4, 8 and so on, so adding many keyframes reallocates only a few
        // times.
        const int32_t grown = m_capacity == 0 ? 1 : m_capacity * 2;
        m_pKeyframes = static_cast<CKeyframeBase**>(
            MM_ReAlloc(m_pKeyframes, sizeof(CKeyframeBase*) * static_cast<uint64_t>(grown)));
        m_capacity = grown;
    }
    // Finds the first larger key, or the end if there is none. Adding 20 to 0, 10, 30 gives
    // position 2, and 30 moves to position 3.
    int32_t at = m_count;
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_pKeyframes[i]->m_key > key) {
            at = i;
            break;
        }
    }
    CKeyframeBase* keyframe = MakeKeyframe();
    keyframe->m_key = key;
    keyframe->m_length = length;
    keyframe->m_stretch = stretch;
    keyframe->m_disabled = disabled;
    keyframe->m_pChannels = channels;
    // Moves from the back, since going forward would overwrite entries not yet copied.
    for (int32_t i = m_count; i > at; --i) m_pKeyframes[i] = m_pKeyframes[i - 1];
    m_pKeyframes[at] = keyframe;
    ++m_count;
    // The collector is told of each new reference, from keyframe to key and from store to
    // keyframe, as it may already have visited the holder in the current pass.
    if (channels != nullptr)
        channels->ForEach([keyframe](int32_t, CTrackKeyBase* k) {
            if (k != nullptr) GC_WriteBarrier(keyframe, k);
        });
    GC_WriteBarrier(this, keyframe);
    keyframe->MarkDirty();
    MarkDirty();
    return true;
}
