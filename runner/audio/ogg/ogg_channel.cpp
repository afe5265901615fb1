/*
 * Plays an Ogg stream on a source by decoding it block by block into two buffers that take turns.
 * An open sets state 2, the start applies offset and loop points and queues the first blocks, and
 * the service call must then come repeatedly to refill what has been played. A block that decodes
 * to nothing marks the end, after which the queue plays out and the channel stops. A ring of
 * records beside the queue maps the sample being played back to a stream frame.
 */
#include "runner/audio/ogg/ogg_channel.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/audio/audio.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/sound_data.h"
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"

void OggHost_Report(OggHost* host, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (host == nullptr) {
        g_DebugConsole->Output("%s", text);
        return;
    }
    std::lock_guard lock(host->lock);
    // One byte stays reserved for the terminator; text beyond the room left is cut off.
    const size_t room = sizeof host->errorText - 1 - host->errorLength;
    const size_t length = std::min(std::strlen(text), room);
    std::memcpy(host->errorText + host->errorLength, text, length);
    host->errorLength += length;
    host->errorText[host->errorLength] = '\0';
    host->errorFlag = 1;
}

uint32_t OggFormatOf(int32_t channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

void OggHost_PrintPending(OggHost& host, const char* prefix)
{
    std::lock_guard lock(host.lock);
    if (host.errorFlag == 0) return;
    g_DebugConsole->Output("%s%s", prefix != nullptr ? prefix : "", host.errorText);
    host.errorText[0] = '\0';
    host.errorLength = 0;
    host.errorFlag = 0;
}

namespace {

template <typename Body> void Locked(OggHost* host, Body body)
{
    if (host == nullptr) {
        body();
        return;
    }
    std::lock_guard lock(host->lock);
    body();
}

// Hands out the slot after the newest record, dropping the oldest when the ring is full. Head 3
// with 2 records in a ring of 4 gives slot (3 + 2) % 4 = 1. The slot still holds its former
// contents, so the caller must set both fields.
OggBufferRecord& PushRecord(SOggChannel& channel)
{
    if (channel.recordCount == channel.records.size()) {
        channel.recordHead = (channel.recordHead + 1) % channel.records.size();
        --channel.recordCount;
    }
    OggBufferRecord& record = channel.records[(channel.recordHead + channel.recordCount) % channel.records.size()];
    ++channel.recordCount;
    return record;
}

void PopRecord(SOggChannel& channel)
{
    if (channel.recordCount == 0) return;
    channel.recordHead = (channel.recordHead + 1) % channel.records.size();
    --channel.recordCount;
}

// The source must be stopped first: only then do all its queued buffers count as processed and can
// be taken off.
void UnqueueAll(uint32_t source)
{
    int32_t queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    uint32_t names[2] = {};
    while (queued > 0) {
        const int32_t count = std::min(queued, 2);
        alSourceUnqueueBuffers(source, count, names);
        queued -= count;
    }
}

// Buffer 0, then buffer 1 when the first filled; the count queued.
int32_t FillAndQueueBoth(SOggChannel& channel, OggHost* host, bool loop)
{
    const auto source = static_cast<uint32_t>(channel.source);
    if (SOggChannel_FillBuffer(channel, host, channel.buffers[0], loop) == 0) return 0;
    // A sound that fits in one block is queued as a single buffer, without an empty second.
    const int32_t count = SOggChannel_FillBuffer(channel, host, channel.buffers[1], loop) > 0 ? 2 : 1;
    alSourceQueueBuffers(source, count, channel.buffers);
    return count;
}

// The playing flag falls last, so whoever sees it cleared finds the source stopped and the decoder
// closed.
void FinishChannel(SOggChannel& channel, OggHost* host)
{
    SOggChannel_Stop(channel, host);
    Locked(host, [&] { channel.playing = 0; });
}

}  // namespace

SOggChannel::~SOggChannel()
{
    // The buffers go first because they reference the memory freed next.
    if (buffersGenerated != 0) alDeleteBuffers(2, buffers);
    std::free(memory);
    decoder.Close();
}

bool SOggChannel_Init(SOggChannel& channel, int64_t source)
{
    channel.source = source;
    Audio_CheckALError("SOggChannel before alGenBuffers");
    alGenBuffers(2, channel.buffers);
    Audio_CheckALError("SOggChannel alGenBuffers");
    channel.buffersGenerated = channel.buffers[0] != 0 ? 1 : 0;
    channel.memory = static_cast<uint8_t*>(std::calloc(2, kOggHalfBytes));
    return channel.memory != nullptr && channel.buffersGenerated != 0;
}

bool SOggChannel_OpenFile(SOggChannel& channel, const char* path, OggHost* host)
{
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) {
        OggHost_Report(host, "Could not open Ogg file %s\n", path != nullptr ? path : "");
        return false;
    }
    if (const int code = channel.decoder.OpenFile(file); code != 0) {
        std::fclose(file);
        OggHost_Report(host, "ov_open returned %d -> %s\n", code, Ogg_ErrorText(code));
        return false;
    }
    channel.state = 2;
    return true;
}

