// An output device that comes or goes, as SDL announces it in the window's
// events: the next audio tick closes the output and opens the default one
// in its place, here SDL's dummy driver, then its disk driver, whose file
// shows the looping sound going on through the change.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_output.h"
#include "runner/audio/audio.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/sound_assets.h"
#include "runner/window_base/message_pump.h"
#include "tests/audio/audio_started.h"
#include "tests/platform/window_test_support.h"

namespace audio_device_change_test {

// One second of 16-bit mono at 8000 Hz, every sample a quarter of full scale.
std::vector<uint8_t> Hum()
{
    std::vector<uint8_t> wav = audio_test_support::MakeWav(1, 1, 8000, 16, 16000);
    for (size_t at = wav.size() - 16000; at < wav.size(); at += 2) {
        wav[at] = 0x00;
        wav[at + 1] = 0x20;
    }
    return wav;
}

class AudioDeviceChange : public GameWindowTest {
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        m_driver = driver != nullptr ? driver : "";
        m_disk = ::testing::TempDir() + "device_change_" + std::to_string(getpid()) + ".raw";
        std::filesystem::remove(m_disk);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Audio_Startup();
        m_image = audio_started::MakeSoundImage({{"hum.wav", 0, 1.0f, 0, 0}}, {Hum()});
        Audio_LoadSOND(m_image.sond);
        Audio_LoadAUDO(m_image.audo);
        Audio_CreateGroupBuffers(0);
    }
    void TearDown() override
    {
        Audio_Shutdown();
        setenv("SDL_AUDIODRIVER", m_driver.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove(m_disk);
        GameWindowTest::TearDown();
    }

    // SDL's announcement, taken by the window's events, then a tick.
    static void Announce(uint32_t type, bool capture)
    {
        SDL_Event event{};
        event.type = type;
        event.adevice.which = 1;
        event.adevice.iscapture = capture ? 1 : 0;
        SDL_PushEvent(&event);
        Runner_ProcessMessages();
        Audio_Update();
    }

    static std::string Driver()
    {
        const char* name = PlatformAudio_DriverName();
        return name != nullptr ? name : "";
    }

    std::string m_driver;
    std::string m_disk;
    audio_started::SoundImage m_image;
};

TEST_F(AudioDeviceChange, TheOutputIsReopenedOnTheDefaultDeviceAndTheSoundGoesOn)
{
    ASSERT_EQ(Driver(), "dummy");
    SoundPlayParams params;
    params.sound = 0;
    params.loop = 1;
    const int32_t voice = Audio_PlaySound(params);
    ASSERT_GT(voice, 0);

    // A capture device changes nothing of the output.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", m_disk.c_str(), 1);
    Announce(SDL_AUDIODEVICEADDED, true);
    EXPECT_EQ(Driver(), "dummy");

    Announce(SDL_AUDIODEVICEADDED, false);
    EXPECT_EQ(Driver(), "disk");
    EXPECT_TRUE(Audio_DeviceUp());
    EXPECT_TRUE(Audio_IsPlaying(voice));
    // The new output renders the sound that played before the change.
    bool heard = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!heard && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(m_disk, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t i = 0; i + 1 < bytes.size() && !heard; i += 2) {
            int16_t sample = 0;
            std::memcpy(&sample, &bytes[i], 2);
            heard = sample > 1000;
        }
    }
    EXPECT_TRUE(heard) << "nothing audible in " << m_disk;

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Announce(SDL_AUDIODEVICEREMOVED, false);
    EXPECT_EQ(Driver(), "dummy");
    EXPECT_TRUE(Audio_IsPlaying(voice));
}

}  // namespace audio_device_change_test
