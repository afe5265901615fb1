/*
 * Mixes several Ogg tracks into two shared halves and streams them through one OpenAL source. The
 * control calls only leave a command under the host lock; Pass picks it up and does the decoding
 * and queueing, either on the worker every 16 ms or on the caller's thread when polling. A start
 * fills both halves before playback, and from then on each buffer the source has finished is
 * cleared, refilled from every playing track and queued again. Each track's frame count, kept in
 * syncLength, is what holds its decoder in step.
 */
#include "runner/audio/ogg/ogg_sync_group.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "runner/audio/lib/al.h"
#include "runner/audio/ogg/ogg_channel_group.h"
#include "runner/audio/sound_data.h"
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"

void OggSyncGroup_MixInto(int16_t* destination, const int16_t* source, int32_t samples, float from, float to)
{
    if (samples <= 0) return;
    const float step = (to - from) / static_cast<float>(samples);
    for (int32_t i = 0; i < samples; ++i) {
        // The ramp stops one step short of the target: from 0 to 1 over 4 samples gives 0, 0.25,
        // 0.5 and 0.75. The next block starts at the target itself, because DecodeTrack passes it
        // in as the new start gain.
        const float gain = from + step * static_cast<float>(i);
        // Clamped as a number, so a gain no int holds still saturates on its
        // own side; no number is the processor's lowest int, the bottom.
        const float mixed = std::trunc(gain * source[i] + destination[i]);
        const int32_t value = mixed >= 32767.0f ? 32767 : Real_TruncateToInt32(mixed);
        destination[i] = static_cast<int16_t>(std::max(value, -32767));
    }
}