bool SOggChannel_OpenMemory(SOggChannel& channel, OggHost* host)
{
    const SoundData* sound = channel.sound;
    // Kept in the channel, not on the stack, because the decoder is given its address.
    channel.memorySource = {sound != nullptr ? sound->compressedData : nullptr,
                            sound != nullptr ? sound->compressedLength : 0, 0};
    const int code = channel.memorySource.data != nullptr ? channel.decoder.OpenMemory(&channel.memorySource) : -131;
    if (code != 0) {
        OggHost_Report(host, "ov_open_callbacks returned %d -> %s\n", code, Ogg_ErrorText(code));
        return false;
    }
    channel.state = 2;
    return true;
}

bool SOggChannel_Open(SOggChannel& channel, OggHost* host)
{
    const SoundData* sound = channel.sound;
    if (sound != nullptr && sound->streamed != 0) return SOggChannel_OpenFile(channel, sound->path, host);
    return SOggChannel_OpenMemory(channel, host);
}

// Zero means the whole length; other values are held between one frame past the loop start and the
// length. At 44100 Hz with a loop start of 88200, 1.0 second gives 44100 and is raised to 88201.
// Before the first start there is no rate and the call does nothing.
void SOggChannel_SetLoopEnd(SOggChannel& channel, double seconds)
{
    if (channel.rate <= 0) return;
    const auto frames = Real_TruncateToInt64(std::floor(channel.rate * seconds));
    if (frames == 0) {
        channel.loopEnd = channel.total;
        return;
    }
    channel.loopEnd = std::min(std::max(frames, std::min(channel.total, channel.loopStart + 1)), channel.total);
}

// Held at least one frame before the end: with the end at 44100, 2.0 seconds gives 88200 and
// becomes 44099.
void SOggChannel_SetLoopStart(SOggChannel& channel, double seconds)
{
    if (channel.rate <= 0) return;
    const auto frames = Real_TruncateToInt64(std::floor(channel.rate * seconds));
    const int64_t end = channel.loopEnd > 0 ? channel.loopEnd : channel.total;
    channel.loopStart = std::max<int64_t>(0, std::min(frames, end - 1));
}

void SOggChannel_SetLoop(SOggChannel& channel, bool loop)
{
    channel.loop = loop ? 1 : 0;
    // Only a playing channel switches state; an exhausted one stays at 5, and one not yet started
    // takes the flag in SOggChannel_Start.
    if (channel.state == 3 || channel.state == 4) channel.state = loop ? 4 : 3;
}

