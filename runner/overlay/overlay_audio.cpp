// The audio layer as the Audio window sees it. The mixer writes each block
// straight into the device's output and keeps none, so there are no mix
// buffers to plot; the voices are the library's sources.
#include "runner/overlay/overlay_audio.h"

#include <utility>

#include "runner/audio/lib/al.h"

std::vector<OverlayMixBuffer> OverlayAudio_MixBuffers() { return {}; }

std::vector<OverlayVoice> OverlayAudio_Voices()
{
    std::vector<ALSourceInfo> sources;
    std::vector<OverlayVoice> voices;
    if (!AL_ListSources(sources)) return voices;
    voices.reserve(sources.size());
    for (const ALSourceInfo& source : sources) {
        OverlayVoice voice{};
        voice.source = static_cast<int32_t>(source.name);
        voice.buffer = source.buffer;
        voice.bufferName = source.label;
        voice.processed = static_cast<int32_t>(source.buffersProcessed);
        voice.queued = static_cast<int32_t>(source.buffersQueued);
        voice.gain = static_cast<int32_t>(source.appliedGain * 65535.0f);
        voice.position = static_cast<int32_t>(source.sampleOffset);
        voice.fraction = 0.0f;
        switch (source.state) {
        case AL_PLAYING: voice.state = 1; break;
        case AL_PAUSED: voice.state = 2; break;
        case AL_STOPPED: voice.state = 3; break;
        default: voice.state = 0; break;
        }
        voices.push_back(std::move(voice));
    }
    return voices;
}
