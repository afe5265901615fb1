// The device base, opening with its fallback, device changes and the mixing
// clock.
#include "runner/audio/lib/al_device.h"

#include <chrono>
#include <thread>

#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_capture.h"
#include "runner/audio/lib/mixer.h"
#include "runner/core/console.h"

namespace {

// 1 while no change is pending, 0 from DeviceChange_Signal until DeviceChange_Take. s_firstDevice
// goes to 0 at the first signal and stays there until Device_ResetState.
std::atomic<int32_t> s_deviceValid{1};
std::atomic<int32_t> s_firstDevice{1};
std::atomic<AudioClockNow> s_clockNow{nullptr};
// Written by the device thread, and by the audio tick before the first mix.
std::atomic<int64_t> s_lastMixTime{0};
// Written by the device thread only.
int64_t s_clockBase = 0;
// The part of a frame left over by the last catch-up, carried into the next one so that rounding
// does not add up.
double s_clockFraction = 0.0;

int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// A device built after a change was signalled starts with catchUp set, so its sources first skip
// the time lost in the switch; the very first device has nothing to make up for.
ALCdevice::ALCdevice() : format(AL_FORMAT_STEREO16), catchUp(DeviceChange_IsFirstDevice() == 0 ? 1 : 0) {}

void ALCdevice::SetChannelMap()
{
    // Each table gives, for an output channel, the index to store in channelMap: kQuad puts 4 in
    // channelMap[2]. Entries past the count, and the whole map for a format not listed below, keep
    // their values.
    static constexpr int32_t kQuad[] = {0, 1, 4, 5};
    static constexpr int32_t k51[] = {0, 1, 2, 3, 4, 5};
    static constexpr int32_t k61[] = {0, 1, 2, 3, 6, 7, 8};
    static constexpr int32_t k71[] = {0, 1, 2, 3, 4, 5, 7, 8};
    auto copy = [this](const int32_t* map, int32_t count) {
        for (int32_t i = 0; i < count; ++i) channelMap[i] = map[i];
    };
    switch (format) {
    case 0x1204:
    case 0x1205:
    case 0x1206:
    case 0x10004:
    case 0x10005: copy(kQuad, 4); break;
    case 0x120A:
    case 0x120B:
    case 0x120C: copy(k51, 6); break;
    case 0x120D:
    case 0x120E:
    case 0x120F: copy(k61, 7); break;
    case 0x1210:
    case 0x1211:
    case 0x1212: copy(k71, 8); break;
    default: break;
    }
}

void AudioClock_Set(AudioClockNow now) { s_clockNow.store(now); }

int64_t AudioClock_Now()
{
    // Loaded once, so the pointer tested for null is the one called even if AudioClock_Set runs in
    // between.
    AudioClockNow now = s_clockNow.load();
    return now != nullptr ? now() : SteadyNow();
}

namespace {

// Open, panning, reset and start; false at the first step that leaves an error.
bool BringUp(ALCdevice* device, bool checked)
{
    device->OpenPlayback();
    // alGetError also clears the error, so each test sees only what the step before it left.
    if (checked && alGetError() != AL_NO_ERROR) return false;
    Device_InitPanning(device);
    if (checked && alGetError() != AL_NO_ERROR) return false;
    device->ResetPlayback();
    if (checked && alGetError() != AL_NO_ERROR) return false;
    device->StartPlayback();
    return !checked || alGetError() == AL_NO_ERROR;
}

}  // namespace

ALCdevice* alcOpenDevice()
{
    // Drops any older error, which BringUp would otherwise take for a failure of OpenPlayback.
    alGetError();
    if (Device_Pulled()) {
        ALCdevice* pulled = new ALCdevice_pulled;
        BringUp(pulled, false);
        return pulled;
    }
    ALCdevice* device = new ALCdevice_sdl;
    if (BringUp(device, true)) return device;
    device->StopPlayback();
    device->ClosePlayback();
    delete device;
    g_DebugConsole->Output("Could not initialize audio output device.  Falling back to use dummy output.\n");
    device = new ALCdevice_null;
    // Unchecked, so an error here is ignored and the caller still gets a device.
    BringUp(device, false);
    return device;
}

bool alcCloseDevice(ALCdevice* device)
{
    if (device == nullptr) return true;
    device->StopPlayback();
    device->ClosePlayback();
    delete device;
    return true;
}

void alcLeaveDevice(ALCdevice* device)
{
    if (device == nullptr) return;
    // For the SDL device this also clears m_output, so the destructor run by the delete no longer
    // has an output to close.
    device->LeavePlayback();
    delete device;
}

const char* alcGetString(ALCdevice* device, uint32_t param)
{
    if (param == ALC_DEVICE_SPECIFIER) return device != nullptr ? "OVOpenAL Device" : nullptr;
    if (param == ALC_CAPTURE_DEVICE_SPECIFIER) {
        // Only a null device asks for the list. Asking also rebuilds the names that
        // alcCaptureOpenDevice searches.
        if (device != nullptr) {
            g_DebugConsole->Output("OVOpenAl alcGetString currently does not support getting the name of a device\n");
            return nullptr;
        }
        return alcCaptureDeviceList();
    }
    g_DebugConsole->Output("OVOpenAl alcGetIntegerv currently does not support parameter %d\n",
                           static_cast<int>(param));
    return nullptr;
}

void DeviceChange_Signal()
{
    s_deviceValid.exchange(0);
    s_firstDevice.store(0);
}

// The exchange takes the change and resets the flag in one step, so several signals before a take
// lead to one reopening.
bool DeviceChange_Take() { return s_deviceValid.exchange(1) == 0; }

int32_t DeviceChange_IsFirstDevice() { return s_firstDevice.load(); }

bool Device_ReopenIfChanged()
{
    if (!DeviceChange_Take()) return false;
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* old = alcGetContextsDevice(context);
    if (old == nullptr) return false;
    // The old device's thread is joined before the context lets go of it.
    alcCloseDevice(old);
    alcSetContextsDevice(context, nullptr);
    alcSetContextsDevice(context, alcOpenDevice());
    // Preparing the main bus for the new device belongs to the buses.
    return true;
}

void MixClock_SetBase(int64_t mixTime, uint32_t frames, uint32_t frequency)
{
    s_clockBase = mixTime + static_cast<int64_t>(frequency != 0 ? frames / frequency : 0) * 1000000000;
}

int64_t MixClock_CatchUpFrames(uint32_t frames, uint32_t frequency)
{
    for (;;) {
        // Frames due since the clock base, less the block about to be mixed, which the caller
        // advances by itself. At 48000 Hz, 10.01 ms is 480.48 frames: with a block of 400 the
        // result is 80 and 0.48 is carried over. While less than a block is due it sleeps and
        // tries again, so a clock put in by AudioClock_Set has to move forward for this to return.
        double value = static_cast<double>(AudioClock_Now() - s_clockBase) / 1e9 * frequency + s_clockFraction;
        double whole = static_cast<double>(static_cast<int64_t>(value));
        int64_t n = static_cast<int64_t>(whole) - frames;
        if (n >= 0) {
            s_clockFraction = value - whole;
            return n;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Device_CatchUp(ALCdevice* device, uint32_t frames)
{
    if (device == nullptr || device->catchUp == 0) return;
    int64_t extra = MixClock_CatchUpFrames(frames, device->frequency);
    if (extra > 0) Mixer_AdvanceSources(device, static_cast<uint32_t>(extra));
    // Cleared after the first block, so the jump happens once for each device.
    device->catchUp = 0;
}

int64_t MixClock_LastMixTime() { return s_lastMixTime.load(); }

void MixClock_SetLastMixTime(int64_t time) { s_lastMixTime.store(time); }

void Device_ResetState()
{
    // The clock base and fraction are plain variables that the device thread uses, so no device
    // may be running when this is called.
    s_deviceValid.store(1);
    s_firstDevice.store(1);
    s_clockNow.store(nullptr);
    Device_SetPulled(false);
    s_lastMixTime.store(0);
    s_clockBase = 0;
    s_clockFraction = 0.0;
}
