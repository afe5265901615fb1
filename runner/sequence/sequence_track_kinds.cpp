// What graphic, text and particle tracks do while a sequence plays, and the
// frame a sprite-frames track shows at a time: graphic tracks take their
// key's sprite (whose origin joins the node's) and queue the messages of the
// sprite's own sequence; text tracks switch their effects on from the
// parameters present; particle tracks move their system with the world
// matrix, burst again when the head wraps and advance it a step.
#include <cmath>
#include <cstdint>
#include <limits>

#include "runner/assets/sprite.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"

namespace {

constexpr bool Has(uint64_t mask, int32_t parameter) { return (mask & (uint64_t{1} << parameter)) != 0; }

template <typename Key>
Key* KeyAt(IKeyframeStore* store, float head, float length, int32_t* index = nullptr)
{
    const int32_t at = KeyframeStore_FindKeyAt(store, head, length);
    if (index != nullptr) *index = at;
    return static_cast<Key*>(TrackKey_FirstChannelEntry(KeyframeStore_Key(store, at)));
}

}  // namespace

void SequenceGraphicTrack_Evaluate(TrackEvalValues* node, CSequenceInstance* instance, CSequenceBaseTrack* track,
                                   float fps, float headDirection, float previousHead, float head, float length)
{
    node->spriteIndex = -1;
    IKeyframeStore* store = track->ResolveKeyframeStore();
    const CGraphicTrackKey* data = KeyAt<CGraphicTrackKey>(store, head, length);
    if (data == nullptr || !Sprite_Exists(data->m_spriteIndex)) return;
    const CSprite* sprite = Sprite_Get(data->m_spriteIndex);
    node->spriteIndex = data->m_spriteIndex;
    // The sprite's origin joins the animated one before the local matrix is built.
    if ((node->originFlags & 1) == 0) node->xorigin += static_cast<float>(sprite->xOrigin);
    if ((node->originFlags & 2) == 0) node->yorigin += static_cast<float>(sprite->yOrigin);
    Sequence_QueueTrackSpriteMessages(node, instance, fps, head, previousHead, headDirection,
                                      static_cast<CSequence*>(sprite->sequence), sprite->frameCount, store);
}

void SequenceTextTrack_Evaluate(TrackEvalValues* node, CSequenceBaseTrack* track, float head, float length)
{
    TextEffectRecord* effects = node->textEffects;
    if (effects == nullptr || KeyAt<CTextTrackKey>(track->ResolveKeyframeStore(), head, length) == nullptr) return;
    effects->effects = 0;
    const uint64_t set = node->setMask;
    bool any = false;
    for (int32_t p = 24; p <= 33 && !any; ++p) any = Has(set, p);
    if (!any) return;
    if ((Has(set, 24) && effects->thickness != 0.0f) ||
        (Has(set, 25) && ((effects->coreColour & 0xffffffu) != 0xffffffu || effects->coreAlpha != 1.0f)))
        effects->effects = 1;
    const bool glow = (Has(set, 26) && effects->glowStart != 0.0f) || (Has(set, 27) && effects->glowEnd != 0.0f);
    effects->glow = glow ? 1 : 0;
    const bool outline = Has(set, 29) && effects->outlineDist != 0.0f;
    effects->outline = outline ? 1 : 0;
    const bool shadow = (Has(set, 31) && effects->shadowSoftness != 0.0f) ||
                        (Has(set, 32) && (effects->shadowOffsetX != 0.0f || effects->shadowOffsetY != 0.0f));
    effects->dropShadow = shadow ? 1 : 0;
    if (glow || outline || shadow) effects->effects = 1;
}

void SequenceParticleTrack_Evaluate(CSequence* sequence, CSequenceInstance* instance, TrackEvalValues* /*node*/,
                                    const float world[16], CSequenceBaseTrack* track, float head)
{
    const CParticleTrackKey* data = KeyAt<CParticleTrackKey>(track->ResolveKeyframeStore(), head, sequence->m_length);
    if (data == nullptr || instance->m_pParticleSystemMap == nullptr) return;
    const int32_t* system = instance->m_pParticleSystemMap->Find(track->m_id);
    if (system == nullptr || *system == -1 || g_SequenceServiceHooks.stepParticleSystem == nullptr) return;
    g_SequenceServiceHooks.stepParticleSystem(*system, world, instance->m_wrappedThisStep != 0);
}

float CSequenceSpriteFramesTrack::GetFrameAtTime(float t)
{
    IKeyframeStore* store = m_pStore;
    // No sequence length: the last key gets no special case at the end.
    int32_t index = -1;
    const auto* key = KeyAt<CSpriteFramesTrackKey>(store, t, std::numeric_limits<float>::quiet_NaN(), &index);
    const CKeyframeBase* frame = KeyframeStore_Key(store, index);
    CKeyframeBase* nextFrame = index >= 0 ? KeyframeStore_Key(store, index + 1) : nullptr;
    const auto* next = static_cast<const CSpriteFramesTrackKey*>(TrackKey_FirstChannelEntry(nextFrame));
    if (key == nullptr && next == nullptr) return -1.0f;
    if (key == nullptr) return static_cast<float>(next->m_imageIndex);
    const auto f = static_cast<float>(key->m_imageIndex);
    if (next == nullptr) {
        // The index runs from the key's frame to the next across the key.
        const float length = frame->m_length != 0.0f ? frame->m_length : 1.0f;
        return f + (t - frame->m_key) / length;
    }
    return f + (t - frame->m_key) / (nextFrame->m_key - frame->m_key) * (static_cast<float>(next->m_imageIndex) - f);
}
