// Stand-in for the mixer (W2.14): blocks come out silent, and the sources
// only move through their buffers, loops and queues at their pitch, so that
// sounds end on time without being heard.
#include <cstring>
#include <vector>

#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/lib/mixer.h"
#include "runner/audio/lib/voice_end_tracker.h"

// Fills blocks with zeros and moves playing sources on without reading their samples.
// Mixer_SetUpPanning must run before Mixer_MixBlock, which sizes its output by channelCount.
// Mixer_AdvanceSources steps each playing source the device hears and reports those that ran out.
void Mixer_SetUpPanning(ALCdevice* device) { device->channelCount = AL_FormatChannels(device->format); }

void Mixer_MixBlock(ALCdevice* device, void* out, uint32_t frames, bool /*rampGains*/)
{
    std::memset(out, 0, static_cast<size_t>(frames) * AL_FormatBytes(device->format) * device->channelCount);
    // Set first, as the next line reads it back.
    MixClock_SetLastMixTime(AudioClock_Now());
    MixClock_SetBase(MixClock_LastMixTime(), frames, device->frequency);
}

namespace {

// Moves the source on by frames of the device; true when its buffers ran out.
bool AdvanceSource(ALsource* source, uint64_t deviceFrames, uint32_t deviceFrequency)
{
    while (source->currentBuffer != nullptr && deviceFrames > 0) {
        ALbuffer* buffer = source->currentBuffer;
        // Nothing can be stepped here, so the source stays playing where it is.
        if (buffer->length == 0 || buffer->frequency == 0) break;
        // Buffer frames per device frame, in 14-bit fixed point.
        uint64_t step =
            static_cast<uint64_t>(static_cast<double>(source->pitch) * buffer->frequency / deviceFrequency * 16384.0);
        // A step of 0 would divide by zero below.
        if (step == 0) step = 1;
        uint32_t end = source->looping != 0 && buffer->loopEnd > buffer->loopStart ? buffer->loopEnd : buffer->length;
        uint64_t position = (static_cast<uint64_t>(source->sampleOffset) << 14) + source->fraction;
        uint64_t endPosition = static_cast<uint64_t>(end) << 14;
        // Device frames needed to reach the end, rounded up: at pitch 2 and equal rates, 101
        // buffer frames take 51.
        uint64_t left = position < endPosition ? (endPosition - position + step - 1) / step : 0;
        // A block that exactly reaches the end goes on below, so the source moves on or stops in
        // this block.
        if (deviceFrames < left) {
            position += step * deviceFrames;
            source->sampleOffset = static_cast<uint32_t>(position >> 14);
            source->fraction = static_cast<uint32_t>(position & 16383);
            return false;
        }
        deviceFrames -= left;
        source->fraction = 0;
        // Only a buffer with none queued after it loops.
        if (source->looping != 0 && buffer->queueNext == nullptr) {
            source->sampleOffset = buffer->loopStart;
            continue;
        }
        source->sampleOffset = 0;
        if (buffer->queuedOn == source->name && source->buffersProcessed < source->buffersQueued)
            ++source->buffersProcessed;
        // A buffer not queued on this source has no successor, so the source ends.
        source->currentBuffer = buffer->queuedOn == source->name ? buffer->queueNext : nullptr;
    }
    if (source->currentBuffer != nullptr) return false;
    source->state = AL_STOPPED;
    source->buffersProcessed = source->buffersQueued;
    return true;
}

}  // namespace

void Mixer_AdvanceSources(ALCdevice* device, uint32_t frames)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr || device == nullptr) return;
    // Keeps its capacity between calls.
    thread_local std::vector<uint32_t> ended;
    ended.clear();
    {
        std::lock_guard lock(context->mutex);
        for (ALsource* source = context->sourceHead; source != nullptr; source = source->next) {
            if (source->state != AL_PLAYING || (source->listenerMask & device->listenerMask) == 0) continue;
            source->justStarted = 0;
            source->appliedGain = source->gain;
            if (AdvanceSource(source, frames, device->frequency)) ended.push_back(source->name);
        }
    }
    // Called once the context lock is released; names are passed, not pointers, so no source is
    // touched outside the lock.
    if (!ended.empty()) VoiceEndTracker_SourcesEnded(ended.data(), static_cast<uint32_t>(ended.size()));
}
