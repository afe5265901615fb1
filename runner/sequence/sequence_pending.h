// What sequence playback, built later, does for the object model here.
#pragma once

#include <cstdint>

class CSequenceInstance;

// Stops the sound of every audio entry of the instance and frees its emitter.
void SequenceInstance_ReleaseAudio(CSequenceInstance* instance);

class CSequenceParameterTrack;
// The row of an audio-effect track's parameter table for a channel (that of
// the effect bound to the track, or of its audio track's bus): its default
// and whether it takes whole numbers. False while no effect is bound.
bool AudioEffectTrack_ParameterRow(const CSequenceParameterTrack* track, int32_t channel, float* defaultValue,
                                   bool* integer);

class CSequence;
class CSequenceBaseTrack;
struct TrackEvalValues;

// What audio tracks do while a sequence plays, built later: until then they
// leave the node as the parameters made it.
void SequenceAudioTrack_Evaluate(CSequence* sequence, CSequenceInstance* instance, TrackEvalValues* node,
                                 const float world[16], CSequenceBaseTrack* track, float head, float previousHead,
                                 float headDirection);
// An audio-effect parameter track's values handed to its parent's bus or its
// effect; skip: the override rule keeps the values as they are.
void SequenceAudioEffectTrack_Apply(CSequenceBaseTrack* parent, CSequenceParameterTrack* track, float head,
                                    float length, bool skip);
