// Capture devices: the ring the device's packets land in, the device over
// the platform's capture stream, and the library's capture entry points.
// A device always delivers 16-bit signed mono at 16000 Hz.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "runner/audio/lib/al_device.h"

struct PlatformAudioCapture;

constexpr uint32_t ALC_CAPTURE_SAMPLES = 0x312;

// Bytes between a writer thread and a reader thread. One byte always stays
// free, so a full ring holds size - 1 bytes; what does not fit is lost.
class CaptureRing {
public:
    explicit CaptureRing(int32_t size);
    ~CaptureRing();
    CaptureRing(const CaptureRing&) = delete;
    CaptureRing& operator=(const CaptureRing&) = delete;

    // The bytes written (those that fit).
    int32_t Write(const uint8_t* bytes, int32_t count);
    // Copies min(filled, count) bytes; the bytes copied.
    int32_t Read(uint8_t* out, int32_t count);
    int32_t Filled();

private:
    std::mutex m_mutex;
    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
    int32_t m_read = 0;
    int32_t m_write = 0;
};

class ALCdevice_capture final : public ALCdevice {
public:
    static constexpr int32_t kRingBytes = 64000;
    static constexpr int32_t kScratchBytes = 8192;

    ALCdevice_capture();
    ~ALCdevice_capture() override;

    // Opens the platform's device by name; false when it cannot be opened.
    bool OpenCaptureNamed(const char* name);
    void CloseCapture() override;
    void StartCapture() override;
    void StopCapture() override;
    void CaptureSamples(void* out, uint32_t frames) override;
    uint32_t AvailableSamples() override;

    // One packet of device data (16-bit mono at 16000 Hz): into the scratch
    // area, at most its size (the rest of a larger packet is dropped), as
    // silence while not capturing, then into the ring. The bytes that
    // reached the scratch area.
    int32_t TakePacket(const uint8_t* bytes, int32_t count);
    CaptureRing& Ring() { return m_ring; }

private:
    static void Sink(void* user, const uint8_t* bytes, int32_t count);

    PlatformAudioCapture* m_capture = nullptr;
    CaptureRing m_ring{kRingBytes};
    std::atomic<uint8_t> m_capturing{0};
    uint8_t m_scratch[kScratchBytes] = {};
};

// The capture device list: names one after another, each ending with a zero
// byte, the list ending with an empty name (1024 bytes at most).
const char* alcCaptureDeviceList();
ALCdevice* alcCaptureOpenDevice(const char* name, uint32_t frequency, uint32_t format, int32_t bufferSize);
bool alcCaptureCloseDevice(ALCdevice* device);
void alcCaptureStart(ALCdevice* device);
void alcCaptureStop(ALCdevice* device);
void alcCaptureSamples(ALCdevice* device, void* out, int32_t samples);
void alcGetIntegerv(ALCdevice* device, uint32_t param, int32_t size, int32_t* out);
