/*
 * Captures audio from input devices and hands it to the program as asynchronous events. Starting a
 * recording refreshes the device name table, opens the device and puts a heap-allocated recorder
 * in a slot of s_recorders; that slot number is the id the stop, byte-count and read functions
 * take. Audio_PostRecordedData then walks the slots, copies what each recorder holds into a new
 * buffer and posts it with a map. Stopping closes the device and leaves the slot null, so the
 * other recorders keep their ids.
 */
#include "runner/audio/audio_recording.h"

#include <cstring>
#include <optional>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_capture.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"

namespace {

constexpr int32_t kRecordingRate = 16000;
constexpr int32_t kRecordedDataEvent = 73;

// Enters s_recorders only once its device has been opened, so a recorder found there has a device
// to stop and close. The table owns it.
struct AudioRecorder {
    uint32_t sampleRate = kRecordingRate;
    uint32_t format = AL_FORMAT_MONO16;
    std::string deviceName;
    uint8_t recording = 0;
    ALCdevice* device = nullptr;
};

std::vector<std::string> s_captureDevices;
// The list as last seen, up to its first terminator. No value stands for an empty list, so an
// empty list makes the next call rebuild the table.
std::optional<std::string> s_firstName;
std::vector<AudioRecorder*> s_recorders;

bool RecordingOff() { return g_RunnerOptions.audioDisabled; }

// Live wallpapers may not record: the runtime error comes before any work.
bool RefusedInWallpaper(const char* name)
{
    if (!g_RunnerOptions.wallpaper) return false;
    Error_Show("Error :: %s invalid in a Live Wallpaper\n", name);
    return true;
}

AudioRecorder* Recorder(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= s_recorders.size()) return nullptr;
    return s_recorders[static_cast<size_t>(index)];
}

// The index must already be checked against s_captureDevices. Matching by name still finds the
// recorder after a rebuild of the table has moved its device to another index.
AudioRecorder* RecorderForDevice(int32_t device)
{
    const std::string& name = s_captureDevices[static_cast<size_t>(device)];
    for (AudioRecorder* recorder : s_recorders) {
        if (recorder != nullptr && recorder->deviceName == name) return recorder;
    }
    return nullptr;
}

}  // namespace

int32_t Audio_EnumerateCaptureDevices()
{
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    if (list == nullptr) list = "";
    if (s_firstName.has_value() && *s_firstName == list) return static_cast<int32_t>(s_captureDevices.size());
    s_firstName.reset();
    if (*list != '\0') s_firstName = std::string(list);
    s_captureDevices.clear();
    // The list is a run of terminated names closed by an empty one. "Mic\0Line\0\0" gives two
    // entries: the steps are 4 and 5 bytes, and the loop ends on the last terminator.
    for (const char* entry = list; *entry != '\0'; entry += std::strlen(entry) + 1)
        s_captureDevices.emplace_back(entry);
    return static_cast<int32_t>(s_captureDevices.size());
}

int32_t Audio_GetRecorderInfo(int32_t device, std::string* name)
{
    // Refreshed first, so that the index is checked against the current table.
    Audio_EnumerateCaptureDevices();
    if (device < 0 || static_cast<size_t>(device) >= s_captureDevices.size()) {
        g_DebugConsole->Output("audio_get_recorder_info: device %d does not exist\n", device);
        return 1;
    }
    if (s_captureDevices[static_cast<size_t>(device)].empty()) {
        g_DebugConsole->Output("audio_get_recorder_info: device %d no longer attached\n", device);
        return 1;
    }
    if (name != nullptr) *name = s_captureDevices[static_cast<size_t>(device)];
    return 0;
}

int32_t Audio_GetRecorderInfoMap(int32_t device)
{
    // The wallpaper check stands first, so its error is shown even when audio is disabled.
    if (RefusedInWallpaper("audio_get_recorder_info") || RecordingOff()) return -1;
    std::string name;
    if (Audio_GetRecorderInfo(device, &name) != 0) return -1;
    // Five entries, each a key, a number and a string; the string is null where the number is the
    // value.
    return DsMap_CreateFromPairs(5, "name", 0.0, name.c_str(), "index", static_cast<double>(device), nullptr,
                                 "data_format", static_cast<double>(BUFFER_S16), nullptr, "sample_rate",
                                 static_cast<double>(kRecordingRate), nullptr, "channels", 0.0, nullptr);
}

int32_t Audio_GetRecorderCount()
{
    // Unlike the other wrappers, this one gives a wallpaper its 0 without showing an error.
    if (RecordingOff() || g_RunnerOptions.wallpaper) return 0;
    return Audio_EnumerateCaptureDevices();
}

