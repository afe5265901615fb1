// The audio output stream over SDL2: one device, 16-bit or float samples,
// filled by a callback on SDL's own audio thread.
#pragma once

#include <cstdint>

struct PlatformAudioOutput;

using PlatformAudioRender = void (*)(void* user, uint8_t* stream, int32_t bytes);

struct PlatformAudioSpec {
    int32_t frequency = 48000;
    int32_t channels = 2;
    bool floatSamples = false;
    int32_t frames = 1024;
};

// Opens the default output paused; null (and the reason in *error when given)
// when there is no usable output. *obtained receives what the device gives,
// which may differ in frequency, channels and period.
PlatformAudioOutput* PlatformAudio_Open(const PlatformAudioSpec& wanted, PlatformAudioSpec* obtained,
                                        PlatformAudioRender render, void* user, const char** error);
void PlatformAudio_Start(PlatformAudioOutput* output);
// Stops the callback; when this returns no callback is running or will run.
void PlatformAudio_Stop(PlatformAudioOutput* output);
void PlatformAudio_Close(PlatformAudioOutput* output);
// Stops the callback for good, as PlatformAudio_Stop does, and lets the
// output go without closing SDL's device: closing waits for SDL's audio
// thread to wake from its wait on the device, up to a whole period. Only for
// a process about to end, whose end takes the device and its thread.
void PlatformAudio_Leave(PlatformAudioOutput* output);
// SDL's audio, counted: each start that succeeds wants a stop. As it starts,
// SDL announces every output and capture device it finds as added; those are
// no change of device and are dropped from the event queue.
bool PlatformAudio_StartSubsystem();
void PlatformAudio_StopSubsystem();
// The name of the driver SDL runs on, or null.
const char* PlatformAudio_DriverName();
