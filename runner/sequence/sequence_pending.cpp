// Replaced by the later work on audio tracks: until then no instance has a
// voice to stop, audio tracks drive nothing, and no audio-effect track has
// an effect or bus bound.
#include "runner/sequence/sequence_pending.h"

void SequenceInstance_ReleaseAudio(CSequenceInstance* /*instance*/) {}

void SequenceAudioTrack_Evaluate(CSequence* /*sequence*/, CSequenceInstance* /*instance*/, TrackEvalValues* /*node*/,
                                 const float* /*world*/, CSequenceBaseTrack* /*track*/, float /*head*/,
                                 float /*previousHead*/, float /*headDirection*/)
{
}
void SequenceAudioEffectTrack_Apply(CSequenceBaseTrack* /*parent*/, CSequenceParameterTrack* /*track*/,
                                    float /*head*/, float /*length*/, bool /*skip*/)
{
}
