// Sequence events and messages: a sequence's event methods run on its
// instances, and the broadcast messages queued while heads cross message
// keys delivered to the room's sequences and to the instances that have the
// broadcast-message event, with event_data naming a map of the message.
#include "runner/sequence/sequence_events.h"

#include <cmath>
#include <cstdint>

#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/value/value.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/step_phases_internal.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"

// Turns play-head movement and game events into calls of script methods. Sprite sequences' message
// keys are collected here while tracks are evaluated: a key's local time is folded into the sprite
// sequence's length, the crossed keys are looked up, and each is appended with an element id.
// Dispatching later walks a list and, for each message, publishes a map as event data, runs the
// room's sequence methods first and the listed instances second, then drops the map. Neither
// dispatch empties its list, so Sequence_ClearSpriteMessages has to follow the sprite dispatch or
// the same entries go out again.
SequencePendingList<SequenceMessageEntry> g_SequenceSpriteMessages;

namespace {

constexpr int32_t kAsyncSystem = 75;
constexpr int32_t kBroadcastMessage = 76;

// Runs the named method member of the instance's sequence with the instance as self.
void RunEventMethod(CSequenceInstance* instance, const char* name)
{
    // The sequence is looked up by index at each call, so a sequence that is gone or a member that
    // is no method ends the event quietly.
    CSequence* sequence = SequenceManager::GetSequence(instance->m_sequenceIndex);
    if (sequence == nullptr) return;
    RValue* member = OVObjectBase_FindMember(sequence, name);
    if (member == nullptr || RValue_Kind(member) != VALUE_OBJECT || !OVObjectBase_IsMethod(member->obj)) return;
    // Always the sequence instance as self, whatever the method was bound to.
    auto* method = static_cast<CScriptRef*>(member->obj);
    // The binding is cleared on the method object itself and not put back afterwards, so the
    // method stays unbound after the event.
    RValue_Free(&method->m_boundSelf);
    RValue_InitUndefined(&method->m_boundSelf);
    RValue result;
    RValue_InitUndefined(&result);
    Method_CallValue(instance, &result, member, 0, nullptr);
    RValue_Free(&result);
}

// Every message of every entry, the list's count read again after each
// entry so that entries appended meanwhile are delivered too.
void DeliverList(const SequencePendingList<SequenceMessageEntry>& list, const char* eventType)
{
    for (int32_t i = 0; i < list.count; ++i) {
        // The entry is copied, so the key and element id in use do not depend on the list's
        // storage while handlers append to it.
        const SequenceMessageEntry entry = list.entries[i];
        if (entry.key == nullptr) continue;
        // A keyframe made by game code may hold no key: nothing to send.
        auto* data = static_cast<CMessageEventKey*>(TrackKey_FirstChannelEntry(entry.key));
        if (data == nullptr) continue;
        for (int32_t m = 0; m < data->m_messageCount; ++m) {
            const char* text = data->m_messages != nullptr && data->m_messages[m] != nullptr ? data->m_messages[m] : "";
            // Each pair is a name, a number and a string; the number counts where the string is
            // null, as for element_id.
            const int32_t map = DsMap_CreateFromPairs(3, "event_type", 0.0, eventType, "element_id",
                                                      static_cast<double>(entry.elementId), nullptr, "message", 0.0,
                                                      text);
            Event_SetCurrentDataMap(map);
            Sequence_PerformRoomEvent(g_RunRoom, EVENT_OTHER, kBroadcastMessage);
            // Instances made while the message is delivered do not get it.
            const uint64_t serial = g_EventSerial++;
            StepPhase_ForEachListed(EVENT_OTHER, kBroadcastMessage, serial, [](CInstance* instance) {
                Instance_PerformEvent(instance, instance, EVENT_OTHER, kBroadcastMessage);
            });
            // The index is read back instead of reusing the one made above, so the map destroyed
            // is the one current after the handlers have run.
            const int32_t current = Event_GetCurrentDataMap();
            if (current >= 0) {
                DsLockScope lock;
                DsMap_DestroyIndex(current);
            }
            // Event data reads as -1 again once a message has been delivered.
            Event_SetCurrentDataMap(-1);
        }
    }
}

}  // namespace

