// Stand-in for the audio events (the asynchronous audio event work): an ended
// voice's record is taken off the tracker and dropped, so that the list does
// not grow while no event is posted for it.
#include "runner/audio/audio_events.h"
#include "runner/audio/lib/voice_end_tracker.h"

void AudioEvent_VoiceEnded(const VoiceEndRecord& /*record*/) {}
