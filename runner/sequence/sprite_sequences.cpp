// Sprites whose frames are their own sequence: the sprite-frames keys a
// sprite element steps through, its head wrapped by the sequence's playback
// mode, and the sequence's messages queued as the element plays; instances
// showing such a sprite step through it by their image speed, queueing the
// messages for their own layer element.
#include <cmath>
#include <cstdint>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/timing.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/room/sprite_frames.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Reused from call to call: the keys a sprite element reads right away.
std::vector<SpriteFrameKey> s_keys;

CSequence* SpriteSequenceOf(const CSprite* sprite)
{
    return sprite != nullptr ? static_cast<CSequence*>(sprite->sequence) : nullptr;
}

bool Get(const CSprite* sprite, SpriteFrameSequence* out)
{
    const CSequence* sequence = SpriteSequenceOf(sprite);
    if (sequence == nullptr) return false;
    *out = SpriteFrameSequence{};
    out->length = sequence->m_length;
    CSequenceBaseTrack* first = sequence->m_pFirstTrack;
    if (first == nullptr || first->m_type != TRACK_SPRITE_FRAMES) return true;
    out->hasFramesTrack = true;
    const auto* store = static_cast<const CKeyFrameStoreBase*>(first->GetKeyframeStore());
    if (store == nullptr) return true;
    s_keys.clear();
    for (int32_t i = 0; i < store->m_count; ++i) {
        const CKeyframeBase* key = store->m_pKeyframes[i];
        s_keys.push_back(SpriteFrameKey{key->m_key, key->m_length, key->m_stretch != 0});
    }
    out->keys = s_keys.data();
    out->keyCount = static_cast<int32_t>(s_keys.size());
    return true;
}

void WrapHead(const CSprite* sprite, float* head, float* direction)
{
    const CSequence* sequence = SpriteSequenceOf(sprite);
    if (sequence == nullptr) return;
    bool finished = false;
    bool wrapped = false;
    Sequence_WrapHeadPosition(sequence, head, direction, &finished, &wrapped);
}

void QueueMessages(const CSprite* sprite, CLayerSpriteElement* element, float from, float to)
{
    CSequence* sequence = SpriteSequenceOf(sprite);
    if (sequence == nullptr || element == nullptr) return;
    Sequence_QueueSpriteMessages(sequence, element->id, GameClock_GetFPS(&g_GameClock), sprite->playbackSpeed,
                                 element->headDirection, from, to);
}

CSequenceSpriteFramesTrack* FramesTrack(const CSequence* sequence)
{
    CSequenceBaseTrack* first = sequence->m_pFirstTrack;
    if (first == nullptr || first->m_type != TRACK_SPRITE_FRAMES || first->GetNumKeyframes() == 0) return nullptr;
    return static_cast<CSequenceSpriteFramesTrack*>(first);
}

// The messages the instance's head crossed in the sprite's sequence, for the
// instance's layer element in the current room; `direction` is the one the
// head moved in, image speed included.
void QueueInstanceMessages(const CInstance* instance, CSequence* sequence, float direction)
{
    if (sequence->m_playbackSpeed == 0.0f) return;
    const CKeyFrameStore<CMessageEventKey>* store = sequence->m_pMessageEventKeyframes;
    CRoom* room = g_RunRoom;
    if (store == nullptr || store->m_count == 0 || room == nullptr) return;
    CLayerInstanceElement** element = room->m_Layers.instanceElements.Find(instance->i_id);
    if (element == nullptr || *element == nullptr) return;
    Sequence_QueueSpriteMessages(sequence, (*element)->id, GameClock_GetFPS(&g_GameClock), sequence->m_playbackSpeed,
                                 direction, instance->i_lastSequencePos, instance->i_sequencePos);
}

// The instance's head moved and wrapped by the sequence's playback mode; the
// frame follows it, the keyed messages crossed are queued unless `quiet`, and
// a wrap or an end is the end of the animation.
void SetSequenceHead(CInstance* instance, CSequence* sequence, float head, bool quiet)
{
    const float moved = instance->i_imagespeed * instance->i_sequenceDir;
    instance->i_lastSequencePos = instance->i_sequencePos;
    float direction = instance->i_sequenceDir;
    bool finished = false;
    bool wrapped = false;
    Sequence_WrapHeadPosition(sequence, &head, &direction, &finished, &wrapped);
    instance->i_sequencePos = head;
    instance->i_sequenceDir = direction;
    if (CSequenceSpriteFramesTrack* frames = FramesTrack(sequence)) instance->i_imageindex = frames->GetFrameAtTime(head);
    if (!quiet) QueueInstanceMessages(instance, sequence, moved);
    if (finished || wrapped) Instance_PerformEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
}

