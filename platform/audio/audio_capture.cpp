/*
 * Lists SDL's capture devices and runs one as a stream. Open takes one count of the audio
 * subsystem and ties the sink to the device through a heap record, Start unpauses it, and
 * CaptureCallback passes each packet to the sink until Close undoes it all.
 */
#include "platform/audio/audio_capture.h"

#include <SDL.h>

#include "platform/audio/audio_output.h"

struct PlatformAudioCapture {
    SDL_AudioDeviceID id = 0;
    PlatformCaptureSink sink = nullptr;
    void* user = nullptr;
};

namespace {

void CaptureCallback(void* user, Uint8* stream, int bytes)
{
    auto* capture = static_cast<PlatformAudioCapture*>(user);
    capture->sink(capture->user, stream, bytes);
}

}  // namespace

std::vector<std::string> PlatformCapture_List()
{
    std::vector<std::string> names;
    if (!PlatformAudio_StartSubsystem()) return names;
    const int count = SDL_GetNumAudioDevices(1);
    // SDL may answer -1 when it cannot count the devices; the loop then does nothing.
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        // Copied at once, since the name belongs to SDL and the subsystem is stopped below.
        if (name != nullptr) names.emplace_back(name);
    }
    PlatformAudio_StopSubsystem();
    return names;
}

PlatformAudioCapture* PlatformCapture_Open(const char* name, int32_t frequency, int32_t frames,
                                           PlatformCaptureSink sink, void* user, PlatformCaptureFormat* format)
{
    // The sink is tested first, so a refused call takes no subsystem count.
    if (sink == nullptr || !PlatformAudio_StartSubsystem()) return nullptr;
    auto* capture = new PlatformAudioCapture;
    capture->sink = sink;
    capture->user = user;
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(frames);
    want.callback = CaptureCallback;
    want.userdata = capture;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts whatever the device gives to this format.
    capture->id = SDL_OpenAudioDevice(name, 1, &want, &have, 0);
    // SDL's failure id is 0; the record and the count are both given back.
    if (capture->id == 0) {
        delete capture;
        PlatformAudio_StopSubsystem();
        return nullptr;
    }
    if (format != nullptr) {
        format->frequency = have.freq;
        format->channels = have.channels;
        format->bitsPerSample = static_cast<int32_t>(SDL_AUDIO_BITSIZE(have.format));
    }
    return capture;
}

void PlatformCapture_Start(PlatformAudioCapture* capture)
{
    if (capture != nullptr) SDL_PauseAudioDevice(capture->id, 0);
}

void PlatformCapture_Close(PlatformAudioCapture* capture)
{
    if (capture == nullptr) return;
    // Closing comes before the delete because the callback reads the record until the device is
    // closed.
    SDL_CloseAudioDevice(capture->id);
    delete capture;
    PlatformAudio_StopSubsystem();
}
