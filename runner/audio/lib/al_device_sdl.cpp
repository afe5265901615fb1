// The output device over the platform's audio stream: SDL's callback thread
// asks for whole blocks, which it mixes and then advances the sources by.
#include <cstring>

#include "platform/audio/audio_output.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/lib/mixer.h"

ALCdevice_sdl::~ALCdevice_sdl()
{
    StopPlayback();
    ClosePlayback();
}

void ALCdevice_sdl::OpenPlayback()
{
    if (m_output != nullptr) return;
    PlatformAudioSpec wanted;
    wanted.frequency = static_cast<int32_t>(frequency);
    wanted.channels = 2;
    wanted.frames = 1024;
    PlatformAudioSpec obtained;
    m_output = PlatformAudio_Open(wanted, &obtained, &ALCdevice_sdl::Render, this, nullptr);
    if (m_output == nullptr) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    frequency = static_cast<uint32_t>(obtained.frequency);
    channelCount = 2;
    format = AL_FORMAT_STEREO16;
    updateSize = static_cast<uint32_t>(obtained.frames);
}

void ALCdevice_sdl::ClosePlayback()
{
    PlatformAudio_Close(m_output);
    m_output = nullptr;
}

void ALCdevice_sdl::LeavePlayback()
{
    PlatformAudio_Leave(m_output);
    m_output = nullptr;
}

void ALCdevice_sdl::StartPlayback()
{
    if (m_output == nullptr) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    PlatformAudio_Start(m_output);
}

void ALCdevice_sdl::StopPlayback() { PlatformAudio_Stop(m_output); }

void ALCdevice_sdl::Render(void* user, uint8_t* stream, int32_t bytes)
{
    auto* device = static_cast<ALCdevice_sdl*>(user);
    uint32_t frameBytes = AL_FormatBytes(device->format) * device->channelCount;
    uint32_t frames = static_cast<uint32_t>(bytes) / frameBytes;
    Device_CatchUp(device, frames);
    // The mixer writes nothing while there is no bus to mix into, and SDL
    // hands the callback a stream it has not cleared.
    std::memset(stream, 0, static_cast<size_t>(bytes));
    Mixer_MixBlock(device, stream, frames, true);
    Mixer_AdvanceSources(device, frames);
    device->blocksRendered.fetch_add(1);
}
