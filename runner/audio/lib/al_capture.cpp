/*
 * Carries recorded audio from the platform's capture stream to a caller that polls for it. The
 * stream hands packets to Sink, TakePacket puts them in a ring, and CaptureSamples and
 * AvailableSamples take them out on the caller's side, so the ring's mutex is where the two
 * threads meet. The alc functions wrap this for a device pointer. alcCaptureOpenDevice searches
 * the list that alcCaptureDeviceList last built, so the list has to be fetched before a device can
 * be opened.
 */
#include "runner/audio/lib/al_capture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/audio_capture.h"
#include "runner/audio/lib/al.h"
#include "runner/core/console.h"

namespace {

constexpr int32_t kCaptureRate = 16000;
constexpr size_t kListBytes = 1024;

char s_captureList[kListBytes];

}  // namespace

CaptureRing::CaptureRing(int32_t size)
    : m_data(static_cast<uint8_t*>(AlignedAlloc(static_cast<size_t>(size), 16))), m_size(size)
{}

CaptureRing::~CaptureRing() { AlignedFree(m_data); }

int32_t CaptureRing::Write(const uint8_t* bytes, int32_t count)
{
    const std::lock_guard lock(m_mutex);
    // Adding m_size keeps the left side of % from going negative. With size 8, read 2 and write 6
    // this gives 3 free; with read equal to write it gives 7.
    const int32_t free = (m_read - m_write - 1 + m_size) % m_size;
    const int32_t n = std::clamp(count, 0, free);
    // The copy splits where the storage ends: with size 8, write 6 and n 3, two bytes go to the
    // end, one to the start, and m_write becomes 1.
    const int32_t first = std::min(n, m_size - m_write);
    std::memcpy(m_data + m_write, bytes, static_cast<size_t>(first));
    std::memcpy(m_data, bytes + first, static_cast<size_t>(n - first));
    m_write = (m_write + n) % m_size;
    return n;
}

int32_t CaptureRing::Read(uint8_t* out, int32_t count)
{
    const std::lock_guard lock(m_mutex);
    // Equal indices mean empty, which is why Write must never fill the last byte: a full ring
    // would look the same.
    const int32_t filled = (m_write - m_read + m_size) % m_size;
    const int32_t n = std::clamp(count, 0, filled);
    const int32_t first = std::min(n, m_size - m_read);
    std::memcpy(out, m_data + m_read, static_cast<size_t>(first));
    std::memcpy(out + first, m_data, static_cast<size_t>(n - first));
    m_read = (m_read + n) % m_size;
    return n;
}

int32_t CaptureRing::Filled()
{
    const std::lock_guard lock(m_mutex);
    return (m_write - m_read + m_size) % m_size;
}

ALCdevice_capture::ALCdevice_capture()
{
    frequency = kCaptureRate;
    channelCount = 1;
    format = AL_FORMAT_MONO16;
}

// The stream holds this object as its user pointer, so it is closed here, before the ring and the
// scratch area are destroyed.
ALCdevice_capture::~ALCdevice_capture() { CloseCapture(); }

bool ALCdevice_capture::OpenCaptureNamed(const char* name)
{
    // Open and running at once: until capturing starts, packets land as silence.
    PlatformCaptureFormat stream;
    m_capture = PlatformCapture_Open(name, kCaptureRate, 512, &ALCdevice_capture::Sink, this, &stream);
    if (m_capture == nullptr) return false;
    g_DebugConsole->Output("Using audio input with stream format: %d Hz - %d channel(s) - %d bits/sample\n",
                           stream.frequency, stream.channels, stream.bitsPerSample);
    PlatformCapture_Start(m_capture);
    return true;
}

void ALCdevice_capture::CloseCapture()
{
    PlatformCapture_Close(m_capture);
    // The destructor closes again after alcCaptureCloseDevice has; null keeps it from passing on a
    // stream already closed.
    m_capture = nullptr;
}

void ALCdevice_capture::StartCapture() { m_capturing.store(1); }

