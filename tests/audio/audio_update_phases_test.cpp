// Streams whose worker cannot run (here: the pulled output, whose streams the
// main thread services) are serviced after every update phase as well as in
// the tick: a sync group game code starts in its Begin Step plays by its End
// Step of the same frame.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "runner/audio/audio.h"
#include "runner/audio/audio_groups.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/ogg/ogg_channel_group.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/link_record.h"
#include "runner/shell/frame.h"
#include "tests/audio/ogg_fixtures.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace audio_update_phases_test {

// The clock given to the pulled output, in nanoseconds. Nothing in the test moves it, so the group
// cannot start playing merely because time went by.
int64_t g_now = 1'000'000'000;
int64_t Now() { return g_now; }

// Event functions receive nothing but instances, so the group goes in and the answer comes out
// through these globals.
double g_group = -1;
double g_playingAtEndStep = -1;

void BeginStep(CInstance* self, CInstance*) { test_support::CallBuiltin("audio_start_sync_group", self, {g_group}); }
void EndStep(CInstance* self, CInstance*)
{
    qwl::Value playing = test_support::CallBuiltin("audio_sync_group_is_playing", self, {g_group});
    g_playingAtEndStep = RValue_ToReal(playing.get());
}

OVCVarRow g_idRow{"", -1};
// A table with only its null terminator, which serves as an empty list for both the variable names
// and the built-in references.
OVCVarRow* g_noRows[] = {nullptr};
// The order matters: the object's events refer to these rows by position, 0 for begin and 1 for
// end.
OVCScriptRow g_scripts[] = {
    {"begin", reinterpret_cast<void*>(BeginStep), &g_idRow},
    {"end", reinterpret_cast<void*>(EndStep), &g_idRow},
};

class AudioUpdatePhases : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        m_record.scriptCount = static_cast<int32_t>(std::size(g_scripts));
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        // The global points into the fixture, so the record has to stay in place for as long as
        // the game runs.
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        gamedata::SoundDescription music;
        music.fileName = "snd_music.ogg";
        music.kind = 102;
        music.data = ogg_fixtures::Load(1, 44100, 88200);
        ASSERT_FALSE(music.data.empty());
        game.sounds = {music};
        gamedata::ObjectDescription conductor;
        conductor.name = "obj_conductor";
        // The last number of each event is the index of its function in g_scripts.
        conductor.events = {{EVENT_STEP, EVENT_STEP_BEGIN, 0}, {EVENT_STEP, EVENT_STEP_END, 1}};
        game.objects = {conductor};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // The table is emptied before the groups register, so that it holds only what is
        // registered here.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        Object_BuildEventLists();
        // Pulled output is chosen before startup, so that the device and the streams come up in
        // that mode.
        Audio_SetPulledOutput(Now);
        Audio_Startup();

        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        CollisionTree_Rebuild(true);
        // Events run on instances, so without this one neither step function would be called.
        Command_CreateInstanceDepth(0, 0.0f, 0.0f, 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Audio stops first, while the room and game data still exist. The switches after it are
        // process-wide and are put back so that later tests do not inherit pulled output, polling
        // or the fixed clock.
        Audio_Shutdown();
        Device_SetPulled(false);
        OggStreams_SetPolling(false);
        AudioGroupManager_SetInlineLoading(false);
        AudioClock_Set(nullptr);
        test_support::FreeRoomAndInstances(m_room);
        Object_FreeEventLists();
        Builtin_FreeTable();
        test_support::ReleaseGame();
    }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
};

TEST_F(AudioUpdatePhases, AGroupStartedInBeginStepPlaysByEndStep)
{
    g_group = RValue_ToReal(test_support::CallBuiltin("audio_create_sync_group", nullptr, {1}).get());
    ASSERT_EQ(RValue_ToReal(test_support::CallBuiltin("audio_play_in_sync_group", nullptr, {g_group, 0}).get()), 0);
    // One ordinary tick before the frame, so what follows depends on the group's start in Begin
    // Step alone.
    Audio_Update();
    // Back to -1, a value the built-in's yes or no cannot produce, so a 1 afterwards proves that
    // End Step ran and saw the group playing.
    g_playingAtEndStep = -1;
    Run_Update();
    EXPECT_EQ(g_playingAtEndStep, 1.0);
}

}  // namespace audio_update_phases_test