namespace {

void UnqueueProcessed(uint32_t source)
{
    int32_t processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // The group owns two buffers, so room for two names is enough; a larger count would be taken
    // in batches.
    uint32_t names[2] = {};
    while (processed > 0) {
        const int32_t count = std::min(processed, 2);
        alSourceUnqueueBuffers(source, count, names);
        processed -= count;
    }
}

int32_t SyncSourceState(uint32_t source)
{
    int32_t state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace

OggSyncGroup::~OggSyncGroup() { Destroy(); }

bool OggSyncGroup::Init(int32_t index, int32_t capacity)
{
    m_index = index;
    m_capacity = capacity;
    m_tracks = std::make_unique<SOggChannel[]>(static_cast<size_t>(capacity));
    m_snapshot = std::make_unique<uint8_t[]>(static_cast<size_t>(capacity));
    for (int32_t i = 0; i < capacity; ++i) SOggChannel_Init(m_tracks[static_cast<size_t>(i)], -1);
    // Two halves of 16384 bytes plus 127 spare bytes, so that a start on a 128-byte boundary
    // always fits. An address with remainder 16 moves up by 112, and an aligned one by 0. m_mix
    // keeps the original pointer because that is the one to free.
    m_mix = static_cast<uint8_t*>(std::calloc(1, 32895));
    const auto address = reinterpret_cast<uintptr_t>(m_mix);
    m_halves = m_mix + ((128 - address % 128) % 128);
    alGenSources(1, &m_source);
    // Silent until the first successful start raises the gain to 1.
    alSourcef(m_source, AL_GAIN, 0.0f);
    alSourcei(m_source, AL_SOURCE_DISTANCE_MODEL, 0);
    alSourcei(m_source, AL_SOURCE_NON_SPATIAL, 1);
    alGenBuffers(2, m_buffers);
    // Set before the thread is created, since Destroy returns at once on an uninitialised group
    // and the failure path below relies on it to free everything.
    m_initialised = true;
    if (OggStreams_Polling()) return true;
    try {
        m_worker = std::thread([this] {
            for (;;) {
                const auto start = std::chrono::steady_clock::now();
                if (!Pass()) return;
                // The wait counts from the start of the pass: one that took 5 ms sleeps for 11,
                // and one longer than 16 ms does not sleep at all.
                std::this_thread::sleep_until(start + std::chrono::milliseconds(16));
            }
        });
    } catch (const std::system_error&) {
        g_DebugConsole->Output("Error: Ogg sync thread was not created\n");
        Destroy();
        return false;
    }
    return true;
}

void OggSyncGroup::Destroy()
{
    if (!m_initialised) return;
    {
        // The lock is released before the join, because the worker needs it to see the request and
        // finish its last pass.
        std::lock_guard lock(m_host.lock);
        m_stopRequest = 1;
    }
    if (m_worker.joinable())
        m_worker.join();
    else
        Pass();
    {
        std::lock_guard lock(m_host.lock);
        if (m_host.errorFlag != 0) g_DebugConsole->Output("%s", m_host.errorText);
        m_host.errorFlag = 0;
    }
    // The source goes first, as OpenAL refuses to delete a buffer that is still attached to one.
    alDeleteSources(1, &m_source);
    alDeleteBuffers(2, m_buffers);
    m_tracks.reset();
    m_snapshot.reset();
    std::free(m_mix);
    m_mix = nullptr;
    m_halves = nullptr;
    m_count = 0;
    m_initialised = false;
}

int32_t OggSyncGroup::AddTrack(SoundData* sound)
{
    std::lock_guard lock(m_host.lock);
    if (m_count >= m_capacity) {
        g_DebugConsole->Output("Warning: Audio sync groups cannot contain more than %d tracks.\n", m_capacity);
        // This is one past the last valid index: a full group of 4 answers 4, which must not be
        // handed to Track.
        return m_count;
    }
    // Provisional values from the sound's own data; OpenTracks replaces them with what the first
    // track's decoder reports.
    if (m_count == 0) {
        m_rate = sound->sampleRate;
        m_format = OggFormatOf(sound->channels);
    }
    SOggChannel& track = Track(m_count);
    track.playing = 1;
    // Bit 0 tells the next pass to adopt pendingSound as the track's sound. The decoder itself is
    // opened only by a start.
    track.command = 1;
    track.listenerMask = 1;
    track.startOffsetMs = 0;
    track.pendingSound = sound;
    track.gain = sound->gain.value;
    return m_count++;
}

void OggSyncGroup::Start()
{
    std::lock_guard lock(m_host.lock);
    // There is a single command slot, so a later call made before the next pass replaces this one.
    // An empty group ignores the start.
    if (m_count >= 1) m_command = 2;
}

void OggSyncGroup::Stop()
{
    std::lock_guard lock(m_host.lock);
    m_command = 1;
}

void OggSyncGroup::Pause()
{
    std::lock_guard lock(m_host.lock);
    m_command = 3;
}

void OggSyncGroup::Resume()
{
    std::lock_guard lock(m_host.lock);
    m_command = 4;
}

uint32_t OggSyncGroup::State()
{
    std::lock_guard lock(m_host.lock);
    // Changed by Pass, not by the control calls, so it can lag a command by one pass.
    return m_playing;
}

int64_t OggSyncGroup::Length()
{
    std::lock_guard lock(m_host.lock);
    int64_t longest = 0;
    for (int32_t i = 0; i < m_count; ++i) longest = std::max(longest, Track(i).total);
    return longest;
}

bool OggSyncGroup::CheckError()
{
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "Error (thread index %d): ", static_cast<int>(m_index));
    OggHost_PrintPending(m_host, prefix);
    std::lock_guard lock(m_host.lock);
    // Once set, the failure flag stays set, while the error text is handed over for printing
    // separately.
    return m_failure != 0;
}

void OggSyncGroup::RefreshGains()
{
    std::lock_guard lock(m_host.lock);
    for (int32_t i = 0; i < m_count; ++i) {
        SOggChannel& track = Track(i);
        // Until a pass has adopted it, the sound is found only in pendingSound. The new gain is a
        // target that DecodeTrack ramps to over its next block.
        const SoundData* sound = track.sound != nullptr ? track.sound : track.pendingSound;
        if (sound != nullptr) track.gain = sound->gain.value;
    }
}

OggSyncGroup::TrackPositionInputs OggSyncGroup::PositionInputs()
{
    std::lock_guard lock(m_host.lock);
    TrackPositionInputs inputs;
    inputs.rate = m_rate;
    inputs.handed = m_handed;
    inputs.format = m_format;
    // Length takes the same lock again, which works because the mutex is recursive. Holding it
    // throughout makes the four values belong to one moment.
    inputs.length = Length();
    return inputs;
}

void OggSyncGroup::CloseTracks()
{
    std::lock_guard lock(m_host.lock);
    for (int32_t i = 0; i < m_count; ++i) {
        SOggChannel& track = Track(i);
        track.decoder.Close();
        track.state = 0;
        track.consumed = 0;
        track.syncLength = 0;
    }
    m_handed = 0;
}

// Fills one of the track's own two halves, then adds it to the shared half chosen by m_half. The
// result is the number of bytes decoded; 0 means the track has ended, failed or was never open,
// and the callers then close it.
int32_t OggSyncGroup::DecodeTrack(SOggChannel& track, bool looping)
{
    if (!track.decoder.IsOpen() || track.channels <= 0) return 0;
    uint8_t* own = track.memory + track.half * kOggHalfBytes;
    int32_t filled = 0;
    bool wrappedEmpty = false;
    while (filled < kOggHalfBytes) {
        const long read = track.decoder.Read(reinterpret_cast<char*>(own + filled), kOggHalfBytes - filled);
        if (read < 0) {
            OggHost_Report(&m_host, "ov_read returned %d -> %s\n", static_cast<int>(read),
                           Ogg_ErrorText(static_cast<int>(read)));
            return 0;
        }
        if (read == 0) {
            // Two empty reads in a row end the loop, so a stream that yields nothing after the
            // rewind cannot spin here for ever.
            if (!looping || wrappedEmpty || track.wrapLength <= 0) break;
            // At the end the position equals the total, which is also the wrap length, so the
            // remainder is 0 and decoding resumes at the first frame.
            const int seek = track.decoder.PcmSeek(track.decoder.PcmTell() % track.wrapLength);
            if (seek != 0) {
                OggHost_Report(&m_host, "ov_pcm_seek returned %d -> %s\n", seek, Ogg_ErrorText(seek));
                break;
            }
            wrappedEmpty = true;
            continue;
        }
        wrappedEmpty = false;
        filled += static_cast<int32_t>(read);
    }
    float gain = 1.0f;
    {
        // The main thread may change the gain at any time, so it is copied under the lock and the
        // slower mixing runs without it.
        std::lock_guard lock(m_host.lock);
        gain = track.gain;
    }
    OggSyncGroup_MixInto(reinterpret_cast<int16_t*>(HalfAt(m_half)), reinterpret_cast<const int16_t*>(own), filled / 2,
                         track.lastGain, gain);
    track.lastGain = gain;
    std::lock_guard lock(m_host.lock);
    // Two bytes per sample and channel: a full stereo half of 16384 bytes is 4096 frames. When
    // looping with a wrap length of 10000, 8192 + 4096 = 12288 wraps to 2288.
    track.syncLength += filled / (track.channels * 2);
    if (looping && track.wrapLength > 0) track.syncLength %= track.wrapLength;
    track.half ^= 1;
    return filled;
}

void OggSyncGroup::DecodeAll()
{
    int64_t longest = 0, furthest = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        SOggChannel& track = Track(i);
        bool playing = false;
        {
            std::lock_guard lock(m_host.lock);
            playing = track.playing != 0;
        }
        if (playing) {
            ++track.consumed;
            // Brings a decoder that has drifted from the frame count back to it before decoding,
            // which keeps the tracks aligned.
            if (track.decoder.PcmTell() != track.syncLength && track.syncLength <= track.wrapLength)
                track.decoder.PcmSeek(track.syncLength);
            // State 4 is a looping track and 3 one that plays once; 5 marks the end and is turned
            // into 0 just below. A last, partly filled block still counts as playing, so the track
            // closes on the following call.
            if (DecodeTrack(track, track.state == 4) == 0) track.state = 5;
            if (track.state == 5) {
                track.decoder.Close();
                track.state = 0;
                track.consumed = 0;
                std::lock_guard lock(m_host.lock);
                track.playing = 0;
            }
        }
        // Finished tracks still count. With totals of 10000 and 6000 and positions of 8192 and
        // 6000, the group has handed over 8192 frames.
        longest = std::max(longest, track.total);
        furthest = std::max(furthest, track.syncLength);
    }
    std::lock_guard lock(m_host.lock);
    m_handed = std::min(longest, furthest);
}