const char* Sequence_EventMemberName(int32_t type, int32_t subtype)
{
    switch (type) {
    case EVENT_CREATE: return "event_create";
    case EVENT_DESTROY: return "event_destroy";
    case EVENT_CLEAN_UP: return "event_clean_up";
    case EVENT_STEP:
        if (subtype == EVENT_STEP_NORMAL) return "event_step";
        if (subtype == EVENT_STEP_BEGIN) return "event_step_begin";
        if (subtype == EVENT_STEP_END) return "event_step_end";
        return nullptr;
    // Other subtypes have no member name; callers take the null as nothing to run.
    case EVENT_OTHER:
        if (subtype == kAsyncSystem) return "event_async_system";
        if (subtype == kBroadcastMessage) return "event_broadcast_message";
        return nullptr;
    default: return nullptr;
    }
}

void Sequence_PerformEvent(CSequenceInstance* instance, int32_t type, int32_t subtype)
{
    // Type 7 events are left to Sequence_PerformRoomEvent, which reaches the instances through the
    // room's elements.
    if (instance == nullptr || type == EVENT_OTHER) return;
    const char* name = Sequence_EventMemberName(type, subtype);
    if (name != nullptr) RunEventMethod(instance, name);
}

void Sequence_PerformRoomEvent(CRoom* room, int32_t type, int32_t subtype)
{
    if (room == nullptr || (type != EVENT_STEP && type != EVENT_OTHER)) return;
    const char* name = Sequence_EventMemberName(type, subtype);
    if (name == nullptr) return;
    // By index: a method may add or remove elements.
    for (size_t i = 0; i < room->m_SequenceElementIds.size(); ++i) {
        // The id is resolved afresh on each turn, so an element that can no longer be found is
        // skipped, and one appended by an earlier method still gets the event.
        CLayerElementBase* element = Room_GetElementById(room, room->m_SequenceElementIds[i]);
        if (element == nullptr || element->type != LAYER_ELEMENT_SEQUENCE) continue;
        CSequenceInstance* instance =
            SequenceManager::GetInstance(static_cast<CLayerSequenceElement*>(element)->sequenceInstance);
        // Paused and finished instances get neither step events nor messages by this route;
        // Sequence_PerformEvent makes no such check.
        if (instance == nullptr || instance->m_paused != 0 || instance->m_finished != 0) continue;
        RunEventMethod(instance, name);
    }
}

void Sequence_QueueSpriteMessages(CSequence* sequence, int32_t elementId, double fps, float scale, float direction,
                                  float previousHead, float head)
{
    if (sequence == nullptr) return;
    CKeyFrameStore<CMessageEventKey>* store = sequence->m_pMessageEventKeyframes;
    if (store == nullptr || store->m_count == 0) return;
    float rate = sequence->m_playbackSpeed;
    // For speed type 0 the speed is per second and becomes a step per game frame: 30 at 60 fps
    // gives 0.5. Other types are taken as per game frame already.
    if (sequence->m_playbackSpeedType == 0) {
        if (fps <= 0.0) return;  // no frame rate: the head does not move
        rate = static_cast<float>(static_cast<double>(rate) / fps);
    }
    if (scale != 0.0f) rate *= scale;
    // A negative rate becomes a positive one with the direction turned, so the step handed on
    // below is not negative: rate -2 with direction 1 becomes 2 with -1.
    if (rate < 0.0f) {
        direction = -direction;
        rate = -rate;
    }
    // There is room for two index ranges, and -1 as a first index marks one as unused. The first
    // may be unused while the second is filled, hence the test inside the loop.
    int32_t first[2] = {-1, -1};
    int32_t last[2] = {-1, -1};
    if (!store->GetKeyframeRanges(sequence->m_playbackMode, 1.0f / rate, sequence->m_length, previousHead, head,
                                  direction, first, last, 1, 0))
        return;
    const int32_t ranges = first[1] != -1 ? 2 : 1;
    for (int32_t r = 0; r < ranges; ++r) {
        if (first[r] == -1) continue;
        // A range may run downwards, which keeps the keys in the order given: first 5 and last 3
        // append keys 5, 4 and 3.
        const int32_t step = first[r] <= last[r] ? 1 : -1;
        // The loop ends on reaching the last index, which is itself included. Indexes outside the
        // store are stepped over without ending it, so a range from 1 to -1 still appends keys 1
        // and 0.
        for (int32_t i = first[r];; i += step) {
            if (i >= 0 && i < store->m_count)
                SequencePending_Append(g_SequenceSpriteMessages, SequenceMessageEntry{store->m_pKeyframes[i], elementId});
            if (i == last[r]) break;
        }
    }
}

