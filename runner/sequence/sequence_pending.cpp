// Replaced by the later work on sequence events, track kinds and audio
// tracks: until then sequences run no events and post no messages, there are
// no sprite-sequence messages, no instance has a voice to stop, graphic,
// audio, text and particle tracks drive nothing, and no
// audio-effect track has an effect or bus bound.
#include "runner/sequence/sequence_pending.h"

#include "runner/sequence/sequence.h"

void Sequence_PerformRoomEvent(CRoom* /*room*/, int32_t /*type*/, int32_t /*subtype*/) {}
void Sequence_DispatchSpriteMessages() {}
void SequenceInstance_ReleaseAudio(CSequenceInstance* /*instance*/) {}

void Sequence_PerformEvent(CSequenceInstance* /*instance*/, int32_t /*type*/, int32_t /*subtype*/) {}
void Sequence_DispatchSequenceMessages() {}
void SequenceGraphicTrack_Evaluate(TrackEvalValues* /*node*/, CSequenceInstance* /*instance*/,
                                   CSequenceBaseTrack* /*track*/, float /*fps*/, float /*headDirection*/,
                                   float /*previousHead*/, float /*head*/, float /*length*/)
{
}
void SequenceAudioTrack_Evaluate(CSequence* /*sequence*/, CSequenceInstance* /*instance*/, TrackEvalValues* /*node*/,
                                 const float* /*world*/, CSequenceBaseTrack* /*track*/, float /*head*/,
                                 float /*previousHead*/, float /*headDirection*/)
{
}
void SequenceTextTrack_Evaluate(TrackEvalValues* /*node*/, CSequenceBaseTrack* /*track*/, float /*head*/,
                                float /*length*/)
{
}
void SequenceParticleTrack_Evaluate(CSequenceInstance* /*instance*/, TrackEvalValues* /*node*/,
                                    const float* /*world*/, CSequenceBaseTrack* /*track*/, float /*head*/)
{
}
void SequenceAudioEffectTrack_Apply(CSequenceBaseTrack* /*parent*/, CSequenceParameterTrack* /*track*/,
                                    float /*head*/, float /*length*/, bool /*skip*/)
{
}