bool OggSyncGroup::OpenTracks()
{
    for (int32_t i = 0; i < m_count; ++i) {
        SOggChannel& track = Track(i);
        {
            std::lock_guard lock(m_host.lock);
            // Starting the ramp at the current gain gives the first block a constant volume
            // instead of a fade.
            track.lastGain = track.gain;
        }
        if (!SOggChannel_Open(track, &m_host)) {
            OggHost_Report(&m_host, "failed to open stream file!");
            return false;
        }
        track.state = 3u + loop;
        {
            std::lock_guard lock(m_host.lock);
            track.playing = 1;
            track.channels = track.decoder.Channels();
            track.rate = track.decoder.Rate();
            track.total = track.decoder.PcmTotal();
        }
        track.consumed = 0;
        track.wrapLength = track.total;
        track.half = 0;
        // Needs the channel count and wrap length set above, and fills the first shared half,
        // since Pass has set m_half to 0.
        if (DecodeTrack(track, loop != 0) == 0) {
            track.decoder.Close();
            track.state = 0;
            std::lock_guard lock(m_host.lock);
            track.playing = 0;
        }
    }
    std::lock_guard lock(m_host.lock);
    if (m_count > 0) {
        // Track 0 decides for the whole mix. Samples are added one to one without conversion, so
        // the other tracks need the same channel count and rate.
        m_format = OggFormatOf(Track(0).channels);
        m_rate = Track(0).rate;
    }
    int64_t longest = 0, furthest = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        longest = std::max(longest, Track(i).total);
        furthest = std::max(furthest, Track(i).syncLength);
    }
    m_handed = std::min(longest, furthest);
    return true;
}

