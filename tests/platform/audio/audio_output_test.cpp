#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/audio/audio_output.h"

namespace {

void CountBlock(void* user, uint8_t* /*stream*/, int32_t /*bytes*/)
{
    static_cast<std::atomic<int32_t>*>(user)->fetch_add(1);
}

bool WaitForBlocks(const std::atomic<int32_t>& blocks, int32_t wanted)
{
    for (int32_t i = 0; i < 500 && blocks.load() < wanted; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return blocks.load() >= wanted;
}

// A left output is never called again, though SDL's device and its thread
// stay until the process ends (ctest runs each test in its own process).
TEST(AudioOutputTest, LeftOutputIsCalledNoMore)
{
    std::atomic<int32_t> blocks{0};
    PlatformAudioSpec spec;
    spec.frames = 256;
    PlatformAudioOutput* output = PlatformAudio_Open(spec, nullptr, CountBlock, &blocks, nullptr);
    if (output == nullptr) GTEST_SKIP() << "no audio output here";
    PlatformAudio_Start(output);
    ASSERT_TRUE(WaitForBlocks(blocks, 2));
    PlatformAudio_Leave(output);
    const int32_t atLeave = blocks.load();
    // Several periods of 256 frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(blocks.load(), atLeave);
}

// Opening the output through ALSA prints nothing of ALSA's own, whether or
// not there is a sound card: on a machine without one, the failure comes
// back as the caller's error text alone. Run in a child, whose standard
// error is kept.
TEST(AudioOutputTest, AnAlsaOpenPrintsNothingOfItsOwn)
{
    const std::string errors = ::testing::TempDir() + "audio_output_errors_" + std::to_string(getpid()) + ".txt";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (std::freopen(errors.c_str(), "w", stderr) == nullptr) _exit(98);
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        const char* why = nullptr;
        PlatformAudioSpec spec;
        PlatformAudioOutput* output = PlatformAudio_Open(spec, nullptr, CountBlock, nullptr, &why);
        if (output != nullptr) PlatformAudio_Close(output);
        std::fflush(nullptr);
        _exit(0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream file(errors);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "");
    std::remove(errors.c_str());
}

}  // namespace
