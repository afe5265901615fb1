/*
 * Turns audio happenings into asynchronous script events: each function builds a map describing
 * what happened and posts it under a fixed event number. Scripts depend on the key strings and the
 * numbers, so both must stay stable.
 */
#include "runner/audio/audio_events.h"

#include "runner/audio/audio.h"
#include "runner/audio/lib/voice_end_tracker.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"

void AudioEvent_VoiceEnded(const VoiceEndRecord& record)
{
    constexpr int32_t kVoiceEndedEvent = 80;
    // Each entry is a key, a number and a string; a null string marks a numeric value. The count
    // of 3 must match the entries.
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

void Audio_PostStatusEvent()
{
    constexpr int32_t kSystemEvent = 75;
    // Without an output device (not even the silent one) nothing can be
    // heard: that is no audio either.
    const bool available = Audio_DeviceUp();
    // Both values are strings here, so their number places hold an unused 0.0.
    const int32_t map = DsMap_CreateFromPairs(2, "event_type", 0.0, "audio_system_status", "status", 0.0,
                                              available ? "available" : "unavailable");
    AsyncEvent_Post(map, kSystemEvent);
}
