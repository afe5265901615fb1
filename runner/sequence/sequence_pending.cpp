// Replaced by the later work on sequence playback and audio tracks: until
// then a room has no playing sequences, there are no sprite-sequence
// messages, no instance has a voice to stop, and no audio-effect track has an
// effect bound (its parameters default to 0 and take fractions).
#include "runner/sequence/sequence_pending.h"

#include "runner/sequence/sequence.h"

void Sequence_PerformRoomEvent(CRoom* /*room*/, int32_t /*type*/, int32_t /*subtype*/) {}
void Sequence_UpdateRoom(CRoom* /*room*/) {}
void Sequence_DispatchSpriteMessages() {}
void SequenceInstance_ReleaseAudio(CSequenceInstance* /*instance*/) {}
bool AudioEffectTrack_ParameterRow(const CSequenceParameterTrack* /*track*/, int32_t /*channel*/,
                                   float* /*defaultValue*/, bool* /*integer*/)
{
    return false;
}