float Sequence_FoldByMode(const CSequence* sequence, float t, float* direction)
{
    const float length = sequence->m_length;
    switch (sequence->m_playbackMode) {
    // With length 10, a time of -3 gives 0 and 12 gives 10.
    case SEQUENCE_PLAY_ONCE: return t <= 0.0f ? 0.0f : std::fmin(t, length);
    // The end itself wraps: with length 10, a time of 10 gives 0 and 12 gives 2.
    case SEQUENCE_LOOP: return t < 0.0f || t >= length ? Sequence_WrapFloat(t, length) : t;
    case SEQUENCE_PING_PONG: {
        // Without a length there is nothing to bounce in.
        if (length <= 0.0f || (t >= 0.0f && t < length)) return t;
        const float a = std::fabs(t);
        const double bounces = std::trunc(static_cast<double>(a) / length);
        float folded = Sequence_WrapFloat(a, length);
        // An odd number of whole lengths means the way back. With length 10, 13 has one bounce and
        // a remainder of 3, giving 7 and direction -1; 25 has two and gives 5 and direction 1.
        // Negative times mirror at 0, so -3 gives 3.
        const bool back = std::fmod(bounces, 2.0) != 0.0;
        if (back) folded = length - folded;
        if (direction != nullptr) *direction = back ? -1.0f : 1.0f;
        return folded;
    }
    default: return t;
    }
}

void Sequence_QueueTrackSpriteMessages(const TrackEvalValues* node, CSequenceInstance* instance, float fps, float head,
                                       float previousHead, float direction, CSequence* spriteSequence,
                                       int32_t spriteFrameCount, IKeyframeStore* graphicStore)
{
    // An image-index track drives the frame instead.
    if (spriteSequence == nullptr || (node->originFlags & 8) != 0) return;
    const float length = spriteSequence->m_length;
    const int32_t index = KeyframeStore_FindKeyAt(graphicStore, head, length);
    if (index < 0 || spriteFrameCount < 2) return;
    const float start = KeyframeStore_Key(graphicStore, index)->m_key;
    const float span = KeyframeStore_GetKeyLength(graphicStore, index, length);
    // The head is held inside the key's span before the start is taken off, since the key found
    // may cover more time than its drawing length: start 10, span 9 and head 19.5 give 9.
    float d = std::fmin(std::fmax(head, start), start + span) - start;
    // Frames per game frame play at the game's rate. A sequence that does not
    // play (speed 0) gives no rate to divide by: its factor stays 1.
    const float speed = spriteSequence->m_playbackSpeed;
    float factor = 1.0f;
    if (spriteSequence->m_playbackSpeedType != 0 && speed != 0.0f) factor = speed * (fps / speed);
    d *= factor;
    // An image time set on the node replaces the time since the key's start; a negative one is
    // ignored.
    if ((node->originFlags & 4) != 0 && node->imageTime >= 0.0f) d = node->imageTime * factor;
    d = Sequence_FoldByMode(spriteSequence, d, nullptr);
    const CSequenceBaseTrack* first = spriteSequence->m_pFirstTrack;
    if (first == nullptr || first->m_type != TRACK_SPRITE_FRAMES) return;
    Sequence_QueueSpriteMessages(spriteSequence, instance != nullptr ? instance->m_index : -1, fps,
                                 spriteSequence->m_playbackSpeed, direction, previousHead, d);
}

// The two dispatches differ in their list and in the event_type text by which a handler can tell
// them apart.
void Sequence_DispatchSequenceMessages() { DeliverList(g_SequenceMessages, "sequence event"); }

void Sequence_DispatchSpriteMessages() { DeliverList(g_SequenceSpriteMessages, "sprite event"); }

// Only the count is reset; the entries' storage stays for the next appends.
void Sequence_ClearSpriteMessages() { g_SequenceSpriteMessages.count = 0; }
