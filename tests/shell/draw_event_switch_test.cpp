// draw_enable_drawevent as a game calls it, seen through whole ticks: while
// it is off the room's draw events do not run and the frame is not presented.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/render_device_null.h"
#include "platform/window/game_window.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/run_flags.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_present.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/room_table.h"
#include "runner/script/link_record.h"
#include "runner/shell/room_switch.h"
#include "runner/shell/tick.h"
#include "runner/window/window.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace draw_event_switch_test {

int32_t g_draws = 0;
void Draw(CInstance*, CInstance*) { ++g_draws; }

OVCVarRow g_idRow{"", -1};
// Holds just the null entry that closes the list, so this game links no variables and no builtin
// references.
OVCVarRow* g_noRows[] = {nullptr};
OVCScriptRow g_scripts[] = {{"draw", reinterpret_cast<void*>(Draw), &g_idRow}};

int64_t g_time = 0;
int64_t Now() { return g_time; }
// Time moves only when something waits, so a tick's wait is over at once and the test does not
// depend on the real clock. A zero or negative wait adds nothing, which keeps the clock from
// running backwards.
void Wait(int64_t microseconds) { g_time += microseconds > 0 ? microseconds : 0; }

class DrawEventSwitch : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        ASSERT_TRUE(Window_Create(320, 240));
        GR_D3D_SetDeviceKind(RenderDeviceKind::Null);
        GR_D3D_Init(g_WindowHandle, 320, 240, 0);
        ASSERT_NE(GR_D3D_Device, nullptr);
        // Static because Tick_SetClock is given its address, which is still in use after SetUp
        // returns; TearDown sets the clock back to null.
        static const TickClock clock{Now, Wait};
        Tick_SetClock(&clock);
        GR_SetTimingMethod(TIMING_SLEEP);
        m_record.scriptCount = 1;
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        // Points into the fixture object, so TearDown has to clear it before the fixture is
        // destroyed.
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        gamedata::ObjectDescription drawer;
        drawer.name = "obj_drawer";
        // The last 0 is the index of the event's code, which leads to Draw, the single row of
        // g_scripts.
        drawer.events = {{EVENT_DRAW, 0, 0}};
        game.objects = {drawer};
        gamedata::RoomDescription room;
        room.name = "rm_draw";
        room.recordVersion = 2;
        gamedata::RoomLayerDescription layer;
        layer.name = "Instances";
        layer.id = 1;
        // The same id as the instance placed in the room below, which puts that instance on this
        // layer.
        layer.instanceIds = {100001};
        room.layers = {layer};
        room.instances = {{0, 0, 0, 100001}};
        game.rooms = {room};
        game.header.roomOrder = {0};
        game.header.lastInstanceId = 100001;
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Object_BuildEventLists();
        g_GameRunning = true;
        Run_StartGame();
        Tick_ResetFrameTiming();
        g_draws = 0;
    }
    void TearDown() override
    {
        // The run ends before the rooms, objects and game data it uses are freed. The window goes
        // last, because the device was set up on its handle.
        Run_EndGame();
        Room_FreeAll();
        Object_FreeAll();
        GameData_Release();
        g_pLinkRecord = nullptr;
        Tick_SetClock(nullptr);
        GR_SetTimingMethod(TIMING_COUNT_VSYNCS);
        GR_D3D_Shutdown();
        Window_DestroyAndUnhook(g_WindowHandle);
    }

    // The cast holds only because SetUp chose the Null device kind before the device was created.
    static int32_t Presents() { return static_cast<NullRenderDevice*>(GR_D3D_Device)->presents; }

    OVCLinkRecord m_record{};
};

TEST_F(DrawEventSwitch, OffSkipsTheDrawEventsAndThePresentUntilSwitchedBackOn)
{
    struct Case {
        double flag;
        int32_t draws;     // draw events run by the tick
        int32_t presents;  // frames presented by it
    };
    // The cases share one running game, so their order matters: the last one shows that drawing
    // resumes after the switch was off. The flag 0.3 counts as off, just like 0.
    const Case cases[] = {{1, 1, 1}, {0, 0, 0}, {0.3, 0, 0}, {1, 1, 1}};
    for (const Case& c : cases) {
        test_support::CallBuiltin("draw_enable_drawevent", nullptr, {c.flag});
        // Both counters keep growing across the cases, so each tick is judged by the difference.
        // After the first case g_draws is 1; the second must leave it at 1, a difference of 0.
        const int32_t draws = g_draws;
        const int32_t presents = Presents();
        Runner_Tick();
        EXPECT_EQ(g_draws - draws, c.draws) << c.flag;
        EXPECT_EQ(Presents() - presents, c.presents) << c.flag;
    }
}

}  // namespace draw_event_switch_test
