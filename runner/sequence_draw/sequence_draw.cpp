// Sequence elements drawn during the layer walk: the element's placement and
// the sequence's origin, then the track walk, which keeps the evaluation
// nodes in step with the tracks that have them and draws sprites, nested
// sequences, instances and particle systems under each node's matrix.
#include "runner/sequence_draw/sequence_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runner/assets/sprite.h"
#include "runner/core/timing.h"
#include "runner/draw/room/room_draw_layers.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/gfx/matrices.h"
#include "runner/instance/instance.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_draw.h"
#include "runner/particles/particle_systems.h"
#include "runner/room/layer.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"
#include "runner/sequence_draw/sequence_draw_internal.h"

namespace {

// Tested as a group in SeqTrack_DrawInstances: after masking, the flags must equal
// INSTANCE_VISIBLE exactly, so an instance with one of the other bits of the mask set is not
// drawn, even when it is visible.
constexpr uint32_t kDrawnLiveVisibleMask = 0x100013u;

// Relies on the enum order: whatever lies between TRACK_REAL and TRACK_STRING counts as a
// parameter kind. Sequence_DrawTrackList steps over these kinds without taking a node, so a
// drawable kind placed inside that range would shift the pairing of tracks and nodes after it.
bool IsParameterKind(int32_t type)
{
    return (type >= TRACK_REAL && type <= TRACK_STRING) || type == TRACK_AUDIO_EFFECT;
}

// Finds the key under the head and returns its first channel entry. The cast is unchecked, so the
// caller must ask for the Key type that belongs to the track's kind. The optional outputs are
// written even when the result is null; callers test the result before using them.
template <typename Key>
Key* KeyAt(CSequenceBaseTrack* track, float head, const CSequence* sequence, CKeyframeBase** keyframe = nullptr,
           int32_t* index = nullptr)
{
    IKeyframeStore* store = track->ResolveKeyframeStore();
    const int32_t at = KeyframeStore_FindKeyAt(store, head, sequence->m_length);
    CKeyframeBase* key = KeyframeStore_Key(store, at);
    if (keyframe != nullptr) *keyframe = key;
    if (index != nullptr) *index = at;
    return static_cast<Key*>(TrackKey_FirstChannelEntry(key));
}

// How long the key lasts for drawing: to the next key when stretched (for
// ever for the last).
float KeySpan(CSequenceBaseTrack* track, int32_t index)
{
    // The index must come from a successful KeyAt, as it is not checked here. A stretched key at
    // 10 with the next key at 25 spans 15, whatever its own m_length says.
    auto* store = static_cast<CKeyFrameStoreBase*>(track->ResolveKeyframeStore());
    const CKeyframeBase* key = store->m_pKeyframes[index];
    if (key->m_stretch == 0) return key->m_length;
    if (index + 1 < store->m_count) return store->m_pKeyframes[index + 1]->m_key - key->m_key;
    // Large but still finite, so adding the key's start gives a usable upper bound for the clamp
    // in SeqTrack_DrawGraphic.
    return 3.0e38f;
}

// The frame a sprite shows t frames into its key.
float SpriteFrame(const CSprite* sprite, const TrackEvalValues& values, const CSequence* sequence, float t,
                  float direction)
{
    const auto* own = static_cast<const CSequence*>(sprite->sequence);
    const float speed = sequence->m_playbackSpeed;
    // The factor turns steps of the sequence's head into frames of the sprite. It stays 1 when the
    // sprite has its own sequence and the playing sequence has speed 0, which also avoids a
    // division by zero.
    float factor = 1.0f;
    if (own != nullptr) {
        if (speed != 0.0f) {
            // With the sprite's sequence at speed 15 and the playing one at 60, the factor is
            // 0.25, so 20 steps into the key give position 5. When the sprite's speed type is not
            // 0, its speed is first multiplied by the game's frame rate.
            factor = own->m_playbackSpeed / speed;
            if (own->m_playbackSpeedType != 0)
                factor = own->m_playbackSpeed * static_cast<float>(GameClock_GetFPS(&g_GameClock)) / speed;
        }
    } else if (sprite->playbackSpeed != 0.0f) {
        // Speed type 0 is taken relative to the playing sequence: 10 against 60 moves 30 steps to
        // frame 5. Otherwise the sprite's speed is used directly as frames per step of the head.
        factor = sprite->playbackSpeedType == 0 && speed != 0.0f ? sprite->playbackSpeed / speed : sprite->playbackSpeed;
    }
    // An image index in the node's values wins over everything else: it is neither scaled by the
    // factor nor wrapped by the sprite's own sequence.
    if ((values.originFlags & 8) != 0) return values.imageIndex;
    float position = factor * t;
    // An image time replaces the time since the key began but is still scaled by the factor. A
    // negative time is ignored and the key's time stands.
    if ((values.originFlags & 4) != 0 && values.imageTime >= 0.0f) position = factor * values.imageTime;
    if (own == nullptr) return position;
    float ownDirection = direction;
    // The position is folded into the sprite's own sequence before the key search. The direction
    // is a copy, and what the fold does to it is dropped.
    position = Sequence_FoldByMode(own, position, &ownDirection);
    CSequenceBaseTrack* frames = own->m_pFirstTrack;
    if (frames == nullptr || frames->m_type != TRACK_SPRITE_FRAMES) return position;
    const auto* key = KeyAt<CSpriteFramesTrackKey>(frames, position, own);
    // The position is a time in the sprite's sequence, not a frame number: the key found there
    // names the image. With no key there the result is -1.
    return key != nullptr ? static_cast<float>(key->m_imageIndex) : -1.0f;
}

// Draws at (0, 0), because the caller has already put the node's matrix into the world matrix. The
// sprite's origin and, for a scaled nine-slice, the world matrix are changed for the one draw call
// and then put back.
void SeqTrack_DrawGraphic(CLayerSequenceElement* element, TrackEvalNode* node, CSequenceBaseTrack* track, float head,
                          float direction, CSequence* sequence)
{
    int32_t index = -1;
    CKeyframeBase* keyframe = nullptr;
    const auto* key = KeyAt<CGraphicTrackKey>(track, head, sequence, &keyframe, &index);
    if (key == nullptr) return;
    CSprite* sprite = Sprite_Get(key->m_spriteIndex);
    if (sprite == nullptr) return;
    const TrackEvalValues& values = node->m_values;
    float frame = 0.0f;
    // A single image without its own sequence stays at frame 0 and needs no timing.
    if (sprite->frameCount > 1 || sprite->sequence != nullptr) {
        const float start = keyframe->m_key;
        // Time since the key began, held within its span: for a key at 10 lasting 5, head 12.5
        // gives 2.5 and head 20 gives 5.
        const float t = std::clamp(head, start, start + KeySpan(track, index)) - start;
        frame = SpriteFrame(sprite, values, sequence, t, direction);
    }
    float alpha = 1.0f;
    const uint32_t colour = SequenceDraw_Colour(element, values, &alpha);
    // The node's matrix holds the origin: the sprite is laid from its corner.
    const int32_t xOrigin = sprite->xOrigin;
    const int32_t yOrigin = sprite->yOrigin;
    // This writes to the sprite asset itself, not to a copy. Leaving the method before the origins
    // are restored below would shift later draws of the sprite.
    sprite->xOrigin = 0;
    sprite->yOrigin = 0;
    float xScale = 1.0f;
    float yScale = 1.0f;
    float saved[16];
    Graphics::GetMatrix(MATRIX_WORLD, saved);
    if (sprite->NineSliceOn()) {
        // A scaled nine-slice stretches its slices rather than scaling them.
        xScale = std::sqrt(saved[0] * saved[0] + saved[1] * saved[1]);
        // The scales are the lengths of the matrix's x and y rows, so rotation does not disturb
        // them: a row of (0, 2) still gives 2. A length has no sign, so mirroring stays in the
        // matrix.
        yScale = std::sqrt(saved[4] * saved[4] + saved[5] * saved[5]);
        const bool xOff = xScale < 0.999f || xScale > 1.001f;
        const bool yOff = yScale < 0.999f || yScale > 1.001f;
        // A scale of zero must not reach the divisions below; it takes the other branch and leaves
        // the matrix as it is.
        if ((xOff || yOff) && xScale > 0.0f && yScale > 0.0f) {
            float unit[16];
            std::copy(saved, saved + 16, unit);
            // Moves the scale out of the matrix and into the draw call: a row (3, 0, 0) becomes
            // (1, 0, 0) while xScale stays 3. Rotation and translation are kept.
            for (int32_t i : {0, 1, 2}) unit[i] /= xScale;
            for (int32_t i : {4, 5, 6}) unit[i] /= yScale;
            Graphics::SetMatrix(MATRIX_WORLD, unit);
        } else {
            // Here the matrix still holds the scale, so passing it to the draw call as well would
            // apply it twice.
            xScale = yScale = 1.0f;
        }
    }
    Sprite_Draw(sprite, frame, 0.0f, 0.0f, xScale, yScale, 0.0f, colour, alpha);
    Graphics::SetMatrix(MATRIX_WORLD, saved);
    sprite->xOrigin = xOrigin;
    sprite->yOrigin = yOrigin;
}

// Maps the head into the nested sequence's own time and draws its tracks with the node's children.
// The caller has already pushed the track on the path and set the node's matrix.
void SeqTrack_DrawSequence(CLayerSequenceElement* element, TrackEvalNode* node, CSequenceBaseTrack* track, float head,
                           float previousHead, CSequence* sequence)
{
    CKeyframeBase* keyframe = nullptr;
    auto* key = KeyAt<CSequenceTrackKey>(track, head, sequence, &keyframe);
    if (key == nullptr) return;
    CSequence* nested = SequenceManager::GetSequence(key->m_sequenceIndex);
    // A sequence that nests itself is drawn once, as it is evaluated once.
    if (nested == nullptr || SequencePath_Contains(nested)) return;
    const float start = keyframe->m_key;
    const float length = keyframe->m_length;
    // The key's range is tested in whole frames: for a key at 10 with length 5, head 14.9 is still
    // drawn and head 15 is not.
    const float whole = std::trunc(head);
    if (!(start <= whole && whole < start + length)) return;
    // Keyframe, entry and nested sequence go on the path in this order, after the track.
    // SeqTrack_DrawInstances looks up instances by the whole path, so the order is part of the
    // lookup, and the three pops below must match it.
    SequencePath_Push(keyframe);
    SequencePath_Push(key);
    SequencePath_Push(nested);
    // Nested frames per step of this head: a nested speed of 30 under a speed of 60 with type 0
    // gives 0.5. For other types the nested speed is the ratio itself, and a speed of 0 leaves it
    // at 1.
    float ratio = 1.0f;
    if (sequence->m_playbackSpeed != 0.0f) {
        ratio = nested->m_playbackSpeed;
        if (sequence->m_playbackSpeedType == 0) ratio /= sequence->m_playbackSpeed;
    }
    // The last whole frame of the key, 14 for start 10 and length 5. The max keeps the clamp's
    // upper bound from falling below its lower one when the length is under 1.
    const float last = start + std::max(0.0f, length - 1.0f);
    float direction = previousHead > head ? -1.0f : 1.0f;
    // Head 13 in a key at 10 with ratio 0.5 gives 1.5 before folding. The fold takes the direction
    // by pointer, so it must run before the direction is handed on.
    const float localHead = Sequence_FoldByMode(nested, (std::clamp(head, start, last) - start) * ratio, &direction);
    const float localPrevious = (std::clamp(previousHead, start, last) - start) * ratio;
    Sequence_DrawTracks(element, node->m_pFirstChild, localHead, localPrevious, direction, nested, true);
    SequencePath_Pop();
    SequencePath_Pop();
    SequencePath_Pop();
}

// Instances draw with their own transforms (set by the sequence): each
// channel of the key names, through the path to it, the instance it drives.
void SeqTrack_DrawInstances(CSequenceInstance* instance, CSequenceBaseTrack* track, float head, CSequence* sequence)
{
    CKeyframeBase* keyframe = nullptr;
    // The entry itself is not used here; the call fills in the keyframe and shows that it has a
    // channel entry to visit.
    if (KeyAt<CInstanceTrackKey>(track, head, sequence, &keyframe) == nullptr || instance->m_pInstanceMap == nullptr)
        return;
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float saved[16];
    Graphics::GetMatrix(MATRIX_WORLD, saved);
    // The node's matrix is in force here and would move the instances a second time, on top of
    // their own transforms.
    Graphics::SetMatrix(MATRIX_WORLD, kIdentity);
    SequencePath_Push(keyframe);
    keyframe->m_pChannels->ForEach([instance](int32_t channel, CTrackKeyBase* data) {
        if (data == nullptr || channel < 0) return;
        SequencePath_Push(data);
        // A view onto the live path, not a copy, so the lookup must happen while this channel's
        // entry is still pushed.
        const SequencePathKey view{g_SequencePath.count, g_SequencePath.entries};
        const SequenceInstanceEntry* entry = instance->m_pInstanceMap->Find(view);
        CInstance* live = entry != nullptr && entry->instanceId >= 0 ? Instance_FindById(entry->instanceId) : nullptr;
        // Being in the map is not enough: the instance must still exist, be flagged as drawn by a
        // sequence and pass the visibility mask.
        if (live != nullptr && (live->m_Instflags & INSTANCE_DRAWN_BY_SEQUENCE) != 0 &&
            (live->m_Instflags & kDrawnLiveVisibleMask) == INSTANCE_VISIBLE)
            LayerDraw_InstanceItself(live);
        SequencePath_Pop();
    });
    SequencePath_Pop();
    Graphics::SetMatrix(MATRIX_WORLD, saved);
}

// The system of a particle track is made from the key's asset the first
// time the key is drawn, and made anew when the key changes.
void SeqTrack_DrawParticles(CLayerSequenceElement* element, CSequenceInstance* instance, TrackEvalNode* node,
                            CSequenceBaseTrack* track, float head, CSequence* sequence)
{
    if (instance->m_pParticleSystemMap == nullptr || instance->m_pParticleSourceMap == nullptr) return;
    auto* key = KeyAt<CParticleTrackKey>(track, head, sequence);
    void** seen = instance->m_pParticleSourceMap->Find(track->m_id);
    // The key seen at the last draw is only compared by address and never read through, so it need
    // not still exist.
    const void* last = seen != nullptr ? *seen : nullptr;
    int32_t* system = instance->m_pParticleSystemMap->Find(track->m_id);
    // Losing the key counts as a change too, so a head that leaves the key destroys the system. An
    // entry of -1 has no system to destroy and is just removed.
    if (key != last && system != nullptr) {
        if (*system != -1) ParticleSystem_Destroy(*system);
        instance->m_pParticleSystemMap->Delete(track->m_id);
        system = nullptr;
    }
    if (system == nullptr && key != nullptr && ParticleSystemAsset_Exists(key->m_particleSystemIndex)) {
        const int32_t made = ParticleSystem_CreateFromAssetUnplaced(key->m_particleSystemIndex, true);
        if (made >= 0) {
            // The system is drawn explicitly at the end of this method, under the node's matrix
            // and colour; automatic drawing would show it a second time.
            ParticleSystem_SetAutoUpdate(made, false);
            ParticleSystem_SetAutoDraw(made, false);
            instance->m_pParticleSystemMap->Insert(track->m_id, made);
            system = instance->m_pParticleSystemMap->Find(track->m_id);
        }
    }
    // Recorded even when the key is null or no system could be made. A missing system is still
    // tried again at the next draw, because creation depends on the system map and not on this
    // entry.
    instance->m_pParticleSourceMap->Insert(track->m_id, key);
    if (system == nullptr || *system == -1) return;
    float alpha = 1.0f;
    const uint32_t colour = SequenceDraw_Colour(element, node->m_values, &alpha);
    ParticleSystem_Draw(*system, colour, alpha);
}

// The sequence instance being drawn: the tracks' kinds look up what it keeps.
CSequenceInstance* s_drawn = nullptr;

}  // namespace

