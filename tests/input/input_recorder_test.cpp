// The zrc recorder: the recording's layout, refusals, the random state that
// makes a played-back run repeat, and the end of playback.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

#include "runner/core/value/value.h"
#include "runner/collections/async_queue.h"
#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/random.h"
#include "runner/events/async_events.h"
#include "runner/input/input_recorder.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/storage/load_save.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/async_event_log.h"
#include "tests/support/capturing_console.h"

namespace input_recorder_test {

constexpr size_t kHeader = 88 + 2;  // the name: the missing-text mark and its zero
constexpr size_t kDevice0Frame = 84;
constexpr size_t kKeyboardFrame = 3092;

class InputRecorderTest : public test_support::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        m_saved = g_DebugConsole;
        g_DebugConsole = &m_debug;
    }
    void TearDown() override
    {
        g_DebugConsole = m_saved;
        StorageTest::TearDown();
    }
    std::string TakeDebug()
    {
        std::string text = m_debug.text;
        m_debug.text.clear();
        return text;
    }
    // The recording's payload as it was before compression.
    static std::vector<uint8_t> Payload(const char* name)
    {
        int32_t size = 0;
        uint8_t* packed = LoadSave_LoadSaveFile(name, &size);
        if (packed == nullptr) return {};
        std::vector<uint8_t> payload(1 << 16);
        uLongf length = payload.size();
        const int result = uncompress(payload.data(), &length, packed, static_cast<uLong>(size));
        MM_Free(packed);
        if (result != Z_OK) return {};
        payload.resize(length);
        return payload;
    }
    static int32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        int32_t word = 0;
        std::memcpy(&word, bytes.data() + offset, sizeof word);
        return word;
    }
    // Records `frames` steps, key 65 held in the second.
    static void RecordSteps(int32_t flags, int32_t frames, const char* name)
    {
        InputRecord_Start(flags);
        for (int32_t frame = 1; frame <= frames; ++frame) {
            if (frame == 2) IO_KeyDownEvent(65, 0, false);
            if (frame == 3) IO_KeyUpEvent(65, 0);
            IO_Update();
        }
        InputRecord_Save(name);
    }

    test_support::CapturingConsole m_debug;
    tagIConsole* m_saved = nullptr;
};

TEST_F(InputRecorderTest, ThreeFramesOfDevice0AndTheKeyboardGiveTheirLayout)
{
    RecordSteps(INPUT_RECORD_DEVICE0 | INPUT_RECORD_KEYBOARD, 3, "run.rec");
    EXPECT_EQ(InputRecorder_RecordBuffer(), -1);
    const std::vector<uint8_t> payload = Payload("run.rec");
    ASSERT_EQ(payload.size(), kHeader + 3 * (kDevice0Frame + kKeyboardFrame));
    EXPECT_EQ(WordAt(payload, 0), INPUT_RECORD_VERSION);
    EXPECT_EQ(WordAt(payload, 80), 3);
    EXPECT_EQ(WordAt(payload, 84), 5);
    // Key 65's down flag in the second frame.
    const size_t frame2 = kHeader + kDevice0Frame + kKeyboardFrame;
    EXPECT_EQ(WordAt(payload, frame2 + kDevice0Frame + 8 + 65 * 12), 1);

    // Only the keyboard, or all ten devices.
    RecordSteps(INPUT_RECORD_KEYBOARD, 1, "keys.rec");
    EXPECT_EQ(Payload("keys.rec").size(), kHeader + kKeyboardFrame);
    RecordSteps(INPUT_RECORD_ALL_DEVICES | INPUT_RECORD_DEVICE0, 1, "all.rec");
    EXPECT_EQ(Payload("all.rec").size(), kHeader + 10 * kDevice0Frame);
}

// A folder stands where the file would go: the save fails, the recording
// stays, and the next save, once the name is free, stores all of it.
TEST_F(InputRecorderTest, ASaveThatCannotBeWrittenKeepsTheRecording)
{
    std::filesystem::create_directories(Root() + "run.rec");
    RecordSteps(INPUT_RECORD_KEYBOARD, 2, "run.rec");
    EXPECT_NE(TakeDebug().find("Unable to save input recording run.rec\n"), std::string::npos);
    EXPECT_NE(InputRecorder_RecordBuffer(), -1);

    std::filesystem::remove(Root() + "run.rec");
    InputRecord_Save("run.rec");
    EXPECT_EQ(InputRecorder_RecordBuffer(), -1);
    const std::vector<uint8_t> payload = Payload("run.rec");
    ASSERT_EQ(payload.size(), kHeader + 2 * kKeyboardFrame);
    EXPECT_EQ(WordAt(payload, 80), 2);
}

TEST_F(InputRecorderTest, ASecondRecordingOrAPlaybackDuringOneIsRefused)
{
    InputRecord_Start(INPUT_RECORD_KEYBOARD);
    const int32_t buffer = InputRecorder_RecordBuffer();
    TakeDebug();
    InputRecord_Start(INPUT_RECORD_DEVICE0);
    EXPECT_EQ(TakeDebug(), "Input already recording, can't record\n");
    EXPECT_EQ(InputRecorder_RecordBuffer(), buffer);
    InputPlayback_Start();
    EXPECT_EQ(TakeDebug(), "Input already recording, can't playback\n");
    EXPECT_FALSE(InputRecorder_Playing());
}

