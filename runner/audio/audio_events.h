// The asynchronous events the audio core posts from its update.
#pragma once

struct VoiceEndRecord;

// One voice reached its end or was stopped.
void AudioEvent_VoiceEnded(const VoiceEndRecord& record);