// Multiplies each byte of the element's blend by the sum of the track's multiply and add terms:
// 200 with 0.5 and 0.25 gives 150, and 200 with a sum of 1.5 is capped at 255. Without an element
// the blend is white and the alpha 1.
uint32_t SequenceDraw_Colour(const CLayerSequenceElement* element, const TrackEvalValues& values, float* alpha)
{
    const uint32_t blend = element != nullptr ? element->image_blend : 0xffffffu;
    uint32_t colour = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const float term = values.colorMultiply[i] + values.colorAdd[i];
        const float channel = static_cast<float>((blend >> (8 * i)) & 0xffu) * term;
        // Game code may write any colour: a channel that is no number is 0.
        colour |= (channel > 0.0f ? static_cast<uint32_t>(std::min(channel, 255.0f)) : 0u) << (8 * i);
    }
    const float elementAlpha = element != nullptr ? element->image_alpha : 1.0f;
    // Alpha follows the same rule as the colours and is held to 0 to 1; a value that is no number
    // fails the comparison and becomes 0.
    const float shown = elementAlpha * (values.colorMultiply[3] + values.colorAdd[3]);
    *alpha = shown > 0.0f ? std::min(shown, 1.0f) : 0.0f;
    return colour;
}

// Puts the matrix inside the current world matrix until the scope ends. Scopes nest, so each must
// end before the one around it, or a stale matrix would be restored.
SequenceWorldScope::SequenceWorldScope(const float matrix[16])
{
    Graphics::GetMatrix(MATRIX_WORLD, m_saved);
    float world[16];
    Matrix_Multiply(world, matrix, m_saved);
    Graphics::SetMatrix(MATRIX_WORLD, world);
}