void AnimateInstance(CInstance* instance, const CSprite* sprite)
{
    CSequence* sequence = SpriteSequenceOf(sprite);
    if (sequence == nullptr) return;
    // Game code moved the image index: the head jumps to where that frame
    // shows, crossing no keys on the way.
    CSequenceSpriteFramesTrack* frames = FramesTrack(sequence);
    SpriteFrameSequence keys;
    if (frames != nullptr &&
        std::fabs(frames->GetFrameAtTime(instance->i_sequencePos) - instance->i_imageindex) > 0.00001f &&
        Get(sprite, &keys)) {
        float index = instance->i_imageindex;
        float head = instance->i_sequencePos;
        if (SpriteFrames_PlaceIndex(keys, instance->i_imageindex, &index, &head))
            SetSequenceHead(instance, sequence, head, true);
    }
    float speed = sequence->m_playbackSpeed;
    if (sequence->m_playbackSpeedType == 0) {
        const double fps = GameClock_GetFPS(&g_GameClock);
        if (fps <= 0.0) return;  // no frame rate to animate by
        speed = static_cast<float>(speed / fps);
    }
    SetSequenceHead(instance, sequence, instance->i_imagespeed * instance->i_sequenceDir * speed + instance->i_sequencePos,
                    false);
}

// The first key of the frames track; the key index wraps 0 into the key
// count, which is always key 0.
bool FirstKey(const CSprite* sprite, float* position)
{
    const CSequence* sequence = SpriteSequenceOf(sprite);
    if (sequence == nullptr) return false;
    CSequenceSpriteFramesTrack* frames = FramesTrack(sequence);
    if (frames == nullptr) return false;
    const CKeyframeBase* key = KeyframeStore_Key(frames->GetKeyframeStore(), 0);
    if (key == nullptr) return false;
    *position = key->m_key;
    return true;
}

bool GetSpeed(const CSprite* sprite, float* speed, int32_t* type)
{
    const CSequence* sequence = SpriteSequenceOf(sprite);
    if (sequence == nullptr) return false;
    *speed = sequence->m_playbackSpeed;
    *type = sequence->m_playbackSpeedType;
    return true;
}

void SetSpeed(const CSprite* sprite, float speed, int32_t type)
{
    CSequence* sequence = SpriteSequenceOf(sprite);
    if (sequence == nullptr) return;
    sequence->m_playbackSpeed = speed;
    sequence->m_playbackSpeedType = type;
}

bool Describe(const CSprite* sprite, SpriteSequenceInfo* out)
{
    CSequence* sequence = SpriteSequenceOf(sprite);
    if (sequence == nullptr) return false;
    *out = SpriteSequenceInfo{};
    out->speed = sequence->m_playbackSpeed;
    out->speedType = sequence->m_playbackSpeedType;
    if (CKeyFrameStore<CMessageEventKey>* store = sequence->m_pMessageEventKeyframes) {
        out->hasMessageStore = true;
        for (int32_t i = 0; i < store->m_count; ++i) {
            CKeyframeBase* key = store->m_pKeyframes[i];
            const auto* messages = dynamic_cast<const CMessageEventKey*>(TrackKey_FirstChannelEntry(key));
            if (messages == nullptr) continue;
            for (int32_t m = 0; m < messages->m_messageCount; ++m)
                out->messages.push_back({key->m_key, messages->m_messages[m] != nullptr ? messages->m_messages[m] : ""});
        }
    }
    if (CSequenceBaseTrack* first = sequence->m_pFirstTrack) {
        out->hasTrack = true;
        IKeyframeStore* store = first->GetKeyframeStore();
        for (int32_t i = 0; store != nullptr && i < store->GetKeyframeCount(); ++i) {
            CKeyframeBase* key = KeyframeStore_Key(store, i);
            if (key == nullptr) continue;
            const auto* frame = dynamic_cast<const CSpriteFramesTrackKey*>(TrackKey_FirstChannelEntry(key));
            out->frames.push_back({key->m_key, key->m_length, frame != nullptr ? frame->m_imageIndex : 0});
        }
    }
    return true;
}

}  // namespace

void Sequence_InstallSpriteHooks()
{
    g_InstanceSequenceAnimation = AnimateInstance;
    g_SpriteSequenceFirstKey = FirstKey;
    g_SpriteSequenceHooks.get = Get;
    g_SpriteSequenceHooks.wrapHead = WrapHead;
    g_SpriteSequenceHooks.queueMessages = QueueMessages;
    g_SpriteSequenceHooks.getSpeed = GetSpeed;
    g_SpriteSequenceHooks.setSpeed = SetSpeed;
    g_SpriteSequenceHooks.describe = Describe;
}
