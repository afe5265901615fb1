// Stopping and releasing voices, and the gain a voice plays at; the audio
// core's tick and its stop-all use these.
#pragma once

struct AudioVoice;

// Immediate: the source stops and the voice is released now. Soft: the
// voice goes silent now and the tick stops it for good two ticks later.
void Audio_StopVoice(AudioVoice* voice, bool immediate);
void Audio_ReleaseVoice(AudioVoice* voice);
float Voice_GetEffectiveGain(const AudioVoice* voice);
