// The asynchronous events the audio core posts from its update.
#pragma once

#include <cstdint>

struct VoiceEndRecord;

// One voice reached its end or was stopped.
void AudioEvent_VoiceEnded(const VoiceEndRecord& record);
// An audio group finished loading.
void AudioEvent_GroupLoaded(int32_t group);