TEST_F(InputRecorderTest, APlayedBackRunRepeatsItsRandomNumbersAndKeys)
{
    Random_Seed(1234);
    Random_Next();
    InputRecord_Start(INPUT_RECORD_KEYBOARD);
    std::vector<uint32_t> recorded;
    for (int32_t i = 0; i < 3; ++i) recorded.push_back(Random_Next());
    for (int32_t frame = 1; frame <= 3; ++frame) {
        if (frame == 2) IO_KeyDownEvent(65, 0, false);
        IO_Update();
    }
    InputRecord_Save("rng.rec");

    Random_Seed(99);
    IO_Clear();
    TakeDebug();
    test_support::AsyncEventLog events;
    ASSERT_TRUE(InputPlayback_Load("rng.rec"));
    InputPlayback_Start();
    EXPECT_EQ(TakeDebug(), "Found input playback of 3 frames \n");
    EXPECT_EQ(Random_GetSeed(), 1234u);
    std::vector<uint32_t> replayed;
    for (int32_t i = 0; i < 3; ++i) replayed.push_back(Random_Next());
    EXPECT_EQ(replayed, recorded);

    std::vector<bool> down;
    for (int32_t frame = 1; frame <= 3; ++frame) {
        IO_Update();
        down.push_back(IO_KeyDown(65));
    }
    EXPECT_EQ(down, (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(InputRecorder_Playing());
    // Fewer than 16 bytes left: playback ends with its message and event.
    IO_Update();
    EXPECT_FALSE(InputRecorder_Playing());
    EXPECT_EQ(TakeDebug(), "Ending playback as we have reached the end of the buffer " +
                               std::to_string(kHeader + 3 * kKeyboardFrame) + "\n");
    AsyncEvent_ProcessRequests();
    ASSERT_EQ(events.Seen().size(), 1u);
    EXPECT_EQ(events.Seen()[0].subtype, 75);
    EXPECT_EQ(events.Seen()[0]["type"], "ReplayPlaybackStopped");
}

// The built-in starts playback whatever the load's outcome: a missing file
// leaves no play buffer to play, a file of another version becomes the play
// buffer all the same.
TEST_F(InputRecorderTest, ARecordingThatDoesNotLoadIsStillSwitchedOn)
{
    const auto play = [](const char* name) {
        RValue arg;
        RValue_InitString(&arg, name);
        RValue result;
        RValue_InitReal(&result, 0.0);
        F_ZrcInputPlayback(result, nullptr, nullptr, 1, &arg);
        RValue_Release(&arg);
    };
    play("missing.rec");
    EXPECT_TRUE(InputRecorder_Playing());
    IO_Update();
    EXPECT_EQ(TakeDebug(), "Unable to load file unable to playback input missing.rec\n"
                           "Unable to find PlayBuffer, can't playback frame\n");
    InputRecord_Start(INPUT_RECORD_KEYBOARD);
    EXPECT_EQ(TakeDebug(), "Input already playing back, can't record\n");
    InputRecorder_Reset();

    // Another version: the words after it are played as frames of the
    // recorder's flags, here the keyboard's (key 0 held) from a first run.
    RecordSteps(INPUT_RECORD_KEYBOARD, 1, "first.rec");
    play("first.rec");
    IO_Update();
    TakeDebug();
    std::vector<int32_t> payload(4 + 2 * 773, 0);
    payload[0] = 20816;
    payload[3] = 1;  // the first frame's key 0 down flag
    uLongf size = compressBound(payload.size() * 4);
    std::vector<uint8_t> packed(size);
    ASSERT_EQ(compress(packed.data(), &size, reinterpret_cast<const Bytef*>(payload.data()), payload.size() * 4),
              Z_OK);
    ASSERT_TRUE(LoadSave_WriteSaveFile("old.rec", packed.data(), size));
    IO_Update();  // the first recording ends
    TakeDebug();
    AsyncEvent_DropPosted();
    play("old.rec");
    EXPECT_EQ(TakeDebug(), "Version mismatch in input playback 20816 to 20817 \n");
    EXPECT_TRUE(InputRecorder_Playing());
    IO_Update();
    EXPECT_TRUE(IO_KeyDown(0));

    ASSERT_TRUE(LoadSave_WriteSaveFile("junk.rec", "not zlib", 8));
    EXPECT_FALSE(InputPlayback_Load("junk.rec"));
    EXPECT_NE(TakeDebug().find("Unable to decompress input playback junk.rec\n"), std::string::npos);
}

// A recording cut short after its version word: every header read past the
// end gives the buffer's negative code, which must convert without fault,
// and playback ends at its first frame.
TEST_F(InputRecorderTest, ARecordingCutAfterItsVersionLoadsAndEndsAtOnce)
{
    const int32_t payload = INPUT_RECORD_VERSION;
    uLongf size = compressBound(sizeof payload);
    std::vector<uint8_t> packed(size);
    ASSERT_EQ(compress(packed.data(), &size, reinterpret_cast<const Bytef*>(&payload), sizeof payload), Z_OK);
    ASSERT_TRUE(LoadSave_WriteSaveFile("short.rec", packed.data(), size));
    ASSERT_TRUE(InputPlayback_Load("short.rec"));
    EXPECT_EQ(TakeDebug(), "Found input playback of -3 frames \n");
    InputPlayback_Start();
    IO_Update();
    EXPECT_FALSE(InputRecorder_Playing());
    EXPECT_EQ(TakeDebug(), "Ending playback as we have reached the end of the buffer 4\n");
    AsyncEvent_DropPosted();
}

}  // namespace input_recorder_test