void ALCdevice_capture::StopCapture() { m_capturing.store(0); }

void ALCdevice_capture::CaptureSamples(void* out, uint32_t frames)
{
    // Two bytes a frame, worked out in 64 bits so a huge frame count cannot overflow: 40000 frames
    // ask for 80000 bytes and are cut to 64000.
    const int64_t bytes = std::min<int64_t>(static_cast<int64_t>(frames) * 2, kRingBytes);
    m_ring.Read(static_cast<uint8_t*>(out), static_cast<int32_t>(bytes));
}

uint32_t ALCdevice_capture::AvailableSamples() { return static_cast<uint32_t>(m_ring.Filled() / 2); }

int32_t ALCdevice_capture::TakePacket(const uint8_t* bytes, int32_t count)
{
    const int32_t taken = std::clamp(count, 0, kScratchBytes);
    if (m_capturing.load() != 0 && bytes != nullptr)
        std::memcpy(m_scratch, bytes, static_cast<size_t>(taken));
    else
        std::memset(m_scratch, 0, static_cast<size_t>(taken));
    m_ring.Write(m_scratch, taken);
    return taken;
}

void ALCdevice_capture::Sink(void* user, const uint8_t* bytes, int32_t count)
{
    static_cast<ALCdevice_capture*>(user)->TakePacket(bytes, count);
}

const char* alcCaptureDeviceList()
{
    // Clearing the whole buffer supplies the empty name that ends the list, also when no device is
    // found.
    std::memset(s_captureList, 0, sizeof s_captureList);
    size_t used = 0;
    const std::vector<std::string> names = PlatformCapture_List();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string name = names[i].substr(0, kListBytes - 1);
        // The name, its zero byte and the list's closing empty name must fit.
        if (used + name.size() + 2 > kListBytes) {
            g_DebugConsole->Output("out of space for device string %d\n", static_cast<int>(i));
            break;
        }
        std::memcpy(s_captureList + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
    }
    return s_captureList;
}

ALCdevice* alcCaptureOpenDevice(const char* name, uint32_t, uint32_t, int32_t)
{
    bool listed = false;
    // Steps from name to name over each zero byte. A null name matches nothing, and neither does
    // an empty one, since the empty entry ends the walk.
    for (const char* entry = s_captureList; *entry != '\0'; entry += std::strlen(entry) + 1) {
        if (name != nullptr && std::strcmp(entry, name) == 0) {
            listed = true;
            break;
        }
    }
    if (!listed) {
        g_DebugConsole->Output("could not find device %s\n", name != nullptr ? name : "");
        return nullptr;
    }
    auto* device = new ALCdevice_capture;
    if (!device->OpenCaptureNamed(name)) {
        delete device;
        return nullptr;
    }
    return device;
}

bool alcCaptureCloseDevice(ALCdevice* device)
{
    if (device == nullptr) return false;
    device->StopCapture();
    device->CloseCapture();
    delete device;
    return true;
}

void alcCaptureStart(ALCdevice* device)
{
    if (device != nullptr) device->StartCapture();
}

void alcCaptureStop(ALCdevice* device)
{
    if (device != nullptr) device->StopCapture();
}

void alcCaptureSamples(ALCdevice* device, void* out, int32_t samples)
{
    // The sign is tested before the cast, as a negative count would turn into a huge unsigned one.
    if (device != nullptr && out != nullptr && samples > 0) device->CaptureSamples(out, static_cast<uint32_t>(samples));
}

void alcGetIntegerv(ALCdevice* device, uint32_t param, int32_t size, int32_t* out)
{
    if (param != ALC_CAPTURE_SAMPLES) {
        g_DebugConsole->Output("OVOpenAl alcGetIntegerv currently does not support parameter %d\n",
                               static_cast<int>(param));
        return;
    }
    if (device != nullptr && out != nullptr && size >= 1) *out = static_cast<int32_t>(device->AvailableSamples());
}