int32_t SOggChannel_FillBuffer(SOggChannel& channel, OggHost* host, uint32_t buffer, bool loop)
{
    if (channel.memory == nullptr || !channel.decoder.IsOpen() || channel.channels <= 0) return 0;
    const int32_t frameSize = channel.channels * 2;
    // Whole frames only: six channels need 12 bytes a frame, so 16384 becomes 16380.
    const int32_t halfBytes = kOggHalfBytes / frameSize * frameSize;
    int64_t loopStart = 0, loopEnd = 0;
    // One copy serves the whole block, so loop points changed meanwhile take effect from the next
    // one.
    Locked(host, [&] {
        loopStart = channel.loopStart;
        loopEnd = channel.loopEnd > 0 ? channel.loopEnd : channel.total;
    });
    // The buffer's name picks the half, so a refill overwrites the memory of the buffer just taken
    // off the source and not that of the one still queued.
    channel.half = buffer == channel.buffers[1] && buffer != 0 ? 1 : 0;
    uint8_t* half = channel.memory + channel.half * kOggHalfBytes;
    const int64_t start = channel.position;
    // The jumps of this block; the record takes them once the block is given.
    OggLoopMarker jumps[64];
    size_t jumpCount = 0;
    int32_t filled = 0;
    bool wrappedEmpty = false;
    auto jump = [&]() {
        const int seek = channel.decoder.PcmSeek(loopStart);
        if (seek != 0) {
            OggHost_Report(host, "ov_pcm_seek returned %d -> %s\n", seek, Ogg_ErrorText(seek));
            return false;
        }
        // A stereo block of 4096 frames starting at 9000, with a loop from 2000 to 10000, fills
        // 1000 frames, notes the marker {1000, 2000} and takes the other 3096 from 2000 on, ending
        // at 5096. Jumps past the 64th still happen but leave no marker.
        if (jumpCount < std::size(jumps)) jumps[jumpCount++] = {filled / frameSize, loopStart};
        channel.position = loopStart;
        return true;
    };
    while (filled < halfBytes) {
        int32_t want = halfBytes - filled;
        const bool inRange = loop && channel.position >= loopStart && channel.position < loopEnd;
        // Keeps a read from running over the loop end: 100 stereo frames before it, at most 400
        // bytes are asked for.
        if (inRange) want = static_cast<int32_t>(std::min<int64_t>(want, (loopEnd - channel.position) * frameSize));
        const long read = channel.decoder.Read(reinterpret_cast<char*>(half + filled), want);
        if (read < 0) {
            OggHost_Report(host, "ov_read returned %d -> %s\n", static_cast<int>(read),
                           Ogg_ErrorText(static_cast<int>(read)));
            // An error discards the whole block, and the 0 returned looks like the end of the data
            // to the callers.
            filled = 0;
            break;
        }
        if (read == 0) {
            // The end of the stream: a loop starts over only from inside its
            // range (a stream that was past its loop end plays out), and not
            // when the last wrap gave nothing either.
            if (!inRange || wrappedEmpty || !jump()) break;
            wrappedEmpty = true;
            continue;
        }
        wrappedEmpty = false;
        const int64_t before = channel.position;
        filled += static_cast<int32_t>(read);
        channel.position += read / frameSize;
        // Only a read that reaches the end from before it wraps. When the seek fails, the frames
        // decoded so far are still handed out.
        if (loop && before < loopEnd && channel.position >= loopEnd && !jump()) break;
    }
    if (filled > 0) {
        Locked(host, [&] {
            alBufferData(buffer, OggFormatOf(channel.channels), half, filled, channel.rate);
            channel.position = channel.decoder.PcmTell();
            OggBufferRecord& record = PushRecord(channel);
            record.start = start;
            record.markers.assign(jumps, jumps + jumpCount);
        });
    }
    channel.half ^= 1;
    return filled;
}

// Needs an opened decoder. Channel count and rate are read first, since the loop points are worked
// out from the rate.
void SOggChannel_Start(SOggChannel& channel, OggHost* host)
{
    channel.state = channel.loop != 0 ? 4 : 3;
    Locked(host, [&] {
        channel.channels = channel.decoder.Channels();
        channel.rate = channel.decoder.Rate();
    });
    channel.consumed = 0;
    const auto source = static_cast<uint32_t>(channel.source);
    // A source with a single buffer attached does not accept queued ones, so it is detached first.
    alSourcei(source, AL_BUFFER, 0);
    if (const uint32_t error = alGetError(); error != AL_NO_ERROR)
        OggHost_Report(host, "AL Error %x detaching buffer", error);
    // Library looping would repeat the queue and keep its buffers from counting as processed,
    // which the refill waits for; loops are made in the decode instead.
    alSourcei(source, AL_LOOPING, 0);
    if (const uint32_t error = alGetError(); error != AL_NO_ERROR)
        OggHost_Report(host, "AL Error %x set looping to false", error);
    if (channel.startOffsetMs > 0) {
        const int64_t totalMs = channel.decoder.TimeTotalMs();
        // An offset at or past the end moves the stream to its end, so that the first fill finds
        // nothing and the channel finishes.
        if (channel.startOffsetMs >= totalMs)
            channel.decoder.RawSeek(channel.decoder.RawTotal());
        else
            channel.decoder.TimeSeekMs(channel.startOffsetMs);
    }
    channel.position = channel.decoder.PcmTell();
    Locked(host, [&] {
        channel.total = channel.decoder.PcmTotal();
        channel.loopStart = 0;
        // The full range comes back first, so that an earlier run does not limit the new points.
        // The end is set before the start, which is clamped against it.
        channel.loopEnd = channel.total;
        SOggChannel_SetLoopEnd(channel, channel.pendingLoopEnd);
        SOggChannel_SetLoopStart(channel, channel.pendingLoopStart);
    });
    if (FillAndQueueBoth(channel, host, channel.state == 4) == 0) {
        FinishChannel(channel, host);
        return;
    }
    alSetNextListenerMask(channel.listenerMask);
    alSourcePlay(source);
}

