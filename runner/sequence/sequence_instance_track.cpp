// Instance tracks: every key channel owns an instance for the life of the
// sequence instance; the one of the key under the head is shown and placed
// by the track's world matrix and animated parameters, the others hidden.
#include <cmath>
#include <cstdint>

#include "runner/assets/sprite.h"
#include "runner/core/gc/gc.h"
#include "runner/core/timing.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/room/layer.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"

namespace {

constexpr uint64_t Bit(int32_t parameter) { return uint64_t{1} << parameter; }

struct Placement {
    float x, y, angle, xScale, yScale;
};

// The world matrix as a position, an angle (degrees, y down) and scales; a
// mirroring matrix flips the y scale when the angle is the node's own
// rotation, else the x scale with the angle turned by half a turn.
Placement Decompose(const float m[16], float rotation)
{
    Placement p{};
    p.angle = std::atan2(m[1], m[0]) * (-180.0f / 3.14159265358979f);
    p.xScale = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    p.yScale = std::sqrt(m[4] * m[4] + m[5] * m[5]);
    p.x = m[12];
    p.y = m[13];
    if (m[0] * m[5] - m[1] * m[4] < 0.0f) {
        if (std::fabs(p.angle - rotation) > 0.0001f) {
            p.xScale = -p.xScale;
            p.angle -= 180.0f;
        } else {
            p.yScale = -p.yScale;
        }
    }
    return p;
}

// Times 255, truncated toward zero, the low 8 bits; game code can write any
// colour to a node, and one that is no number gives 0.
uint32_t BlendByte(float value)
{
    const float whole = std::trunc(value * 255.0f);
    if (!std::isfinite(whole)) return 0;
    float low = std::fmod(whole, 256.0f);
    if (low < 0.0f) low += 256.0f;
    return static_cast<uint32_t>(low);
}

// A sprite whose frames are its own sequence shows the frame of that
// sequence's sprite-frames key at the animated image time, taken at the
// ratio of the two sequences' speeds.
void AnimateSpriteSequence(CInstance* live, const CSequence* sequence, const TrackEvalValues& node)
{
    const CSprite* sprite = Sprite_Get(live->i_spriteindex);
    const auto* own = sprite != nullptr ? static_cast<const CSequence*>(sprite->sequence) : nullptr;
    // A sequence that does not play gives no ratio.
    if (own == nullptr || sequence->m_playbackSpeed == 0.0f || node.imageTime < 0.0f) return;
    const double speed = sequence->m_playbackSpeed;
    const double rate = own->m_playbackSpeedType == 0
                            ? own->m_playbackSpeed / speed
                            : own->m_playbackSpeed * (GameClock_GetFPS(&g_GameClock) / speed);
    const float t = Sequence_FoldByMode(own, static_cast<float>(node.imageTime * rate), nullptr);
    CSequenceBaseTrack* frames = own->m_pFirstTrack;
    if (frames == nullptr || frames->m_type != TRACK_SPRITE_FRAMES) return;
    IKeyframeStore* store = frames->GetKeyframeStore();
    if (store == nullptr) return;
    const auto* key = static_cast<const CSpriteFramesTrackKey*>(
        TrackKey_FirstChannelEntry(KeyframeStore_Key(store, KeyframeStore_FindKeyAt(store, t, own->m_length))));
    live->i_imageindex = key != nullptr ? static_cast<float>(key->m_imageIndex) : -1.0f;
}

void Show(CInstance* live, const CLayerSequenceElement* element, const CSequence* sequence,
          const TrackEvalValues& node, const Placement& p)
{
    if ((live->m_Instflags & INSTANCE_VISIBLE) == 0) live->m_Instflags |= INSTANCE_VISIBLE;
    const uint64_t set = node.setMask;
    const uint64_t dirty = element != nullptr ? element->changedMask : 0;
    const bool layerMoved =
        element != nullptr && element->layer != nullptr && (element->layer->xoffset != 0 || element->layer->yoffset != 0);
    if ((set & Bit(14)) != 0 || (dirty & Bit(14)) != 0 || layerMoved) Instance_SetPosition(live, p.x, p.y);
    if ((set & Bit(8)) != 0 || (dirty & Bit(8)) != 0) Instance_SetImageAngle(live, p.angle);
    if ((set & Bit(15)) != 0 || (dirty & Bit(15)) != 0) {
        Instance_SetImageXScale(live, p.xScale);
        Instance_SetImageYScale(live, p.yScale);
    }
    const uint32_t elementColour = element != nullptr ? element->image_blend & 0xffffffu : 0xffffffu;
    const float elementAlpha = element != nullptr ? element->image_alpha : 1.0f;
    if ((set & Bit(10)) != 0 || elementColour != 0xffffffu || elementAlpha != 1.0f) {
        float rgb[3] = {node.colorMultiply[0], node.colorMultiply[1], node.colorMultiply[2]};
        if (elementColour != 0xffffffu)
            for (int32_t i = 0; i < 3; ++i)
                rgb[i] *= static_cast<float>((elementColour >> (8 * i)) & 0xffu) / 255.0f;
        live->i_imageblend = BlendByte(rgb[0]) | (BlendByte(rgb[1]) << 8) | (BlendByte(rgb[2]) << 16);
        Instance_UpdateSimpleDrawFlag(live);
        live->i_imagealpha = elementAlpha * node.colorMultiply[3];
        Instance_UpdateSimpleDrawFlag(live);
    }
    if ((set & Bit(17)) != 0) {
        live->i_imagespeed = node.imageSpeed;
        if ((set & Bit(18)) == 0) AnimateSpriteSequence(live, sequence, node);
    }
    if ((set & Bit(18)) != 0) live->i_imageindex = node.imageIndex;
}

}  // namespace

void SequenceInstanceTrack_Evaluate(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                    TrackEvalValues* node, const float world[16], CSequenceBaseTrack* track,
                                    float head)
{
    node->instanceId = -4;
    IKeyframeStore* store = track->ResolveKeyframeStore();
    if (store == nullptr) return;
    const Placement placement = Decompose(world, node->rotation);
    const int32_t active = KeyframeStore_FindKeyAt(store, head, sequence->m_length);
    auto* keys = static_cast<CKeyFrameStoreBase*>(store);
    for (int32_t k = 0; k < keys->m_count; ++k) {
        CKeyframeBase* keyframe = keys->m_pKeyframes[k];
        if (keyframe == nullptr || keyframe->m_pChannels == nullptr) continue;
        SequencePath_Push(keyframe);
        keyframe->m_pChannels->ForEach([&](int32_t, CTrackKeyBase* data) {
            if (data == nullptr) return;
            SequencePath_Push(data);
            const SequencePathKey view{g_SequencePath.count, g_SequencePath.entries};
            const SequenceInstanceEntry* entry = instance->m_pInstanceMap->Find(view);
            CInstance* live = entry != nullptr && entry->instanceId >= 0 ? Instance_FindById(entry->instanceId) : nullptr;
            if (live != nullptr) {
                live->m_Instflags |= INSTANCE_IN_SEQUENCE | INSTANCE_SEQUENCE_CONTROLLED;
                if (live->m_pSequenceInstance != instance) {
                    live->m_pSequenceInstance = instance;
                    GC_WriteBarrier(live, instance);
                }
                if (k == active) {
                    node->instanceId = live->i_id;
                    Show(live, element, sequence, *node, placement);
                } else if ((live->m_Instflags & INSTANCE_VISIBLE) != 0) {
                    live->m_Instflags &= ~INSTANCE_VISIBLE;
                }
            }
            SequencePath_Pop();
        });
        SequencePath_Pop();
    }
}
