/*
 * Checks that audio devices mix in step with a clock, end sources on time and survive a missing or
 * changed output. The first group of tests drives a null device by hand: a test moves a fake
 * clock, the device's own thread renders the blocks that have become due, and the test waits on
 * the block counter. The others go through alutInit, choosing the output with environment
 * variables and capturing the console to compare its messages. Clock, console and current context
 * are global, so the order of setup and teardown matters. The numbers rest on blocks of 1600
 * frames at 48000 Hz, which is 30 blocks a second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/voice_end_tracker.h"
#include "runner/core/console.h"
#include "tests/audio/audio_test_support.h"

namespace al_device_test {

using audio_test_support::MakeWav;

// Atomic because the test writes it while the device's thread reads it through FakeNow. It counts
// nanoseconds.
std::atomic<int64_t> s_fakeNow{0};

int64_t FakeNow() { return s_fakeNow.load(); }

// Waits (in real time) until the device has rendered count blocks.
bool WaitForBlocks(const ALCdevice& device, uint64_t count)
{
    // Gives up after 5000 sleeps of a millisecond, so a stuck device fails the test instead of
    // hanging it.
    for (int i = 0; i < 5000 && device.blocksRendered.load() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return device.blocksRendered.load() >= count;
}

class AudioDevice : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        s_fakeNow.store(0);
        // The clock is at zero and installed before playback starts, so the device counts its
        // blocks from there.
        AudioClock_Set(&FakeNow);
        m_device = new ALCdevice_null;
        m_context = alcCreateContext(m_device);
        alcMakeContextCurrent(m_context);
        m_device->StartPlayback();
    }
    void TearDown() override
    {
        // The device is closed before the context's objects are freed, since its thread mixes from
        // them.
        alcCloseDevice(m_device);
        AL_FreeAll(m_context);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
    }
    ALCdevice_null* m_device = nullptr;
    ALCcontext* m_context = nullptr;
};

TEST_F(AudioDevice, NullDeviceMixesWholePeriodsOnTheClock)
{
    s_fakeNow.store(10'000'000'000);
    // Ten seconds are 480000 frames, or 300 blocks of 1600.
    ASSERT_TRUE(WaitForBlocks(*m_device, 300)) << m_device->blocksRendered.load();
    // Gives the thread time to render one block too many, which the exact count would then show.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_device->blocksRendered.load(), 300u);

    m_device->StopPlayback();
    EXPECT_FALSE(m_device->Running());
    // Another ten seconds pass on the clock, but a stopped device must not render them.
    s_fakeNow.store(20'000'000'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_device->blocksRendered.load(), 300u);
}

TEST_F(AudioDevice, OneSecondBufferStopsAfterOneSecond)
{
    // 96000 bytes of 16-bit mono are 48000 frames, exactly one second.
    std::vector<uint8_t> wav = MakeWav(1, 1, 48000, 16, 96000);
    uint32_t buffer = alutCreateBufferFromFileImage(wav.data(), static_cast<int32_t>(wav.size()));
    uint32_t source = 0;
    alGenSources(1, &source);
    alSourceQueueBuffers(source, 1, &buffer);
    alSourcePlay(source);
    VoiceEndTracker_Add(source, 400001, 3);

    int32_t state = 0;
    s_fakeNow.store(900'000'000);
    // 0.9 s is 43200 frames, or 27 blocks, so the source has 4800 frames left to play.
    ASSERT_TRUE(WaitForBlocks(*m_device, 27));
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, static_cast<int32_t>(AL_PLAYING));

    s_fakeNow.store(1'000'000'000);
    ASSERT_TRUE(WaitForBlocks(*m_device, 30));
    // Block 30 uses up the last frame. Stopping the device first means that no mixing runs while
    // the state and the tracker are read.
    m_device->StopPlayback();
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, static_cast<int32_t>(AL_STOPPED));
    VoiceEndTracker_Collect();
    ASSERT_EQ(VoiceEndTracker_Ended().size(), 1u);
    EXPECT_EQ(VoiceEndTracker_Ended().front().voiceId, 400001u);
    // Zero tells a voice that ran out by itself from one that was stopped by a call.
    EXPECT_EQ(VoiceEndTracker_Ended().front().wasStopped, 0);
}

// Sets an environment variable for the life of a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        const char* old = std::getenv(name);
        // Remembered apart from the text, so that a variable that was unset is removed again
        // instead of being set to an empty string.
        m_had = old != nullptr;
        if (m_had) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the scope; the tests pass literals.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

using AudioOutput = test_support::RunnerTest;

TEST_F(AudioOutput, SdlDeviceRendersOnTheDummyAndDiskDrivers)
{
    std::filesystem::path file = std::filesystem::temp_directory_path() / "corvellan_audio_disk.raw";
    for (const char* driver : {"dummy", "disk"}) {
        ScopedEnv env("SDL_AUDIODRIVER", driver);
        ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
        // With no delay the disk driver does not wait between writes, so the blocks come quickly.
        ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
        TErrStreamConsole console;
        tagIConsole* saved = g_DebugConsole;
        g_DebugConsole = &console;
        ASSERT_TRUE(alutInit(nullptr, nullptr)) << driver;
        // The console is a local object, so the global pointer goes back to the saved one before
        // the scope ends.
        g_DebugConsole = saved;
        EXPECT_STREQ(console.Text(), "") << driver;
        ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
        EXPECT_NE(dynamic_cast<ALCdevice_sdl*>(device), nullptr) << driver;
        EXPECT_STREQ(alcGetString(device, ALC_DEVICE_SPECIFIER), "OVOpenAL Device");
        EXPECT_TRUE(WaitForBlocks(*device, 2)) << driver;
        alutExit();
    }
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    std::filesystem::remove(file);
}

TEST_F(AudioOutput, WithoutOutputTheNullDeviceKeepsTime)
{
    // A driver name that SDL does not know makes opening fail, which forces the fallback to the
    // null device.
    ScopedEnv env("SDL_AUDIODRIVER", "no_such_driver");
    TErrStreamConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    ASSERT_TRUE(alutInit(nullptr, nullptr));
    // A second init is refused while the first is still in force.
    EXPECT_FALSE(alutInit(nullptr, nullptr));
    g_DebugConsole = saved;
    EXPECT_STREQ(console.Text(), "Could not initialize audio output device.  Falling back to use dummy output.\n");
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(alcGetContextsDevice(alcGetCurrentContext())), nullptr);

    // A tenth of a second at 48000 Hz ends within a few periods of real time.
    std::vector<uint8_t> wav = MakeWav(1, 1, 48000, 16, 9600);
    uint32_t buffer = alutCreateBufferFromFileImage(wav.data(), static_cast<int32_t>(wav.size()));
    uint32_t source = 0;
    alGenSources(1, &source);
    alSourceQueueBuffers(source, 1, &buffer);
    auto start = std::chrono::steady_clock::now();
    alSourcePlay(source);
    int32_t state = AL_PLAYING;
    while (state == static_cast<int32_t>(AL_PLAYING) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        alGetSourcei(source, AL_SOURCE_STATE, &state);
    }
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(state, static_cast<int32_t>(AL_STOPPED));
    // The lower limit is below the sound's 100 ms because whole blocks are mixed. 4800 frames take
    // three blocks; the first may be rendered right after the play call and the third follows two
    // periods later, about 67 ms.
    EXPECT_GE(took, std::chrono::milliseconds(60));
    EXPECT_LT(took, std::chrono::seconds(2));
    alutExit();
}

}  // namespace al_device_test

namespace al_device_test {

TEST_F(AudioOutput, DeviceChangeReopensAndCatchesUp)
{
    ScopedEnv env("SDL_AUDIODRIVER", "no_such_driver");
    TErrStreamConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    ASSERT_TRUE(alutInit(nullptr, nullptr));
    ALCdevice* first = alcGetContextsDevice(alcGetCurrentContext());
    EXPECT_EQ(first->catchUp, 0);
    // Without a signal there is nothing to reopen.
    EXPECT_FALSE(Device_ReopenIfChanged());

    DeviceChange_Signal();
    EXPECT_EQ(DeviceChange_IsFirstDevice(), 0);
    EXPECT_TRUE(Device_ReopenIfChanged());
    // The reopen has consumed the signal, so one change does not cause a second switch.
    EXPECT_FALSE(DeviceChange_Take());
    g_DebugConsole = saved;
    ALCdevice* second = alcGetContextsDevice(alcGetCurrentContext());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->catchUp, 1);
    // The reopened device is closed and detached so that no thread mixes the source while
    // Device_CatchUp is called by hand below.
    alcCloseDevice(second);
    alcSetContextsDevice(alcGetCurrentContext(), nullptr);

    // The new device skips the sources over the time the switch took: half
    // a second after the last mix, a block of 1600 frames starts 22400
    // frames further on.
    std::vector<uint8_t> wav = MakeWav(1, 1, 48000, 16, 192000);
    uint32_t buffer = alutCreateBufferFromFileImage(wav.data(), static_cast<int32_t>(wav.size()));
    uint32_t source = 0;
    alGenSources(1, &source);
    alSourceQueueBuffers(source, 1, &buffer);
    alSourcePlay(source);
    s_fakeNow.store(0);
    AudioClock_Set(&FakeNow);
    // Ties frame 0 to time 0 at 48000 Hz. At half a second the position is 24000 frames, and
    // taking off the block of 1600 leaves the 22400 expected below.
    MixClock_SetBase(0, 0, 48000);
    s_fakeNow.store(500'000'000);
    ALCdevice_null idle;
    idle.catchUp = 1;
    Device_CatchUp(&idle, 1600);
    // The flag is cleared by the catch-up, so the skip happens once per switch.
    EXPECT_EQ(idle.catchUp, 0);
    EXPECT_EQ(AL_FindSource(alcGetCurrentContext(), source)->sampleOffset, 22400u);
    alutExit();
}

TEST_F(AudioOutput, DeviceStrings)
{
    TErrStreamConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    ALCdevice_null device;
    EXPECT_EQ(alcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
    EXPECT_STREQ(alcGetString(&device, ALC_DEVICE_SPECIFIER), "OVOpenAL Device");
    EXPECT_EQ(alcGetString(&device, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
    EXPECT_EQ(alcGetString(&device, 0x1234), nullptr);
    g_DebugConsole = saved;
    // Three queries return null but only two lines are printed. The unknown parameter is reported
    // in decimal: 0x1234 is 4660.
    EXPECT_STREQ(console.Text(),
                 "OVOpenAl alcGetString currently does not support getting the name of a device\n"
                 "OVOpenAl alcGetIntegerv currently does not support parameter 4660\n");
}

TEST(AlignedAllocation, AlignsAndZeroes)
{
    // A size of zero gives null, not an empty block.
    EXPECT_EQ(AlignedAlloc(0, 16), nullptr);
    for (size_t alignment : {size_t{0}, size_t{16}, size_t{64}}) {
        auto* block = static_cast<uint8_t*>(AlignedAlloc(100, alignment));
        ASSERT_NE(block, nullptr);
        // Alignment 0 is accepted and promises nothing in particular, so the check divides by 1
        // there and holds for any address.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (alignment != 0 ? alignment : 1), 0u);
        EXPECT_EQ(std::count(block, block + 100, 0), 100);
        AlignedFree(block);
    }
    // Freeing null must do nothing, as with free.
    AlignedFree(nullptr);
}

}  // namespace al_device_test
