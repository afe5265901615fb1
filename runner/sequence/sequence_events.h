// Sequence events and messages: the script methods a sequence asset carries
// as its own events, and the broadcast messages its keys (and the keys of a
// sprite's own sequence) send while the play head crosses them.
#pragma once

#include <cstdint>

#include "runner/sequence/sequence_playback.h"

class CKeyframeBase;
class CRoom;
class CSequence;
class CSequenceInstance;
class IKeyframeStore;
struct TrackEvalValues;

// The method member an event (type, subtype) runs: "event_create" for
// (0, any) up to "event_broadcast_message" for (7, 76); null for any other.
const char* Sequence_EventMemberName(int32_t type, int32_t subtype);

// Runs the event's method of the instance's sequence with the instance as
// self. Types 0, 1, 12 and 3 only; nothing for a null instance, a missing
// sequence or a member that is not a method.
void Sequence_PerformEvent(CSequenceInstance* instance, int32_t type, int32_t subtype);
// Runs the event (types 3 and 7) on every playing instance of the room's
// sequence elements, in the room's element order.
void Sequence_PerformRoomEvent(CRoom* room, int32_t type, int32_t subtype);

// The messages sprites' own sequences queue, delivered after the step event
// and then cleared.
extern SequencePendingList<SequenceMessageEntry> g_SequenceSpriteMessages;

// Appends the message keys of the sequence crossed between the two head
// positions. The rate is the sequence's playback speed (per game frame for
// speed type 0, through fps), times the scale unless that is exactly 0.
void Sequence_QueueSpriteMessages(CSequence* sequence, int32_t elementId, double fps, float scale, float direction,
                                  float previousHead, float head);
// A graphic track whose key under the head shows a sprite with a sequence of
// its own queues that sequence's messages, at the key's local time.
void Sequence_QueueTrackSpriteMessages(const TrackEvalValues* node, CSequenceInstance* instance, float fps, float head,
                                       float previousHead, float direction, CSequence* spriteSequence,
                                       int32_t spriteFrameCount, IKeyframeStore* graphicStore);

// Deliver every entry of their list, entries appended during the delivery
// included; neither empties its list.
void Sequence_DispatchSequenceMessages();
void Sequence_DispatchSpriteMessages();
void Sequence_ClearSpriteMessages();

// A local time folded into a sequence's length by its playback mode (0 clamps,
// 1 wraps, 2 bounces); direction, when given, follows a bounce.
float Sequence_FoldByMode(const CSequence* sequence, float t, float* direction);
