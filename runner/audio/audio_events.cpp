#include "runner/audio/audio_events.h"

#include "runner/audio/lib/voice_end_tracker.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"

void AudioEvent_VoiceEnded(const VoiceEndRecord& record)
{
    constexpr int32_t kVoiceEndedEvent = 80;
    const int32_t map = DsMap_CreateFromPairs(3, "sound_id", static_cast<double>(record.voiceId), nullptr, "asset_id",
                                              static_cast<double>(record.soundId), nullptr, "was_stopped",
                                              static_cast<double>(record.wasStopped), nullptr);
    AsyncEvent_Post(map, kVoiceEndedEvent);
}

void AudioEvent_GroupLoaded(int32_t group)
{
    constexpr int32_t kGroupLoadedEvent = 72;
    const int32_t map =
        DsMap_CreateFromPairs(2, "type", 0.0, "audiogroup_load", "group_id", static_cast<double>(group), nullptr);
    AsyncEvent_Post(map, kGroupLoadedEvent);
}
