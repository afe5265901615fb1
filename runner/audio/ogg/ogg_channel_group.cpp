/*
 * Runs a set of stream channels, each tied to one source of the pool, from a worker thread or,
 * without one, from the main thread's poll. Play, stop and seek only note a command under the
 * host's lock; the next pass copies and clears the commands, then opens, seeks and decodes without
 * holding that lock throughout. Destruction requests a stop and lets a final pass silence the
 * channels before they are freed.
 */
#include "runner/audio/ogg/ogg_channel_group.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "runner/audio/audio_tables.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/sound_data.h"
#include "runner/core/console.h"

namespace {

// One switch for all groups, read at Init. A failed thread creation turns it on, so groups set up
// later poll too.
std::atomic<bool> s_polling{false};

constexpr auto kPeriod = std::chrono::milliseconds(16);

}  // namespace

void OggStreams_SetPolling(bool polling) { s_polling.store(polling); }
bool OggStreams_Polling() { return s_polling.load(); }

OggChannelGroup::~OggChannelGroup() { Destroy(); }

bool OggChannelGroup::Init(int32_t firstSlot, int32_t stride, int32_t count)
{
    const std::vector<uint32_t>& pool = Audio_SourcePool();
    // The last slot must lie in the pool: first 2, stride 4 and count 3 use slots 2, 6 and 10, so
    // at least 11 sources are needed.
    if (count <= 0 || static_cast<int64_t>(count - 1) * stride + firstSlot >= static_cast<int64_t>(pool.size()))
        return false;
    m_channels = std::make_unique<SOggChannel[]>(static_cast<size_t>(count));
    m_snapshot = std::make_unique<uint8_t[]>(static_cast<size_t>(count));
    m_count = count;
    m_firstSlot = firstSlot;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t slot = firstSlot + k * stride;
        SOggChannel_Init(m_channels[static_cast<size_t>(k)], pool[static_cast<size_t>(slot)]);
        m_channels[static_cast<size_t>(k)].slot = slot;
    }
    m_stopRequest = 0;
    if (!s_polling.load()) {
        try {
            // Started after the channels, count and stop flag are set, since the worker reads them
            // from its first pass.
            m_worker = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            g_DebugConsole->Output("Error: Ogg thread was not created, swapping to main thread polling\n");
            s_polling.store(true);
        }
    }
    m_initialised = true;
    return true;
}

void OggChannelGroup::Run()
{
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        if (Update()) return;
        // Counted from the start of the pass, so decoding time is part of the period; a pass
        // longer than 16 ms is followed by the next at once.
        std::this_thread::sleep_until(start + kPeriod);
    }
}

// Without a worker the final pass runs here, on the calling thread. A second call, such as the
// destructor's, returns at once.
void OggChannelGroup::Destroy()
{
    if (!m_initialised) return;
    {
        std::lock_guard lock(m_host.lock);
        m_stopRequest = 1;
    }
    if (m_worker.joinable())
        m_worker.join();
    else
        Update();
    m_channels.reset();
    m_snapshot.reset();
    m_count = 0;
    m_initialised = false;
}

// The sound must not be null, as its file name is read. Overwriting the command drops a stop or
// seek still waiting. The playing flag is set here, not in the pass, so that the voice does not
// look finished while it waits.
void OggChannelGroup::Play(int32_t index, SoundData* sound, AudioVoice* voice)
{
    if (index < 0 || index >= m_count) return;
    std::lock_guard lock(m_host.lock);
    SOggChannel& channel = Channel(index);
    channel.command = 1;
    channel.listenerMask = voice != nullptr ? voice->listenerMask : 1;
    channel.nextOffsetSeconds = 0.0f;
    if (voice != nullptr) {
        // An offset of -1 falls back to the sound's start position. A looping voice with an offset
        // of 2.5 ends up with command 1 + 16 + 2 = 19.
        channel.nextOffsetSeconds = voice->offset != -1.0f ? voice->offset : sound->startPosition;
        if (channel.nextOffsetSeconds > 0.0f) channel.command |= 16;
        if (voice->loop != 0) channel.command |= 2;
        channel.pendingLoopStart = voice->loopStart;
        channel.pendingLoopEnd = voice->loopEnd;
    }
    channel.pendingSound = sound;
    channel.pendingVoice = voice;
    channel.playing = 1;
    channel.consumed = 0;
    alBufferLabel(channel.buffers[0], sound->fileName);
    alBufferLabel(channel.buffers[1], sound->fileName);
}

void OggChannelGroup::Stop(int32_t index)
{
    if (index < 0 || index >= m_count) return;
    std::lock_guard lock(m_host.lock);
    Channel(index).command = 8;
}

