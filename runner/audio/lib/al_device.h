// Output devices: the base every device shares, the null device that keeps
// time alone, the SDL output device, the pulled device, and the clock that
// keeps the sources in step with wall-clock time across a device change.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

struct PlatformAudioOutput;

class ALCdevice {
public:
    ALCdevice();
    virtual ~ALCdevice() = default;
    ALCdevice(const ALCdevice&) = delete;
    ALCdevice& operator=(const ALCdevice&) = delete;

    void SetChannelMap();
    virtual void OpenPlayback() {}
    virtual void ClosePlayback() {}
    // Lets the output go as the process ends: no callback runs once this
    // returns, and the platform's device is left for the process's end.
    virtual void LeavePlayback() { ClosePlayback(); }
    virtual void ResetPlayback() {}
    virtual void StartPlayback() {}
    virtual void StopPlayback() {}
    virtual void OpenCapture() {}
    virtual void CloseCapture() {}
    virtual void StartCapture() {}
    virtual void StopCapture() {}
    virtual void CaptureSamples(void* /*out*/, uint32_t /*frames*/) {}
    virtual uint32_t AvailableSamples() { return 0; }

    uint32_t format;
    uint32_t frequency = 48000;
    uint32_t updateSize = 1600;
    uint32_t listenerMask = 1;
    uint32_t channelCount = 2;
    int32_t channelMap[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    float panning[512][9] = {};
    uint8_t catchUp = 0;
    // Periods (or callbacks) rendered so far; read by the debug view and tests.
    std::atomic<uint64_t> blocksRendered{0};
};

// Renders into a scratch buffer paced by the audio clock.
class ALCdevice_null final : public ALCdevice {
public:
    ~ALCdevice_null() override { StopPlayback(); }
    void StartPlayback() override;
    void StopPlayback() override;
    bool Running() const { return m_thread.joinable(); }

private:
    void Run(int64_t start);
    std::thread m_thread;
    std::atomic<int32_t> m_stop{0};
};

// Renders through the platform's audio output; SDL runs the callback thread.
class ALCdevice_sdl final : public ALCdevice {
public:
    ~ALCdevice_sdl() override;
    void OpenPlayback() override;
    void ClosePlayback() override;
    void LeavePlayback() override;
    void StartPlayback() override;
    void StopPlayback() override;

private:
    static void Render(void* user, uint8_t* stream, int32_t bytes);
    PlatformAudioOutput* m_output = nullptr;
};

// Renders only when its owner pulls a block (Device_PullBlock), on the
// owner's thread: no device thread, no wall clock. What it renders follows
// whatever clock the owner pulls by.
class ALCdevice_pulled final : public ALCdevice {};

// While set, alcOpenDevice opens a pulled device instead of the output.
void Device_SetPulled(bool pulled);
bool Device_Pulled();
// Mixes the next `frames` frames of the current context's pulled device
// into `out` (16-bit, device->channelCount channels, interleaved) and
// advances the sources by them; false, and nothing written, when the
// current device is not a pulled one.
bool Device_PullBlock(int16_t* out, uint32_t frames);

// Tries the output device and falls back to a started null device; never
// fails.
ALCdevice* alcOpenDevice();
bool alcCloseDevice(ALCdevice* device);
// As alcCloseDevice, for the process's last shut-down: the output is left,
// not closed, so no wait for the audio thread.
void alcLeaveDevice(ALCdevice* device);
const char* alcGetString(ALCdevice* device, uint32_t param);

// The audio clock: steady nanoseconds unless a test puts a fake one in.
using AudioClockNow = int64_t (*)();
void AudioClock_Set(AudioClockNow now);
int64_t AudioClock_Now();

void DeviceChange_Signal();
bool DeviceChange_Take();
int32_t DeviceChange_IsFirstDevice();

// After a default-device change: closes the current context's device and
// puts a newly opened one in its place; sources and buffers stay. True when
// it reopened.
bool Device_ReopenIfChanged();

void Device_CatchUp(ALCdevice* device, uint32_t frames);
void MixClock_SetBase(int64_t mixTime, uint32_t frames, uint32_t frequency);
int64_t MixClock_CatchUpFrames(uint32_t frames, uint32_t frequency);
// The last-mix time; 0 until a block has been mixed.
int64_t MixClock_LastMixTime();
void MixClock_SetLastMixTime(int64_t time);

// Puts the device flags and the clock back to their start values.
void Device_ResetState();
