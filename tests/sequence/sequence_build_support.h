// Sequences built by hand for the playback tests: a sequence in the table,
// keyed tracks, parameter tracks with plain keys, and an element to play it.
#pragma once

#include <initializer_list>
#include <iterator>
#include <utility>

#include "runner/core/timing.h"
#include "runner/room/layer.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"

namespace sequence_build {

inline CSequence* MakeSequence(float length, int32_t mode = SEQUENCE_PLAY_ONCE, float speed = 30.0f,
                               int32_t speedType = 0)
{
    CSequence* sequence = SequenceManager::CreateSequence();
    sequence->m_length = length;
    sequence->m_playbackMode = mode;
    sequence->m_playbackSpeed = speed;
    sequence->m_playbackSpeedType = speedType;
    return sequence;
}

inline CKeyFrameStoreBase* Store(CSequenceBaseTrack* track)
{
    return static_cast<CKeyFrameStoreBase*>(track->GetKeyframeStore());
}

// A keyframe holding one key per channel, each filled by fill(key, channel).
template <typename Key, typename Fill>
void AddKey(CKeyFrameStoreBase* store, float at, float length, int32_t channels, Fill&& fill, uint8_t stretch = 0)
{
    KeyChannelMap* map = KeyChannelMap_Create();
    for (int32_t channel = 0; channel < channels; ++channel) {
        auto* key = new Key();
        key->m_channel = channel;
        fill(key, channel);
        map->Insert(channel, key);
    }
    store->AddKeyframe(at, length, stretch, 0, map);
}
template <typename Key, typename Fill>
void AddKey(CSequenceBaseTrack* track, float at, float length, int32_t channels, Fill&& fill, uint8_t stretch = 0)
{
    AddKey<Key>(Store(track), at, length, channels, std::forward<Fill>(fill), stretch);
}

// A real parameter track of the sub type; each key gives (frame, value per channel).
struct RealKey {
    float at;
    float values[2];
};
inline CSequenceRealTrack* RealTrack(int32_t subType, std::initializer_list<RealKey> keys, int32_t channels = 2,
                                     uint8_t overriding = 0)
{
    auto* track = new CSequenceRealTrack();
    track->m_subType = subType;
    track->m_creationFlag = overriding;
    track->m_interpolation = 1;
    for (const RealKey& k : keys)
        AddKey<CRealTrackKey>(track, k.at, 1.0f, channels,
                              [&k](CRealTrackKey* key, int32_t channel) { key->m_value = k.values[channel]; });
    return track;
}

// Sub-tracks in list order (each add puts a track in front).
inline void SetSubTracks(CSequenceBaseTrack* parent, std::initializer_list<CSequenceBaseTrack*> tracks)
{
    for (auto it = std::rbegin(tracks); it != std::rend(tracks); ++it) parent->AddSubTrack(*it);
}
inline void SetTracks(CSequence* sequence, std::initializer_list<CSequenceBaseTrack*> tracks)
{
    for (auto it = std::rbegin(tracks); it != std::rend(tracks); ++it) sequence->AddTrack(*it);
}

// An element (on no layer) with a placed instance of the sequence.
struct Played {
    CLayerSequenceElement element;
    CSequenceInstance* instance = nullptr;

    explicit Played(const CSequence* sequence, float head = 0.0f)
    {
        instance = SequenceManager::CreateInstance();
        instance->m_sequenceIndex = sequence->m_index;
        instance->m_headPosition = head;
        element.seq_id = sequence->m_index;
        element.sequenceInstance = instance->m_index;
    }
    void Step(bool fromDrawing = false) { SequenceManager::UpdateInstance(&element, fromDrawing); }
};

inline void SetGameSpeed(double fps) { GameClock_SetFPS(&g_GameClock, fps); }

}  // namespace sequence_build