// Added to a waiting play, the seek becomes its start offset; alone, it restarts the running
// stream.
void OggChannelGroup::Seek(int32_t index, float seconds)
{
    if (index < 0 || index >= m_count) return;
    std::lock_guard lock(m_host.lock);
    Channel(index).nextOffsetSeconds = seconds;
    Channel(index).command |= 16;
}

// Affects only a play that no pass has taken yet.
void OggChannelGroup::SetPendingPause(int32_t index, bool paused)
{
    if (index < 0 || index >= m_count) return;
    std::lock_guard lock(m_host.lock);
    SOggChannel& channel = Channel(index);
    if ((channel.command & 1) == 0) return;
    channel.command = static_cast<uint8_t>(paused ? channel.command | 4 : channel.command & ~4);
}

void OggChannelGroup::SetLoopStart(int32_t index, double seconds)
{
    if (index < 0 || index >= m_count) return;
    std::lock_guard lock(m_host.lock);
    // Stored for a start still to come, which resets its range from the pending values; the call
    // below serves the stream already running.
    Channel(index).pendingLoopStart = seconds;
    SOggChannel_SetLoopStart(Channel(index), seconds);
}

void OggChannelGroup::SetLoopEnd(int32_t index, double seconds)
{
    if (index < 0 || index >= m_count) return;
    std::lock_guard lock(m_host.lock);
    Channel(index).pendingLoopEnd = seconds;
    SOggChannel_SetLoopEnd(Channel(index), seconds);
}

void OggChannelGroup::SetLoop(int32_t index, bool loop)
{
    if (index < 0 || index >= m_count) return;
    std::lock_guard lock(m_host.lock);
    SOggChannel_SetLoop(Channel(index), loop);
}

// One pass over the channels; true once a requested stop has been carried out, which ends the
// worker.
bool OggChannelGroup::Update()
{
    bool stop = false;
    {
        std::lock_guard lock(m_host.lock);
        for (int32_t i = 0; i < m_count; ++i) {
            SOggChannel& channel = Channel(i);
            m_snapshot[static_cast<size_t>(i)] = channel.command;
            if (channel.command != 0) {
                if ((channel.command & 1) != 0) {
                    channel.sound = channel.pendingSound;
                    channel.voice = channel.pendingVoice;
                }
                channel.nextOffsetMs = static_cast<int32_t>(std::lround(channel.nextOffsetSeconds * 1000.0f));
            }
            channel.command = 0;
        }
        stop = m_stopRequest != 0;
    }
    if (stop) {
        for (int32_t i = 0; i < m_count; ++i) {
            SOggChannel& channel = Channel(i);
            if (channel.state != 0) SOggChannel_Stop(channel, &m_host);
            std::lock_guard lock(m_host.lock);
            channel.playing = 0;
        }
        return true;
    }
    for (int32_t i = 0; i < m_count; ++i) {
        SOggChannel& channel = Channel(i);
        const uint8_t command = m_snapshot[static_cast<size_t>(i)];
        if (channel.state == 1) continue;
        if (channel.state == 2) {
            SOggChannel_Start(channel, &m_host);
        } else {
            if ((command & 1) != 0 || command == 8) {
                // The old stream gives up its queue and decoder before the new sound opens on the
                // same channel.
                if (channel.state != 0) SOggChannel_Stop(channel, &m_host);
                if (command == 8) {
                    std::lock_guard lock(m_host.lock);
                    channel.playing = 0;
                }
            }
            if (command == 0 && channel.state == 0) continue;
            if ((command & 1) != 0) {
                channel.state = 1;
                channel.loop = (command & 2) != 0 ? 1 : 0;
                channel.startOffsetMs = (command & 16) != 0 ? channel.nextOffsetMs : 0;
                if (SOggChannel_Open(channel, &m_host)) {
                    SOggChannel_Start(channel, &m_host);
                } else {
                    channel.state = 0;
                    // Nothing will play: the main thread releases the voice.
                    std::lock_guard lock(m_host.lock);
                    channel.playing = 0;
                }
            } else if ((command & 16) != 0 && channel.state != 0) {
                SOggChannel_Restart(channel, &m_host, channel.nextOffsetMs);
            }
        }
        // Reads the state again, as a loop switch may have changed it since the pass began.
        if (channel.state != 0) SOggChannel_Service(channel, &m_host, channel.state == 4);
    }
    return false;
}

void OggChannelGroup::Poll()
{
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "Error (thread index %d): ", static_cast<int>(m_firstSlot));
    OggHost_PrintPending(m_host, prefix);
    // An existing worker stays in sole charge of the channels, even when polling is switched on
    // later.
    if (!s_polling.load() || m_worker.joinable()) return;
    const int64_t now = AudioClock_Now();
    if (now - m_lastPoll < 16000000) return;
    m_lastPoll = now;
    Update();
}
