#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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

}  // namespace