bool OggSyncGroup::Pass()
{
    uint32_t command = 0;
    bool stop = false;
    {
        // Commands are taken and cleared in one locked step. One that does not suit the source's
        // state below is dropped, not kept for a later pass.
        std::lock_guard lock(m_host.lock);
        for (int32_t i = 0; i < m_count; ++i) {
            SOggChannel& track = Track(i);
            m_snapshot[static_cast<size_t>(i)] = track.command;
            if ((track.command & 1) != 0) track.sound = track.pendingSound;
            track.command = 0;
        }
        command = m_command;
        m_command = 0;
        stop = m_stopRequest != 0 || m_failure != 0;
    }
    const int32_t state = SyncSourceState(m_source);
    if (stop) {
        if (state == static_cast<int32_t>(AL_PLAYING) || state == static_cast<int32_t>(AL_PAUSED))
            alSourceStop(m_source);
        // Stopping marks every queued buffer as processed, and only processed buffers can be
        // unqueued.
        alSourceStop(m_source);
        UnqueueProcessed(m_source);
        CloseTracks();
        return false;
    }
    if (command == 2 && (state == static_cast<int32_t>(AL_INITIAL) || state == static_cast<int32_t>(AL_STOPPED))) {
        UnqueueProcessed(m_source);
        // Mixing adds to what is already there, so both halves must begin as silence.
        std::memset(m_halves, 0, 2 * kOggHalfBytes);
        CloseTracks();
        for (int32_t i = 0; i < m_count; ++i) Track(i).sound = Track(i).sound != nullptr ? Track(i).sound : Track(i).pendingSound;
        m_half = 0;
        if (!OpenTracks()) {
            std::lock_guard lock(m_host.lock);
            // Any tracks opened so far stay open until the next pass, which sees the flag, closes
            // them and ends the worker.
            m_failure = 1;
            return true;
        }
        // OpenTracks has filled half 0; this decodes the second block, so two full buffers are
        // queued before playback begins.
        m_half = 1;
        DecodeAll();
        {
            std::lock_guard lock(m_host.lock);
            alBufferData(m_buffers[0], m_format, HalfAt(0), kOggHalfBytes, m_rate);
            alBufferData(m_buffers[1], m_format, HalfAt(1), kOggHalfBytes, m_rate);
        }
        alSourceQueueBuffers(m_source, 2, m_buffers);
        alSourcef(m_source, AL_GAIN, 1.0f);
        alSourcePlay(m_source);
        std::lock_guard lock(m_host.lock);
        m_playing = 1;
        m_restartedSincePlay = false;
    } else if (command == 1) {
        alSourceStop(m_source);
        UnqueueProcessed(m_source);
        CloseTracks();
        std::lock_guard lock(m_host.lock);
        m_playing = 0;
    } else if (command == 3 && state == static_cast<int32_t>(AL_PLAYING)) {
        alSourcePause(m_source);
        std::lock_guard lock(m_host.lock);
        m_playing = 2;
    } else if (command == 4 && state == static_cast<int32_t>(AL_PAUSED)) {
        alSourcePlay(m_source);
        std::lock_guard lock(m_host.lock);
        m_playing = 1;
        m_restartedSincePlay = false;
    }
    uint32_t playing = 0;
    {
        std::lock_guard lock(m_host.lock);
        playing = m_playing;
    }
    if (playing != 1) return true;
    bool active = false;
    {
        std::lock_guard lock(m_host.lock);
        for (int32_t i = 0; i < m_count; ++i) active = active || Track(i).playing != 0;
    }
    // With every track finished nothing more is decoded, but the group counts as playing until the
    // source has used up its queued buffers.
    if (!active) {
        UnqueueProcessed(m_source);
        int32_t queued = 0;
        alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
        if (queued == 0) {
            std::lock_guard lock(m_host.lock);
            m_playing = 0;
        }
        return true;
    }
    int32_t processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i) {
        uint32_t name = 0;
        alSourceUnqueueBuffers(m_source, 1, &name);
        // The name stays 0 when nothing could be unqueued.
        if (name == 0) break;
        // Each buffer always carries the same half, so its name tells which one is free to
        // overwrite.
        m_half = name == m_buffers[1] ? 1 : 0;
        std::memset(HalfAt(m_half), 0, kOggHalfBytes);
        DecodeAll();
        {
            std::lock_guard lock(m_host.lock);
            alBufferData(name, m_format, HalfAt(m_half), kOggHalfBytes, m_rate);
        }
        alSourceQueueBuffers(m_source, 1, &name);
    }
    // The source stops by itself when it runs out of buffers before a pass refills them, so it is
    // started again. The first such restart after a start or resume only sets the flag; three in a
    // row add 2 to m_restarts.
    if (SyncSourceState(m_source) != static_cast<int32_t>(AL_PLAYING)) {
        alSourcePlay(m_source);
        std::lock_guard lock(m_host.lock);
        if (m_restartedSincePlay) ++m_restarts;
        m_restartedSincePlay = true;
    }
    return true;
}
