// The audio core: start-up on the null device, the source pool and its
// listing, channel counts, the id space, voices, ramps, the tick and
// -noaudio.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "runner/audio/audio.h"
#include "runner/audio/audio_builtins.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/audio/gain_ramp.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/sound_data.h"
#include "runner/audio/sound_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/value/value.h"
#include "runner/shell/room_switch.h"
#include "tests/support/runner_fixture.h"

namespace audio_core_test {

// The null device's mixing thread reads the clock too.
std::atomic<int64_t> s_now = 5'000'000'000;
// The clock counts in nanoseconds: the ramp test adds 50'000'000 for 50 ms. Time stands still
// unless a test moves s_now, which makes ramp values exact.
int64_t FakeNow() { return s_now.load(); }

// Captures the debug console for the life of a scope.
class Captured {
public:
    // The console being replaced is saved before the pointer is switched, so captures can be
    // nested as long as they end in reverse order. The destructor puts it back before m_console is
    // destroyed, so the global does not point at a dead object.
    Captured() : m_saved(g_DebugConsole) { g_DebugConsole = &m_console; }
    ~Captured() { g_DebugConsole = m_saved; }
    std::string Text() const { return m_console.Text(); }

private:
    TErrStreamConsole m_console;
    tagIConsole* m_saved;
};

// Audio started on the null device (no output driver), on a fake clock.
class AudioCore : public test_support::RunnerTest {
protected:
    // The driver name and the clock are set before Audio_Startup, since start-up opens the output
    // and its mixing thread reads the clock. The old driver name is copied into a string because
    // setenv may invalidate the pointer getenv returned.
    void SetUp() override
    {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        m_driver = driver != nullptr ? driver : "";
        setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
        // Set again for each test because the ramp test moves the clock forward.
        s_now = 5'000'000'000;
        AudioClock_Set(&FakeNow);
        Captured quiet;
        Audio_Startup();
    }
    void TearDown() override
    {
        // Some tests have already shut audio down themselves, so this call must also cope with
        // audio that is no longer running.
        Audio_Shutdown();
        setenv("SDL_AUDIODRIVER", m_driver.c_str(), 1);
    }
    std::string m_driver;
};

TEST_F(AudioCore, StartupOpensThePoolOfOneHundredTwentyEightSources)
{
    EXPECT_TRUE(Audio_DeviceUp());
    ASSERT_NE(AudioBus_Manager(), nullptr);
    EXPECT_EQ(AudioBus_Manager()->MainBus()->Id(), 0u);
    const std::vector<AudioSourceEntry> sources = Audio_ListSources();
    // An assertion that ends the test, because sources[0] is read further down and would be out of
    // bounds in an empty list.
    ASSERT_EQ(sources.size(), 128u);
    EXPECT_EQ(Audio_SourcePool().size(), 128u);
    for (const AudioSourceEntry& entry : sources) {
        EXPECT_EQ(entry.buffer, -1);
        EXPECT_EQ(entry.label, "none");
        EXPECT_EQ(entry.state, 0u);
        EXPECT_EQ(entry.position, 0.0f);
    }
    EXPECT_EQ(sources[0].gain, 65535);

    Audio_Shutdown();
    // After shut-down the questions can still be asked: they answer with false, null and an empty
    // list.
    EXPECT_FALSE(Audio_DeviceUp());
    EXPECT_EQ(AudioBus_Manager(), nullptr);
    EXPECT_TRUE(Audio_ListSources().empty());
}

// The last shut-down of a process tears down as any other; only the output
// is left to the process's end, and a later start-up opens a new one.
TEST_F(AudioCore, ShutdownAtProcessEndTearsDownAndStartsAgain)
{
    Audio_ShutdownAtProcessEnd();
    EXPECT_FALSE(Audio_DeviceUp());
    EXPECT_EQ(AudioBus_Manager(), nullptr);
    EXPECT_TRUE(Audio_ListSources().empty());
    Captured quiet;
    // A start-up after this kind of shut-down has to rebuild the full pool of 128, not just reopen
    // the device.
    Audio_Startup();
    EXPECT_TRUE(Audio_DeviceUp());
    EXPECT_EQ(Audio_SourcePool().size(), 128u);
}

TEST_F(AudioCore, ChannelCountsRoundForTheStreamGroups)
{
    struct Case {
        int32_t requested;
        int32_t count;
        bool printed;
    };
    // From 2 up the rows fit the request plus its remainder by 4: 7 gives 7 + 3 = 10, 5 gives 6,
    // and 8 stays 8. A request of 1 gives 4, the same as 2.
    const Case cases[] = {{1, 4, true}, {2, 4, false}, {7, 10, true}, {8, 8, true},    {5, 6, true},
                          {6, 8, true}, {3, 6, true},  {3, 6, false}, {128, 128, true}};
    // The order of the rows matters, because the message appears when the count changes. Request 2
    // is silent as the 1 before it already gave 4, and the second 3 is silent after the first one
    // gave 6.
    for (const Case& c : cases) {
        Captured console;
        Audio_SetChannelCount(c.requested);
        EXPECT_EQ(Audio_ChannelCount(), c.count) << c.requested;
        EXPECT_EQ(Audio_ListSources().size(), static_cast<size_t>(c.count)) << c.requested;
        EXPECT_EQ(console.Text(),
                  c.printed ? "Audio setting channel count to " + std::to_string(c.count) + "\n" : std::string())
            << c.requested;
    }
    // The built-in reaches the same rebuild.
    RValue count;
    // The last row left 128 sources, so the 10 expected below can only come from this call.
    RValue_InitReal(&count, 7.0);
    RValue result;
    Captured console;
    F_AudioChannelNum(result, nullptr, nullptr, 1, &count);
    EXPECT_EQ(Audio_ChannelCount(), 10);
}

// An id is the table number times 100000 plus the index in that table: sounds start at 0, queues
// at 200000, streams at 300000. The ids must match the order in which the entries are added.
TEST_F(AudioCore, IdsFindTheirTables)
{
    const int32_t first = Audio_AddSoundData(SoundTable::Sound, new SoundData, "click");
    const int32_t second = Audio_AddSoundData(SoundTable::Sound, new SoundData, "step");
    auto* stream = new SoundData;
    const int32_t streamId = Audio_AddSoundData(SoundTable::Stream, stream);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(streamId, 300000);
    EXPECT_STREQ(Sound_GetName(1), "step");
    EXPECT_EQ(Sound_GetName(2), nullptr);

    struct Case {
        int32_t id;
        bool found;
        const char* printed;
    };
    // Marks the stream as deleted while its slot stays filled. The lookup then answers null
    // without the subscript message, unlike an index past the end of a table.
    stream->destroyed = 1;
    // -1 is refused before any table is read, so nothing is printed. 99999 falls in the sound
    // table, which has two entries, and 100000 is index 0 of a table with none; both print the
    // message.
    const Case cases[] = {
        {-1, false, ""},
        {0, true, ""},
        {99999, false, "invalid vector subscript\n"},
        {100000, false, "invalid vector subscript\n"},
        {300000, false, ""},  // a stream already deleted
        {400001, true, ""},   // quotient 4: the sound table, index 1
    };
    for (const Case& c : cases) {
        Captured console;
        EXPECT_EQ(Audio_GetSound(c.id) != nullptr, c.found) << c.id;
        EXPECT_EQ(console.Text(), c.printed) << c.id;
    }
    EXPECT_TRUE(Audio_IsQueueId(200000));
    EXPECT_FALSE(Audio_IsQueueId(300000));
    EXPECT_TRUE(Audio_IsStreamId(399999));
    EXPECT_FALSE(Audio_IsStreamId(400000));

    // The first empty slot is taken again.
    std::vector<SoundData*>& sounds = Audio_SoundTable(SoundTable::Sound);
    // The slot is emptied, not erased from the vector, so the sound at index 1 keeps its id while
    // index 0 becomes free for the next addition.
    SoundData_Destroy(sounds[0]);
    sounds[0] = nullptr;
    EXPECT_EQ(Audio_AddSoundData(SoundTable::Sound, new SoundData, "again"), 0);
    EXPECT_STREQ(Sound_GetName(0), "again");
}

// Voice ids begin above the stream range, which ends at 399999, so a number alone tells a voice
// from a queue or a stream.
TEST_F(AudioCore, VoiceIdsCountFromFourHundredThousandAndOne)
{
    EXPECT_EQ(Audio_TakeVoiceId(), 400001);
    EXPECT_EQ(Audio_TakeVoiceId(), 400002);
}

TEST_F(AudioCore, ASoftStopEndsOnTheSecondTick)
{
    const int32_t sound = Audio_AddSoundData(SoundTable::Sound, new SoundData, "click");
    // The voice is built by hand and added to the list the tick works on. The test keeps its own
    // pointer because a stopping voice can no longer be found by its id.
    auto* voice = new AudioVoice;
    voice->active = 1;
    voice->slot = 0;
    voice->id = Audio_TakeVoiceId();
    voice->sound = sound;
    Audio_Voices().push_back(voice);

    // With false the stop is soft: the voice is silent at once but stays active. The first tick
    // moves stopping from 1 to 2, and the second clears both fields, so the voice's slot remains
    // in use until then.
    Audio_StopVoice(voice, false);
    EXPECT_EQ(voice->stopping, 1);
    EXPECT_EQ(Voice_GetEffectiveGain(voice), 0.0f);
    EXPECT_EQ(Audio_FindVoice(voice->id), nullptr);
    Audio_Tick();
    EXPECT_EQ(voice->active, 1);
    EXPECT_EQ(voice->stopping, 2);
    Audio_Tick();
    EXPECT_EQ(voice->active, 0);
    EXPECT_EQ(voice->stopping, 0);
}

TEST_F(AudioCore, GameEndStopsEveryVoiceAtOnce)
{
    const int32_t sound = Audio_AddSoundData(SoundTable::Sound, new SoundData, "click");
    for (int32_t slot = 0; slot < 2; ++slot) {
        auto* voice = new AudioVoice;
        voice->active = 1;
        voice->slot = slot;
        voice->id = Audio_TakeVoiceId();
        voice->sound = sound;
        Audio_Voices().push_back(voice);
    }
    // Unlike the soft stop, this takes no tick: both voices must be inactive, with no stop
    // pending, as soon as the call returns.
    Run_EndGame();
    for (const AudioVoice* voice : Audio_Voices()) {
        EXPECT_EQ(voice->active, 0);
        EXPECT_EQ(voice->stopping, 0);
    }
}

TEST_F(AudioCore, RampsMoveOnTheAudioClock)
{
    GainRamp ramp;
    // A time of 0 sets the value directly and adds nothing to the active ramps.
    GainRamp_Set(ramp, 0.25f, 0);
    EXPECT_EQ(ramp.value, 0.25f);
    EXPECT_EQ(GainRamps_ActiveCount(), 0);

    GainRamp_Set(ramp, 0.75f, 100);
    EXPECT_EQ(GainRamps_ActiveCount(), 1);
    // Halfway through the 100 ms the value is 0.25 + 0.5 x 0.5 = 0.5. The next step brings the
    // clock to 110 ms, past the end, where the value must be exactly the target and not overshoot,
    // and the ramp leaves the active count.
    s_now += 50'000'000;
    Audio_Tick();
    EXPECT_NEAR(ramp.value, 0.5f, 1e-6f);
    s_now += 60'000'000;
    Audio_Tick();
    EXPECT_EQ(ramp.value, 0.75f);
    EXPECT_EQ(GainRamps_ActiveCount(), 0);
}

TEST_F(AudioCore, TheTickStartsTheMixingClock)
{
    // No block mixed yet on the fake clock: the tick's time stands in.
    MixClock_SetLastMixTime(0);
    Audio_Tick();
    EXPECT_EQ(MixClock_LastMixTime(), s_now.load());
}

// The "status" of every subtype-75 event posted so far, then drops them.
std::vector<std::string> StatusEvents()
{
    std::vector<std::string> statuses;
    for (HTTP_REQ_CONTEXT* request = AsyncRequest_Head(); request != nullptr; request = request->next) {
        // process fills in the id of the event's map and returns the event's subtype. Other
        // subtypes are skipped here, but the drop at the end removes them as well.
        int32_t map = -1;
        if (request->process(request, request->userData, &map) != 75) continue;
        std::string status;
        // The two values are joined by a space in this order, giving texts such as
        // "audio_system_status available". A key absent from the map shows up as "?" instead of
        // stopping the walk.
        for (const char* key : {"event_type", "status"}) {
            RValue name;
            RValue_InitString(&name, key);
            const DsMapEntry* entry = DsMap_Get(map)->Find(&name);
            RValue_Release(&name);
            status += (status.empty() ? "" : " ") +
                      std::string(entry != nullptr ? RValue_GetStringOrEmpty(&entry->value) : "?");
        }
        statuses.push_back(status);
    }
    // Without the drop, a second call would list the earlier events again, and the test below
    // compares the whole list.
    AsyncEvent_DropPosted();
    return statuses;
}

TEST_F(AudioCore, TheStatusEventSaysWhetherAudioRuns)
{
    Audio_PostStatusEvent();
    EXPECT_EQ(StatusEvents(), std::vector<std::string>{"audio_system_status available"});
    // Audio is still running here, so the second event's "unavailable" follows from the flag
    // alone.
    g_RunnerOptions.audioDisabled = true;
    Audio_PostStatusEvent();
    g_RunnerOptions.audioDisabled = false;
    EXPECT_EQ(StatusEvents(), std::vector<std::string>{"audio_system_status unavailable"});
}

using AudioDisabled = test_support::RunnerTest;

TEST_F(AudioDisabled, EveryEntryReturnsAtOnce)
{
    // Set before start-up, and this fixture does not start audio itself, so no device, context or
    // bus exists at any point of the test.
    g_RunnerOptions.audioDisabled = true;
    Captured console;
    Audio_Startup();
    Audio_Init();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(Audio_DeviceUp());
    Audio_Update();
    Audio_Tick();
    Audio_StopAll(true);
    Audio_SetChannelCount(7);
    // A request of 7 would give 10 and print a message if it were carried out. The count stays at
    // 128 and the console stays empty.
    EXPECT_EQ(Audio_ChannelCount(), 128);
    EXPECT_TRUE(Audio_ListSources().empty());
    Audio_PollStreams();
    Audio_Shutdown();
    EXPECT_EQ(AudioBus_Manager(), nullptr);
    EXPECT_EQ(console.Text(), "");
    g_RunnerOptions.audioDisabled = false;
}

}  // namespace audio_core_test
