// Capture and recording: the capture ring, packets larger than the scratch
// area, the recorder table, and a recording through SDL's disk driver whose
// events carry the samples of a ramp file the test writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_recording.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_capture.h"
#include "runner/audio/lib/al_device.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/core/command_line.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/value.h"
#include "tests/audio/audio_started.h"

namespace audio_recording_test {

using audio_started::Captured;

// Seven bytes fit in a ring built with eight, so the write of ten is cut short and reports 7, and
// the next write reports 0. Both calls tell the caller how much was taken rather than failing, and
// the ring keeps the oldest bytes, not the newest.
TEST(CaptureRing, OneByteStaysFreeAndReadsTakeWhatIsThere)
{
    CaptureRing ring(8);
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(ring.Write(bytes, 10), 7);
    EXPECT_EQ(ring.Write(bytes, 1), 0);  // full: the last byte stays free
    uint8_t out[20] = {};
    // Asking for more than is stored is allowed: the read returns the 7 bytes present. That
    // empties the ring close to the end of its memory, so the next five bytes cannot lie in one
    // piece.
    EXPECT_EQ(ring.Read(out, 20), 7);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 7), std::vector<uint8_t>(bytes, bytes + 7));
    // Across the end of the memory and back to its start.
    EXPECT_EQ(ring.Write(bytes + 2, 5), 5);
    EXPECT_EQ(ring.Read(out, 3), 3);
    // Two bytes are left of the five, so a request for three returns 2. Reading to out + 3 joins
    // both parts for the comparison below.
    EXPECT_EQ(ring.Read(out + 3, 3), 2);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), std::vector<uint8_t>(bytes + 2, bytes + 7));
    EXPECT_EQ(ring.Filled(), 0);
}

TEST(CaptureDevice, PacketsAreBoundedByTheScratchAreaAndSilentUntilStarted)
{
    ALCdevice_capture device;
    std::vector<uint8_t> packet(10000, 0x55);
    // Not capturing yet: the packet lands as silence.
    EXPECT_EQ(device.TakePacket(packet.data(), 100), 100);
    device.StartCapture();
    // The return value is the number of bytes taken, so a packet of 10000 comes back as the
    // scratch size. The packet has to stay larger than kScratchBytes for this to test the bound.
    EXPECT_EQ(device.TakePacket(packet.data(), static_cast<int32_t>(packet.size())), ALCdevice_capture::kScratchBytes);
    // Samples are 16-bit, hence the division by 2. The 100 silent bytes count as well: they add 50
    // samples ahead of the real ones.
    EXPECT_EQ(device.AvailableSamples(), (100u + ALCdevice_capture::kScratchBytes) / 2);
    // The fill value 0xEE differs from both silence (0) and the packet (0x55), so a byte the
    // device never wrote can be told apart. 20000 bytes hold the 10000 samples requested below.
    std::vector<uint8_t> out(20000, 0xEE);
    device.CaptureSamples(out.data(), 10000);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[99], 0);
    // Indexes 99 and 100 sit on either side of the change from silence to data, which shows that
    // the packets kept their order and that nothing was lost between them.
    EXPECT_EQ(out[100], 0x55);
    EXPECT_EQ(out[100 + ALCdevice_capture::kScratchBytes - 1], 0x55);
    EXPECT_EQ(out[100 + ALCdevice_capture::kScratchBytes], 0xEE);
}

// The events of subtype 73 so far: {buffer, recorder, bytes}.
std::vector<std::vector<double>> RecordedEvents()
{
    // Walks the whole queue from its head on each call, so the result is cumulative: events
    // returned earlier come back again, and callers must remember how many they have handled.
    std::vector<std::vector<double>> events;
    for (HTTP_REQ_CONTEXT* request = AsyncRequest_Head(); request != nullptr; request = request->next) {
        int32_t map = -1;
        // Running the request fills in the map handle and yields the event's subtype; other
        // subtypes are skipped.
        if (request->process(request, request->userData, &map) != 73) continue;
        std::vector<double> values;
        for (const char* key : {"buffer_id", "channel_index", "data_len"}) {
            RValue name;
            RValue_InitString(&name, key);
            const DsMapEntry* entry = DsMap_Get(map)->Find(&name);
            RValue_Release(&name);
            // The value -99 marks a key missing from the map, so a comparison fails visibly
            // instead of reading through a null entry.
            values.push_back(entry != nullptr ? entry->value.real : -99.0);
        }
        events.push_back(values);
    }
    return events;
}

