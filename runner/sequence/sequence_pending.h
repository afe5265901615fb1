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
