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

// The event (type, subtype) of the sequence asset run for an instance of it.
void Sequence_PerformEvent(CSequenceInstance* instance, int32_t type, int32_t subtype);
// Posts the message keys a room update queued.
void Sequence_DispatchSequenceMessages();

// What the other track kinds do while a sequence plays: graphic tracks take
// their sprite before the matrix; audio, text and particle tracks act after
// it. Until built they leave the node as the parameters made it.
void SequenceGraphicTrack_Evaluate(TrackEvalValues* node, CSequenceInstance* instance, CSequenceBaseTrack* track,
                                   float fps, float headDirection, float previousHead, float head, float length);
void SequenceAudioTrack_Evaluate(CSequence* sequence, CSequenceInstance* instance, TrackEvalValues* node,
                                 const float world[16], CSequenceBaseTrack* track, float head, float previousHead,
                                 float headDirection);
void SequenceTextTrack_Evaluate(TrackEvalValues* node, CSequenceBaseTrack* track, float head, float length);
void SequenceParticleTrack_Evaluate(CSequenceInstance* instance, TrackEvalValues* node, const float world[16],
                                    CSequenceBaseTrack* track, float head);
// An audio-effect parameter track's values handed to its parent's bus or its
// effect; skip: the override rule keeps the values as they are.
void SequenceAudioEffectTrack_Apply(CSequenceBaseTrack* parent, CSequenceParameterTrack* track, float head,
                                    float length, bool skip);
