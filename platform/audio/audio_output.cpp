#include "platform/audio/audio_output.h"

#include <SDL.h>
#include <dlfcn.h>
#include <mutex>

struct PlatformAudioOutput {
    SDL_AudioDeviceID id = 0;
};

namespace {

// ALSA's library writes each step of a failed open to standard error (some
// seven lines on a machine without a sound card) before SDL moves on to the
// next driver. Its error handler is replaced by one that drops them, in the
// copy of the library SDL loads later: the failure still reaches the caller
// through SDL's error text. The library stays loaded, so the handler stays.
void DropAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                     const char* /*format*/, ...)
{}

void QuietenAlsa()
{
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
        if (set != nullptr) set(DropAlsaMessage);
    });
}

}  // namespace

PlatformAudioOutput* PlatformAudio_Open(const PlatformAudioSpec& wanted, PlatformAudioSpec* obtained,
                                        PlatformAudioRender render, void* user, const char** error)
{
    QuietenAlsa();
    if (!PlatformAudio_StartSubsystem()) {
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
        PlatformAudio_StopSubsystem();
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
    PlatformAudio_StopSubsystem();
}

void PlatformAudio_Leave(PlatformAudioOutput* output)
{
    PlatformAudio_Stop(output);
    delete output;
}

bool PlatformAudio_StartSubsystem()
{
    const bool running = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (!running) SDL_FlushEvent(SDL_AUDIODEVICEADDED);
    return true;
}

void PlatformAudio_StopSubsystem() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

const char* PlatformAudio_DriverName() { return SDL_GetCurrentAudioDriver(); }
