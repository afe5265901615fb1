// audio_channel_num: the source pool rebuilt for a new channel count, and the
// debug overlay's listing of the library's sources.
#include "runner/audio/audio.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/voice_end_tracker.h"
#include "runner/audio/ogg_audio.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"

void Audio_SetChannelCount(int32_t requested)
{
    if (g_RunnerOptions.audioDisabled) return;
    const int32_t m = requested > 2 ? requested : 2;
    // The stream channels come in four groups; a count that is not a multiple
    // of four leaves its top slots without one.
    const int32_t count = m + m % 4;
    if (count == Audio_ChannelCount()) return;
    g_DebugConsole->Output("Audio setting channel count to %d\n", static_cast<int>(count));
    Audio_StopAll(true);
    // The stream channels hold the old sources: their workers go first.
    COggAudio_StopAll();
    std::vector<uint32_t>& pool = Audio_SourcePool();
    for (uint32_t source : pool) alSourcei(source, AL_BUFFER, 0);
    if (!pool.empty()) alDeleteSources(static_cast<int32_t>(pool.size()), pool.data());
    pool.clear();
    Audio_FreeVoices();
    VoiceEndTracker_Flush();
    Audio_SetChannelCountValue(count);
    if (alcGetCurrentContext() == nullptr) return;
    pool.assign(static_cast<size_t>(count), 0);
    alGenSources(count, pool.data());
    COggAudio_Setup(4, count);
    Audio_CheckALError("Generating AL sources");
}

std::vector<AudioSourceEntry> Audio_ListSources()
{
    std::vector<AudioSourceEntry> entries;
    if (g_RunnerOptions.audioDisabled) return entries;
    std::vector<ALSourceInfo> sources;
    if (!AL_ListSources(sources)) return entries;
    entries.reserve(sources.size());
    for (const ALSourceInfo& info : sources) {
        AudioSourceEntry& entry = entries.emplace_back();
        entry.source = info.name;
        entry.buffer = info.buffer;
        entry.label = info.buffer >= 0 && !info.label.empty() ? info.label : "none";
        entry.buffersProcessed = info.buffersProcessed;
        entry.buffersQueued = info.buffersQueued;
        entry.gain = Real_TruncateToInt32(info.appliedGain * 65535.0f);
        entry.sampleOffset = info.sampleOffset;
        entry.position = info.bufferFrames > 0
                             ? static_cast<float>(info.sampleOffset) / static_cast<float>(info.bufferFrames)
                             : 0.0f;
        entry.state = info.state >= AL_INITIAL && info.state <= AL_STOPPED ? info.state - AL_INITIAL : 0;
    }
    return entries;
}
