#include "platform/audio/audio_output.h"

#include <SDL.h>

struct PlatformAudioOutput {
    SDL_AudioDeviceID id = 0;
};

PlatformAudioOutput* PlatformAudio_Open(const PlatformAudioSpec& wanted, PlatformAudioSpec* obtained,
                                        PlatformAudioRender render, void* user, const char** error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error != nullptr) *error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = wanted.frequency;
    want.format = wanted.floatSamples ? AUDIO_F32SYS : AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(wanted.channels);
    want.samples = static_cast<Uint16>(wanted.frames);
    want.callback = render;
    want.userdata = user;
    SDL_AudioSpec have{};
    // Format and channel count stay as asked (SDL converts); the rate and the
    // period follow the device.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0) {
        if (error != nullptr) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (obtained != nullptr) {
        obtained->frequency = have.freq;
        obtained->channels = have.channels;
        obtained->floatSamples = wanted.floatSamples;
        obtained->frames = have.samples;
    }
    auto* output = new PlatformAudioOutput;
    output->id = id;
    return output;
}

void PlatformAudio_Start(PlatformAudioOutput* output)
{
    if (output != nullptr) SDL_PauseAudioDevice(output->id, 0);
}

void PlatformAudio_Stop(PlatformAudioOutput* output)
{
    if (output == nullptr) return;
    // Pausing takes the device lock, which the callback holds while it runs.
    SDL_PauseAudioDevice(output->id, 1);
    SDL_LockAudioDevice(output->id);
    SDL_UnlockAudioDevice(output->id);
}

void PlatformAudio_Close(PlatformAudioOutput* output)
{
    if (output == nullptr) return;
    SDL_CloseAudioDevice(output->id);
    delete output;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void PlatformAudio_Leave(PlatformAudioOutput* output)
{
    PlatformAudio_Stop(output);
    delete output;
}

const char* PlatformAudio_DriverName() { return SDL_GetCurrentAudioDriver(); }
