// Audio capture over SDL2: the capture devices' names, and one device opened
// for 16-bit signed mono at a chosen rate (SDL converts from the device's own
// format), whose packets a callback on SDL's thread hands on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlatformAudioCapture;

using PlatformCaptureSink = void (*)(void* user, const uint8_t* bytes, int32_t count);

// The capture devices in SDL's order; empty when no driver can capture.
std::vector<std::string> PlatformCapture_List();
// The format a capture stream delivers its packets in.
struct PlatformCaptureFormat {
    int32_t frequency = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
};

// Opens the named device paused; null when it cannot be opened. `frames` is
// the packet size asked for; `format` receives the stream's format.
PlatformAudioCapture* PlatformCapture_Open(const char* name, int32_t frequency, int32_t frames,
                                           PlatformCaptureSink sink, void* user, PlatformCaptureFormat* format);
void PlatformCapture_Start(PlatformAudioCapture* capture);
// When this returns no callback runs any more; the device is closed.
void PlatformCapture_Close(PlatformAudioCapture* capture);
