// Stands in for the audio layer's report to the Audio window: no mix
// buffers, no voices.
#include "runner/overlay/overlay_audio_pending.h"

std::vector<OverlayMixBuffer> OverlayAudio_MixBuffers() { return {}; }
std::vector<OverlayVoice> OverlayAudio_Voices() { return {}; }