// Adds to the base fixture a clean-up of what a recording leaves behind: events still in the
// queue, which RecordedEvents would find again, and the disk driver's file variables, which belong
// to the whole process. The base TearDown puts SDL_AUDIODRIVER back itself.
class Recording : public audio_started::AudioStarted {
protected:
    void TearDown() override
    {
        AsyncEvent_DropPosted();
        {
            Captured quiet;
            AudioStarted::TearDown();
        }
        unsetenv("SDL_DISKAUDIOFILEIN");
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

TEST_F(Recording, WithoutCaptureDevicesNothingRecords)
{
    // The fixture's driver does not exist: SDL lists no capture device.
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    ASSERT_NE(list, nullptr);
    // The list is a run of zero-terminated names closed by an empty one, so a zero as its first
    // character means no devices.
    EXPECT_EQ(list[0], '\0');
    Captured console;
    EXPECT_EQ(Audio_GetRecorderCount(), 0);
    EXPECT_EQ(Audio_GetRecorderInfoMap(-1), -1);
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_EQ(Audio_StopRecording(0), -1);
    // The text is compared as a whole, so it also proves that the recorder count prints nothing
    // and that each failed call prints one line, in call order.
    EXPECT_EQ(console.Text(),
              "audio_get_recorder_info: device -1 does not exist\n"
              "audio_start_recording: device 0 does not exist\n"
              "audio_stop_recording : recorder 0 is not currently recording\n");
    EXPECT_EQ(alcCaptureOpenDevice("nothing", 16000, AL_FORMAT_MONO16, 32000), nullptr);
}

TEST_F(Recording, LiveWallpapersMayNotRecord)
{
    ErrorSettings_SetHeadless(true);
    g_ErrorsThrow = true;
    g_RunnerOptions.wallpaper = true;
    struct Case {
        const char* name;
        int32_t (*call)(int32_t);
    };
    // The three functions share one signature, so a single loop can check them; only the name in
    // the message differs.
    const Case cases[] = {{"audio_start_recording", Audio_StartRecording},
                          {"audio_stop_recording", Audio_StopRecording},
                          {"audio_get_recorder_info", Audio_GetRecorderInfoMap}};
    for (const Case& c : cases) {
        std::string error;
        try {
            // If the call returned without throwing, error would stay empty and the comparison
            // below would fail.
            c.call(0);
        } catch (OVQWLException& exception) {
            error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        EXPECT_EQ(error, std::string("Error :: ") + c.name + " invalid in a Live Wallpaper\n");
    }
    // Counting recorders is not refused in a wallpaper: it returns 0 and raises no error.
    EXPECT_EQ(Audio_GetRecorderCount(), 0);
    g_RunnerOptions.wallpaper = false;
}

TEST_F(Recording, ARecorderPostsTheRampItCaptures)
{
    const char* temp = std::getenv("TEST_TMPDIR");
    const std::string folder = temp != nullptr ? temp : "/tmp/";
    const std::string input = folder + "capture_ramp.raw";
    // A quarter of a second at 16 kHz; no sample is 0, so the silence the
    // device may give before the recorder starts stands apart.
    std::vector<int16_t> ramp(4000);
    // Values run from 1 to 4000, which fits int16_t; at 16000 samples a second that is 0.25 s, or
    // 8000 bytes of headerless data.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i + 1);
    FILE* file = std::fopen(input.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(ramp.data(), sizeof(int16_t), ramp.size(), file);
    std::fclose(file);
    // The fixture started audio with a driver that does not exist, so the disk driver and its
    // files must be named before the first recorder call below.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (folder + "capture_out.raw").c_str(), 1);

    ASSERT_GE(Audio_GetRecorderCount(), 1);
    {
        Captured console;
        ASSERT_EQ(Audio_StartRecording(0), 0);
        // The device opens in the format the recorder reads.
        EXPECT_EQ(console.Text(), "Using audio input with stream format: 16000 Hz - 1 channel(s) - 16 bits/sample\n");
    }
    const int32_t recorder = 0;
    {
        Captured console;
        EXPECT_EQ(Audio_StartRecording(0), -1);
        EXPECT_EQ(console.Text(), "audio_start_recording: device 0 already recording\n");
    }
    std::vector<int16_t> samples;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Index of the first event not yet read. RecordedEvents returns the old ones too, and without
    // this their samples would be added twice.
    size_t seen = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Audio_Update();
        const std::vector<std::vector<double>> events = RecordedEvents();
        for (; seen < events.size(); ++seen) {
            EXPECT_EQ(events[seen][1], 0.0);
            const IBuffer* buffer = Buffer_Get(static_cast<int32_t>(events[seen][0]));
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->UsedSize(), static_cast<int32_t>(events[seen][2]));
            const auto* data = reinterpret_cast<const int16_t*>(buffer->Data());
            // UsedSize is in bytes, two for each sample. One event may hold just part of the ramp,
            // so samples are collected across events.
            samples.insert(samples.end(), data, data + buffer->UsedSize() / 2);
        }
        // Skips the leading silence afresh on each pass. With 160 zeros in front, start is 160 and
        // the comparison waits until 4160 samples have arrived; whatever follows the ramp is
        // ignored.
        size_t start = 0;
        while (start < samples.size() && samples[start] == 0) ++start;
        if (samples.size() - start >= ramp.size()) {
            EXPECT_EQ(std::vector<int16_t>(samples.begin() + static_cast<std::ptrdiff_t>(start),
                                           samples.begin() + static_cast<std::ptrdiff_t>(start + ramp.size())),
                      ramp);
            break;
        }
    }
    ASSERT_FALSE(samples.empty());

    // Stopped, the recorder posts nothing more; started again it takes its old slot.
    EXPECT_EQ(Audio_StopRecording(recorder), 0);
    const size_t before = RecordedEvents().size();
    Audio_Update();
    EXPECT_EQ(RecordedEvents().size(), before);
    EXPECT_EQ(Audio_StartRecording(0), 0);
    EXPECT_EQ(Audio_StopRecording(0), 0);
}

}  // namespace audio_recording_test