int32_t Audio_StartRecording(int32_t device)
{
    if (RefusedInWallpaper("audio_start_recording") || RecordingOff()) return -1;
    Audio_EnumerateCaptureDevices();
    if (device < 0 || static_cast<size_t>(device) >= s_captureDevices.size()) {
        g_DebugConsole->Output("audio_start_recording: device %d does not exist\n", device);
        return -1;
    }
    // A reference into the table: it holds to the end of the function because nothing below
    // enumerates the devices again.
    const std::string& name = s_captureDevices[static_cast<size_t>(device)];
    if (name.empty()) {
        g_DebugConsole->Output("audio_start_recording: device %d not available\n", device);
        return -1;
    }
    AudioRecorder* recorder = RecorderForDevice(device);
    if (recorder != nullptr && recorder->recording != 0) {
        g_DebugConsole->Output("audio_start_recording: device %d already recording\n", device);
        return -1;
    }
    if (recorder == nullptr) {
        // The lowest free slot is taken: with recorders 0, 1 and 2 and recorder 1 stopped, the
        // next one gets id 1. A slot added here stays null if the open fails, and a later start
        // can use it.
        size_t slot = 0;
        while (slot < s_recorders.size() && s_recorders[slot] != nullptr) ++slot;
        if (slot == s_recorders.size()) s_recorders.push_back(nullptr);
        // The last argument is the capture buffer's size in sample frames: 32000 at 16000 Hz is
        // two seconds of sound.
        ALCdevice* opened = alcCaptureOpenDevice(name.c_str(), kRecordingRate, AL_FORMAT_MONO16, 32000);
        Audio_CheckALError("alcCaptureOpenDevice");
        if (opened == nullptr) {
            g_DebugConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
            return -1;
        }
        recorder = new AudioRecorder;
        recorder->deviceName = name;
        recorder->device = opened;
        s_recorders[slot] = recorder;
    }
    alcCaptureStart(recorder->device);
    Audio_CheckALError("alcCaptureStart");
    recorder->recording = 1;
    // The id is the recorder's slot, searched for because the recorder may have been found by name
    // rather than placed above.
    for (size_t i = 0; i < s_recorders.size(); ++i) {
        if (s_recorders[i] == recorder) return static_cast<int32_t>(i);
    }
    g_DebugConsole->Output("audio_start_recording: error finding recording device\n");
    return -1;
}

int32_t Audio_StopRecording(int32_t index)
{
    if (RefusedInWallpaper("audio_stop_recording") || RecordingOff()) return -1;
    AudioRecorder* recorder = Recorder(index);
    if (recorder == nullptr || recorder->recording == 0) {
        g_DebugConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", index);
        return -1;
    }
    alcCaptureStop(recorder->device);
    alcCaptureCloseDevice(recorder->device);
    delete recorder;
    // The slot is emptied but not erased, as erasing it would shift the ids of the recorders after
    // it.
    s_recorders[static_cast<size_t>(index)] = nullptr;
    return 0;
}

int32_t Audio_CapturedBytes(int32_t index)
{
    const AudioRecorder* recorder = Recorder(index);
    if (recorder == nullptr || recorder->recording == 0) return 0;
    int32_t samples = 0;
    alcGetIntegerv(recorder->device, ALC_CAPTURE_SAMPLES, 1, &samples);
    // A 16-bit mono sample takes two bytes: 800 samples are 1600 bytes.
    return samples * 2;
}

void Audio_ReadCaptured(int32_t index, uint8_t* destination, int32_t bytes)
{
    const AudioRecorder* recorder = Recorder(index);
    if (recorder == nullptr || recorder->recording == 0) return;
    // The library counts in samples, so 1600 bytes ask for 800. The count should come from
    // Audio_CapturedBytes, since asking for more than is captured is an error, and the destination
    // must have room for it.
    alcCaptureSamples(recorder->device, destination, bytes / 2);
}

void Audio_PostRecordedData()
{
    // Recorders past the devices listed now (devices went away) are not read.
    const size_t count = std::min(s_recorders.size(), s_captureDevices.size());
    for (size_t i = 0; i < count; ++i) {
        const auto index = static_cast<int32_t>(i);
        // Also 0 for an empty slot, which is therefore skipped without a check of its own.
        const int32_t bytes = Audio_CapturedBytes(index);
        if (bytes <= 0) continue;
        const int32_t buffer = Buffer_Create(bytes, BUFFER_FAST, 0);
        IBuffer* made = Buffer_Get(buffer);
        if (made == nullptr) continue;
        Audio_ReadCaptured(index, made->Data(), bytes);
        // The samples were written straight through Data(), so the buffer has to be told how much
        // of it is in use.
        made->RaiseUsedSize(bytes);
        const int32_t map =
            DsMap_CreateFromPairs(3, "buffer_id", static_cast<double>(buffer), nullptr, "channel_index",
                                  static_cast<double>(index), nullptr, "data_len", static_cast<double>(bytes), nullptr);
        AsyncEvent_PostWithBuffer(map, buffer, kRecordedDataEvent);
    }
}

void Audio_StopAllRecorders()
{
    for (size_t i = 0; i < s_recorders.size(); ++i) {
        AudioRecorder* recorder = s_recorders[i];
        if (recorder == nullptr) {
            g_DebugConsole->Output("audio_stop_recording : recorder %d is not currently recording\n",
                                   static_cast<int>(i));
            continue;
        }
        alcCaptureStop(recorder->device);
        alcCaptureCloseDevice(recorder->device);
        delete recorder;
    }
    // Drops the deleted pointers along with the empty slots, so ids start from 0 again.
    s_recorders.clear();
}