// Leaves the playing flag alone: callers clear it when the voice is done, but not when a new play
// follows at once.
void SOggChannel_Stop(SOggChannel& channel, OggHost* host)
{
    if (channel.state != 0 && channel.source >= 0) {
        const auto source = static_cast<uint32_t>(channel.source);
        alSourceStop(source);
        UnqueueAll(source);
        Locked(host, [&] { channel.recordCount = 0; });
    }
    channel.decoder.Close();
    channel.state = 0;
    channel.consumed = 0;
}

void SOggChannel_Service(SOggChannel& channel, OggHost* host, bool loop)
{
    if (channel.source < 0) return;
    const auto source = static_cast<uint32_t>(channel.source);
    int32_t processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i) {
        uint32_t name = 0;
        // Buffer and record leave under one lock, so that record 0 stays the oldest queued buffer
        // for SOggChannel_PlayedFrame.
        Locked(host, [&] {
            alSourceUnqueueBuffers(source, 1, &name);
            PopRecord(channel);
        });
        if (name == 0) break;
        ++channel.consumed;
        if (channel.state == 5 || SOggChannel_FillBuffer(channel, host, name, loop) == 0)
            channel.state = 5;
        else
            alSourceQueueBuffers(source, 1, &name);
    }
    int32_t state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // In state 5 the other buffer may still be sounding, so the channel ends only once the source
    // itself has stopped.
    if (state != static_cast<int32_t>(AL_STOPPED)) return;
    if (channel.state != 5) {
        // The source ran dry while data remains.
        alSetNextListenerMask(channel.listenerMask);
        alSourcePlay(source);
        return;
    }
    FinishChannel(channel, host);
}

void SOggChannel_Restart(SOggChannel& channel, OggHost* host, int32_t milliseconds)
{
    const auto source = static_cast<uint32_t>(channel.source);
    int32_t state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // Taken before the stop below, which would lose it.
    const bool paused = state == static_cast<int32_t>(AL_PAUSED);
    alSourceStop(source);
    UnqueueAll(source);
    Locked(host, [&] { channel.recordCount = 0; });
    channel.consumed = 0;
    channel.decoder.TimeSeekMs(milliseconds);
    channel.position = channel.decoder.PcmTell();
    channel.half = 0;
    if (FillAndQueueBoth(channel, host, channel.state == 4) == 0) {
        FinishChannel(channel, host);
        return;
    }
    alSetNextListenerMask(channel.listenerMask);
    alSourcePlay(source);
    alSourcef(source, AL_SAMPLE_OFFSET, 0.0f);
    // A pause takes effect only on a playing source, so it is started first and paused at once.
    if (paused) alSourcePause(source);
}

const OggBufferRecord* SOggChannel_Record(const SOggChannel& channel, uint32_t index)
{
    if (index >= channel.recordCount) return nullptr;
    return &channel.records[(channel.recordHead + index) % channel.records.size()];
}

// Skips the processed buffers to find the one playing, then lets the last marker reached decide
// the frame. A start of 9000, a marker {1000, 2000} and an offset of 1500 give 2000 + 500 = 2500.
int64_t SOggChannel_PlayedFrame(const SOggChannel& channel)
{
    if (channel.source < 0) return 0;
    const auto source = static_cast<uint32_t>(channel.source);
    int32_t offset = 0, processed = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    const OggBufferRecord* record = SOggChannel_Record(channel, static_cast<uint32_t>(std::max(processed, 0)));
    if (record == nullptr) return 0;
    int64_t frame = record->start + offset;
    for (const OggLoopMarker& marker : record->markers)
        if (offset >= marker.frame) frame = marker.position + (offset - marker.frame);
    return frame;
}