SequenceWorldScope::~SequenceWorldScope() { Graphics::SetMatrix(MATRIX_WORLD, m_saved); }

void SequenceDraw_Element(const float /*rect*/[4], CLayer* /*layer*/, CLayerSequenceElement* element)
{
    if (element == nullptr) return;
    // The update runs before the instance, its nodes and its head are read, so the walk below
    // works with their state after it.
    SequenceManager::UpdateInstance(element, true);
    CSequenceInstance* instance = SequenceManager::GetInstance(element->sequenceInstance);
    if (instance == nullptr || instance->m_pEvalRoot == nullptr) return;
    CSequence* sequence = SequenceManager::GetSequence(instance->m_sequenceIndex);
    if (sequence == nullptr) return;
    float placement[16];
    Matrix_Identity(placement);
    // Placed by the element's own position: the layer's offset moves sprites
    // and tiles, not sequences.
    const float x = element->x;
    const float y = element->y;
    // An element at (0, 0) without rotation or scaling keeps the identity matrix.
    if (x != 0.0f || y != 0.0f || element->image_angle != 0.0f || element->image_xscale != 1.0f ||
        element->image_yscale != 1.0f)
        SequenceTrack_BuildTransform(placement, x, y, element->image_xscale, element->image_yscale,
                                     element->image_angle, 0.0f, 0.0f);
    // Tracks are placed by their nodes' matrices: culling at the sprite's
    // own position would test the wrong place.
    const bool culling = g_GR_NoCulling;
    g_GR_NoCulling = true;
    // Kept and put back, so that if drawing an instance leads to another sequence element being
    // drawn, the rest of this walk still finds its own instance.
    CSequenceInstance* outer = s_drawn;
    s_drawn = instance;
    {
        SequenceWorldScope world(placement);
        // The path starts with the sequence itself, which is how SeqTrack_DrawSequence notices a
        // track that nests it again.
        SequencePath_Push(sequence);
        Sequence_DrawTracks(element, instance->m_pEvalRoot, instance->m_headPosition,
                            instance->m_previousHeadPosition, instance->m_headDirection, sequence, false);
        SequencePath_Pop();
    }
    s_drawn = outer;
    g_GR_NoCulling = culling;
}

