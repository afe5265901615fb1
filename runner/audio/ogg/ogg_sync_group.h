// A sync group: compressed sounds started together and kept sample-aligned,
// decoded by one worker thread and mixed in 16 bits with saturation into
// two shared 16 KiB blocks played through one private source.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "runner/audio/ogg/ogg_channel.h"

struct SoundData;

class OggSyncGroup {
public:
    OggSyncGroup() = default;
    // Stops and joins the worker first.
    ~OggSyncGroup();
    OggSyncGroup(const OggSyncGroup&) = delete;
    OggSyncGroup& operator=(const OggSyncGroup&) = delete;

    // The loop flag is set before. False (with the message) when the worker
    // cannot start; everything is then freed.
    bool Init(int32_t index, int32_t capacity);
    // Stop request, join the worker, print a pending error, free the rest.
    void Destroy();

    // The track index; a full group warns and gives the track count.
    int32_t AddTrack(SoundData* sound);
    void Start();
    void Stop();
    void Pause();
    void Resume();
    // 0 stopped, 1 playing, 2 paused.
    uint32_t State();
    // The largest total length of the tracks, in frames.
    int64_t Length();
    // Prints a pending worker error; the failure flag.
    bool CheckError();
    // One worker pass; false once the worker should end. The per-tick
    // update runs it when polling is in force.
    bool Pass();
    // Refreshes the tracks' gains from their sounds (main thread).
    void RefreshGains();

    struct TrackPositionInputs {
        int32_t rate = 0;
        int64_t handed = 0;
        uint32_t format = 0;
        int64_t length = 0;
    };
    TrackPositionInputs PositionInputs();

    uint8_t loop = 0;
    int32_t Index() const { return m_index; }
    int32_t TrackCount() const { return m_count; }
    int32_t Restarts() const { return m_restarts; }
    uint32_t Source() const { return m_source; }
    bool HasWorker() const { return m_worker.joinable(); }
    // Read under Lock().
    std::recursive_mutex& Lock() { return m_host.lock; }
    SOggChannel& Track(int32_t index) { return m_tracks[static_cast<size_t>(index)]; }
    int32_t SampleRate() const { return m_rate; }
    uint32_t Format() const { return m_format; }
    int64_t Handed() const { return m_handed; }

private:
    bool OpenTracks();
    int32_t DecodeTrack(SOggChannel& track, bool looping);
    void DecodeAll();
    void CloseTracks();
    uint8_t* HalfAt(int32_t half) const { return m_halves + half * kOggHalfBytes; }

    OggHost m_host;
    uint8_t m_failure = 0;
    uint8_t m_stopRequest = 0;
    bool m_initialised = false;
    std::unique_ptr<SOggChannel[]> m_tracks;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_index = 0;
    int64_t m_handed = 0;
    int32_t m_restarts = 0;
    bool m_restartedSincePlay = false;
    int32_t m_rate = 0;
    uint32_t m_format = 0;
    std::unique_ptr<uint8_t[]> m_snapshot;
    std::thread m_worker;
    uint32_t m_playing = 0;
    uint32_t m_command = 0;
    uint8_t* m_mix = nullptr;
    uint8_t* m_halves = nullptr;
    uint32_t m_buffers[2] = {0, 0};
    uint32_t m_source = 0;
    int32_t m_half = 0;
};

// destination[i] := clamp(trunc(g x source[i] + destination[i]), -32767,
// 32767), with g moving linearly from `from` to `to` across the n samples.
void OggSyncGroup_MixInto(int16_t* destination, const int16_t* source, int32_t samples, float from, float to);
