// A quarter of the voice slots' stream channels, serviced every 16 ms by a
// worker thread of its own (or by the main thread's poll when no thread
// could start). The main thread talks to the worker through commands set
// under the group's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "runner/audio/ogg/ogg_channel.h"

struct AudioVoice;
struct SoundData;

class OggChannelGroup {
public:
    OggChannelGroup() = default;
    // Stops and joins the worker first.
    ~OggChannelGroup();
    OggChannelGroup(const OggChannelGroup&) = delete;
    OggChannelGroup& operator=(const OggChannelGroup&) = delete;

    // Channel k serves voice slot first + k x stride; false when the last
    // one lies beyond the source pool.
    bool Init(int32_t firstSlot, int32_t stride, int32_t count);
    // Stop request, join the worker, stop and drop the channels.
    void Destroy();
    bool Initialised() const { return m_initialised; }
    int32_t ChannelCount() const { return m_count; }
    int32_t FirstSlot() const { return m_firstSlot; }

    void Play(int32_t index, SoundData* sound, AudioVoice* voice);
    void Stop(int32_t index);
    void Seek(int32_t index, float seconds);
    void SetPendingPause(int32_t index, bool paused);
    void SetLoopStart(int32_t index, double seconds);
    void SetLoopEnd(int32_t index, double seconds);
    void SetLoop(int32_t index, bool loop);
    // One service pass; true once the group has been told to stop.
    bool Update();
    // Main thread: prints a pending worker error; runs a pass when polling
    // is in force and 16 ms have passed.
    void Poll();

    // Read under Lock().
    SOggChannel& Channel(int32_t index) { return m_channels[static_cast<size_t>(index)]; }
    std::recursive_mutex& Lock() { return m_host.lock; }
    OggHost& Host() { return m_host; }

private:
    void Run();

    OggHost m_host;
    int64_t m_lastPoll = 0;
    uint8_t m_stopRequest = 0;
    bool m_initialised = false;
    std::unique_ptr<SOggChannel[]> m_channels;
    int32_t m_count = 0;
    int32_t m_firstSlot = 0;
    std::unique_ptr<uint8_t[]> m_snapshot;
    std::thread m_worker;
};

// Set when a worker thread could not start: the groups are serviced by the
// main thread's poll instead. Tests set it to step the groups themselves.
void OggStreams_SetPolling(bool polling);
bool OggStreams_Polling();