// An outermost sequence is shifted by minus its origin, so with origin (32, 16) that point lands
// on the element's position. A nested one gets no shift here and stays where its track's node put
// it.
void Sequence_DrawTracks(CLayerSequenceElement* element, TrackEvalNode* nodes, float head, float previousHead,
                         float direction, CSequence* sequence, bool nested)
{
    float origin[16];
    Matrix_Identity(origin);
    if (!nested) {
        origin[12] = -sequence->m_xOrigin;
        origin[13] = -sequence->m_yOrigin;
    }
    SequenceWorldScope world(origin);
    Sequence_DrawTrackList(element, nodes, head, previousHead, direction, sequence->m_pFirstTrack, sequence);
}

// Walks tracks and nodes side by side: the nodes carry no check of which track they belong to, so
// the skips here must match how the node list was built. For tracks A, a real parameter, hidden B
// and C with nodes a, b and c, the parameter takes none, B uses up b and C gets c.
void Sequence_DrawTrackList(CLayerSequenceElement* element, TrackEvalNode* nodes, float head, float previousHead,
                            float direction, CSequenceBaseTrack* tracks, CSequence* sequence)
{
    TrackEvalNode* node = nodes;
    for (CSequenceBaseTrack* track = tracks; track != nullptr; track = track->m_pNext) {
        // Parameter and disabled tracks have no node of their own.
        if (IsParameterKind(track->m_type) || !SequenceTrack_IsEnabled(track)) continue;
        // With no nodes left, the remaining tracks of this list have nothing to be placed by and
        // are not drawn.
        if (node == nullptr) return;
        TrackEvalNode* const current = node;
        // Advanced before the visibility test, because a hidden track still has a node; skipping
        // first would hand that node to the next track.
        node = node->m_pNext;
        if (!SequenceTrack_IsVisible(track)) continue;
        // The recursion below also reaches a clip mask's sub-tracks; this keeps its mask and
        // subject from being drawn as ordinary tracks.
        if (track->m_type == TRACK_CLIPMASK_MASK || track->m_type == TRACK_CLIPMASK_SUBJECT) continue;
        SequencePath_Push(track);
        {
            // The scope also covers the sub-tracks below, so they are placed relative to their
            // parent track.
            SequenceWorldScope world(current->m_values.matrix);
            switch (track->m_type) {
            case TRACK_GRAPHIC: SeqTrack_DrawGraphic(element, current, track, head, direction, sequence); break;
            case TRACK_SEQUENCE: SeqTrack_DrawSequence(element, current, track, head, previousHead, sequence); break;
            case TRACK_CLIPMASK:
                SeqTrack_DrawClipMask(element, current, track, head, previousHead, direction, sequence);
                break;
            case TRACK_INSTANCE:
                // Instances and particle systems are looked up in the sequence instance, so
                // without one these kinds draw nothing.
                if (s_drawn != nullptr) SeqTrack_DrawInstances(s_drawn, track, head, sequence);
                break;
            case TRACK_TEXT: SeqTrack_DrawText(element, current, track, head, sequence); break;
            case TRACK_PARTICLE:
                if (s_drawn != nullptr) SeqTrack_DrawParticles(element, s_drawn, current, track, head, sequence);
                break;
            default: break;
            }
            // Sub-tracks are drawn after, and so over, their parent, paired with the children of
            // its node. This also happens for kinds that draw nothing themselves, while a hidden
            // parent has already been skipped together with its sub-tracks.
            if (track->m_pFirstSubTrack != nullptr)
                Sequence_DrawTrackList(element, current->m_pFirstChild, head, previousHead, direction,
                                       track->m_pFirstSubTrack, sequence);
        }
        SequencePath_Pop();
    }
}
