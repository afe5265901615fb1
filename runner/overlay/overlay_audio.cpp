// The audio layer as the Audio window sees it. The mixer writes each block
// straight into the device's output and keeps none, so there are no mix
// buffers to plot; the voices are the library's sources as the audio core
// lists them.
#include "runner/overlay/overlay_audio.h"

#include <utility>

#include "runner/audio/audio.h"

std::vector<OverlayMixBuffer> OverlayAudio_MixBuffers() { return {}; }

std::vector<OverlayVoice> OverlayAudio_Voices()
{
    std::vector<OverlayVoice> voices;
    std::vector<AudioSourceEntry> sources = Audio_ListSources();
    voices.reserve(sources.size());
    for (AudioSourceEntry& source : sources) {
        OverlayVoice voice{};
        voice.source = static_cast<int32_t>(source.source);
        voice.buffer = source.buffer;
        voice.bufferName = std::move(source.label);
        voice.processed = static_cast<int32_t>(source.buffersProcessed);
        voice.queued = static_cast<int32_t>(source.buffersQueued);
        voice.gain = source.gain;
        voice.position = static_cast<int32_t>(source.sampleOffset);
        voice.fraction = source.position;
        voice.state = static_cast<int32_t>(source.state);
        voices.push_back(std::move(voice));
    }
    return voices;
}
