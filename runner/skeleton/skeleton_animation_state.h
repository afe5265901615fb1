// Playing animations on tracks: each track's entry advances with time and
// poses the skeleton; a new animation on a busy track mixes in from the old
// one over the mix time (chains of mixes included); an empty animation mixes
// the track back to the setup pose. A listener hears of entries starting,
// being interrupted, ending, completing a pass and being disposed, and of
// every key of the animation's event timeline that is passed.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/skeleton/skeleton_data.h"

class SkelSkeleton;
class SkelAnimationState;

enum SkelStateEventType : int32_t {
    SKEL_STATE_START = 0,
    SKEL_STATE_INTERRUPT = 1,
    SKEL_STATE_END = 2,
    SKEL_STATE_COMPLETE = 3,
    SKEL_STATE_DISPOSE = 4,  // the entry is freed once the listener returns
    SKEL_STATE_EVENT = 5,
};

struct SkelTrackEntry {
    const SkelAnimation* animation = nullptr;
    SkelTrackEntry* mixingFrom = nullptr;  // the entry this one mixes in from
    int32_t trackIndex = 0;
    bool loop = false;
    float trackTime = 0.0f;  // seconds since the entry started, scaled
    float timeScale = 1.0f;
    float mixTime = 0.0f;
    float mixDuration = 0.0f;
    void* rendererObject = nullptr;
    // The animation's time for the track time: wrapped when looping, else
    // held at the end.
    float AnimationTime() const;

    float lastTime = -1.0f;       // animation time at the last apply; -1 before it
    float lastTrackTime = -1.0f;  // track time at the last apply
};

class SkelAnimationStateData {
public:
    explicit SkelAnimationStateData(const SkelSkeletonData* data) : skeletonData(data) {}
    // False when either animation is absent.
    bool SetMix(std::string_view from, std::string_view to, float duration);
    void SetMix(const SkelAnimation* from, const SkelAnimation* to, float duration);
    // The mix set for the pair, else the default.
    float GetMix(const SkelAnimation* from, const SkelAnimation* to) const;
    // Takes over every mix the other has set (both over the same skeleton data).
    void CopyMixes(const SkelAnimationStateData& other) { m_mixes = other.m_mixes; }

    const SkelSkeletonData* const skeletonData;
    float defaultMix = 0.0f;

private:
    std::map<std::pair<const SkelAnimation*, const SkelAnimation*>, float> m_mixes;
};

using SkelStateListener = void (*)(SkelAnimationState* state, int32_t type, SkelTrackEntry* entry,
                                   const SkelEvent* event);

class SkelAnimationState {
public:
    explicit SkelAnimationState(const SkelAnimationStateData* data) : data(data) {}
    ~SkelAnimationState();
    SkelAnimationState(const SkelAnimationState&) = delete;
    SkelAnimationState& operator=(const SkelAnimationState&) = delete;

    // The new entry of the track (mixing in from what the track played).
    SkelTrackEntry* SetAnimation(int32_t track, const SkelAnimation* animation, bool loop);
    // Mixes the track back to the setup pose over the time given.
    SkelTrackEntry* SetEmptyAnimation(int32_t track, float mixDuration);
    void ClearTrack(int32_t track);
    SkelTrackEntry* GetCurrent(int32_t track) const;
    int32_t TrackCount() const { return static_cast<int32_t>(m_tracks.size()); }

    void Update(float delta);
    // Poses the skeleton from every track, lowest first; false when no track plays.
    bool Apply(SkelSkeleton& skeleton);

    const SkelAnimationStateData* const data;
    SkelStateListener listener = nullptr;
    void* rendererObject = nullptr;
    float timeScale = 1.0f;

private:
    SkelTrackEntry* SetEntry(int32_t track, const SkelAnimation* animation, bool loop, float mixDuration);
    void ApplyEntry(SkelTrackEntry* entry, SkelSkeleton& skeleton, int32_t blend);
    void EndChain(SkelTrackEntry* entry);
    void Queue(int32_t type, SkelTrackEntry* entry, const SkelEvent* event = nullptr);
    void Drain();

    struct Queued {
        int32_t type;
        SkelTrackEntry* entry;
        const SkelEvent* event;
    };
    std::vector<SkelTrackEntry*> m_tracks;
    std::vector<Queued> m_queue;
    std::vector<const SkelEvent*> m_events;  // reused by every apply
    std::vector<uint32_t> m_keyed;           // reused by every mix
    bool m_draining = false;
};
