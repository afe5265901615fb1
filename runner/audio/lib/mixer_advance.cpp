// After a block: every playing source moves on by the frames just mixed,
// through its loop points and buffer queue; sources whose data ran out stop
// and are reported to the voice-end tracker.
#include <mutex>
#include <vector>

#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/lib/mixer.h"
#include "runner/audio/lib/voice_end_tracker.h"

namespace {

// True when the source stopped.
bool AdvanceSource(ALsource* source, const ALCdevice* device, uint32_t frames)
{
    ALbuffer* buffer = source->currentBuffer;
    const uint64_t step = Mixer_Step(source, buffer, device);
    const uint64_t mixed = source->framesMixedLastBlock > 0 ? source->framesMixedLastBlock : frames;
    // 64-bit: frames x step overflows 32 bits at high pitch.
    const uint64_t total = mixed * step + source->fraction;
    uint64_t before = source->sampleOffset;
    uint64_t offset = before + (total >> 14);
    source->fraction = static_cast<uint32_t>(total & 0x3FFF);
    for (;;) {
        const uint32_t loopStart = buffer->loopStart;
        const uint32_t loopEnd = buffer->loopEnd;
        // A loop whose end equals its start cannot wrap: it plays to the end.
        if (source->looping != 0 && loopEnd > loopStart && before < loopEnd && offset >= loopEnd) {
            offset = (offset - loopEnd) % (loopEnd - loopStart) + loopStart;
            break;
        }
        if (offset < buffer->length) break;
        if (buffer->queuedOn != source->name) {
            source->state = AL_STOPPED;
            source->sampleOffset = 0;
            source->fraction = 0;
            return true;
        }
        offset -= buffer->length;
        buffer = buffer->queueNext;
        source->currentBuffer = buffer;
        ++source->buffersProcessed;
        if (buffer == nullptr) {
            source->state = AL_STOPPED;
            source->sampleOffset = 0;
            source->fraction = 0;
            return true;
        }
        before = 0;
    }
    source->sampleOffset = static_cast<uint32_t>(offset);
    return false;
}

}  // namespace

void Mixer_AdvanceSources(ALCdevice* device, uint32_t frames)
{
    ALCcontext* context = g_alCurrentContext.load();
    if (context == nullptr || device == nullptr) return;
    thread_local std::vector<uint32_t> ended;
    ended.clear();
    {
        std::lock_guard lock(context->mutex);
        for (ALsource* source = context->sourceHead; source != nullptr; source = source->next) {
            if (source->state != AL_PLAYING || source->currentBuffer == nullptr) continue;
            if (AdvanceSource(source, device, frames)) ended.push_back(source->name);
        }
    }
    if (!ended.empty()) VoiceEndTracker_SourcesEnded(ended.data(), static_cast<uint32_t>(ended.size()));
}
