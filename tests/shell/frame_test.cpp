#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/random.h"
#include "runner/core/run_flags.h"
#include "runner/core/value/conversions.h"
#include "runner/debug/debug_overlay.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/step_phases.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/shell/frame.h"
#include "runner/shell/room_switch.h"
#include "runner/shell/runner_globals.h"
#include "runner/shell/tick.h"
#include "runner/window/window.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace {

class Frame : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        g_GameRunning = true;
        // Empty rooms with no asset: the game starts in room 0 of its order.
        Room_SetOrder({0});
        Run_StartGame();
    }
    void TearDown() override
    {
        Run_EndGame();
        Room_FreeAll();
        Run_SetFrameOverride(nullptr);
    }
};

TEST_F(Frame, RoomCodesDecideWhatFollowsTheFrame)
{
    struct Case {
        int32_t code;
        bool gameEnds;
        int32_t codeAfter;
    };
    const Case cases[] = {
        {-1, false, -1},     // nothing pending
        {-100, true, -100},  // end the game
        {-400, true, -400},  // an error aborted the game
        {-300, false, -1},   // load the pending saved game
        {-200, false, -1},   // restart: the game ends and starts again within the tick
        {3, false, -1},      // switch to room 3
    };
    for (const Case& c : cases) {
        g_GameRunning = true;
        g_NewRoomCode = c.code;
        EXPECT_EQ(Run_CheckNewRoom(), c.gameEnds) << c.code;
        EXPECT_EQ(g_GameRunning, !c.gameEnds) << c.code;
        EXPECT_EQ(g_NewRoomCode, c.codeAfter) << c.code;
    }
    EXPECT_EQ(g_CurrentRoomIndex, 3);
    EXPECT_NE(g_RunRoom, nullptr);
}

TEST_F(Frame, APendingRoomChangeSkipsDrawingScrollingAndCollection)
{
    Run_Frame();
    EXPECT_EQ(g_FrameCounter, 1);
    g_NewRoomCode = 2;
    Run_Frame();
    EXPECT_EQ(g_FrameCounter, 1);
    EXPECT_EQ(g_NewRoomCode, 2);
}

std::vector<std::string> BarNames()
{
    std::vector<std::string> names;
    for (const DebugOverlayTimer& bar : DebugOverlay_GetTimers()) {
        EXPECT_TRUE(bar.name == std::string("Total") || bar.end >= bar.start) << bar.name;
        names.emplace_back(bar.name);
    }
    return names;
}

TEST_F(Frame, ThePhasesOpenTheirTimingBarsInsideTotal)
{
    g_DrawSwitches.drawEvents = false;  // no device to draw the room with
    DebugOverlay_BeginFrame();
    Run_Frame();
    EXPECT_EQ(BarNames(), (std::vector<std::string>{"Total", "Garbage Collector", "IO&Orva", "Update", "Draw", "Scroll",
                                                    "Garbage Collector"}));
    DebugOverlay_Draw();
    EXPECT_GE(DebugOverlay_TakeTotalBarUS(), 0);

    // A room change ends the frame after the update.
    DebugOverlay_BeginFrame();
    g_NewRoomCode = 2;
    Run_Frame();
    EXPECT_EQ(BarNames(), (std::vector<std::string>{"Total", "Garbage Collector", "IO&Orva", "Update"}));
}

int32_t s_audioSteps = 0;

// The audio's step follows every list update: one after each of the 14
// update phases and one after the scroll (drawing is off here).
TEST_F(Frame, TheAudioStepFollowsEveryListUpdate)
{
    g_DrawSwitches.drawEvents = false;
    s_audioSteps = 0;
    void (*const saved)() = g_UpdateActiveListsAudioStep;
    g_UpdateActiveListsAudioStep = [] { ++s_audioSteps; };
    Run_Frame();
    g_UpdateActiveListsAudioStep = saved;
    g_DrawSwitches.drawEvents = true;
    EXPECT_EQ(s_audioSteps, 15);
}

// A destroyed instance stays in the room's list through the update's list
// updates; the draw block removes it, or, after the window was resized, the
// next update's resize step.
TEST_F(Frame, TheDeadLeaveTheRoomInTheDrawBlockOrTheResizeStep)
{
    g_DrawSwitches.drawEvents = false;
    CInstance* doomed = g_RunRoom->CreateInstance(0, 0, 0);
    Instance_Destroy(doomed, doomed, doomed->i_id, false, false);
    UpdateActiveLists();
    EXPECT_EQ(g_RunRoom->m_Active.count, 1u);
    Run_Frame();
    EXPECT_EQ(g_RunRoom->m_Active.count, 0u);

    CInstance* resized = g_RunRoom->CreateInstance(0, 0, 0);
    Instance_Destroy(resized, resized, resized->i_id, false, false);
    Runner_HandleThreadMessage(THREAD_MESSAGE_SIZING_ENDED, 0, 0);
    g_DisplayReset.countdown = 0;
    EXPECT_TRUE(g_WindowResizeEventPending);
    Run_Update();
    EXPECT_FALSE(g_WindowResizeEventPending);
    EXPECT_EQ(g_RunRoom->m_Active.count, 0u);
    g_DrawSwitches.drawEvents = true;
}

uint8_t* s_flagSeen = nullptr;
int32_t s_overrideCalls = 0;
void CountingOverride(uint8_t* flag)
{
    s_flagSeen = flag;
    ++s_overrideCalls;
}

TEST_F(Frame, AnOverrideRunsInsteadOfTheFrame)
{
    s_overrideCalls = 0;
    Run_SetFrameOverride(CountingOverride);
    Run_Frame();
    EXPECT_EQ(s_overrideCalls, 1);
    EXPECT_EQ(s_flagSeen, Run_GetFrameOverrideFlag());
    EXPECT_EQ(g_FrameCounter, 0);

    // The pieces a rollback session runs itself.
    Run_FrameStartStates();
    Run_FrameInput();
    Run_FrameDrawAndScroll();
    Run_FrameCollect();
    EXPECT_EQ(g_FrameCounter, 1);
}

// A game that seeds the generator, draws, restarts and draws again goes on
// with its seed's sequence: a restart leaves the generator as it is. Only a
// new game (each cycle of the -exit chain) starts from the random table a
// new process has (seed 0, x0 = 0).
TEST_F(Frame, ARestartLeavesTheRandomGeneratorAsItIs)
{
    int32_t id = -1;
    if (!Builtin_Find("game_restart", &id)) BuiltinRegistry_RegisterGroups();
    using test_support::CallBuiltin;
    const auto draw = [] { return RValue_ToReal(CallBuiltin("irandom", nullptr, {1000000.0}).get()); };
    // The seed's sequence, as an unbroken run draws it.
    CallBuiltin("random_set_seed", nullptr, {77.0});
    std::vector<double> unbroken;
    for (int32_t i = 0; i < 4; ++i) unbroken.push_back(draw());

    CallBuiltin("random_set_seed", nullptr, {77.0});
    std::vector<double> drawn = {draw(), draw()};
    CallBuiltin("game_restart", nullptr, {});
    ASSERT_EQ(g_NewRoomCode, -200);
    Run_CheckNewRoom();
    EXPECT_EQ(RValue_ToReal(CallBuiltin("random_get_seed", nullptr, {}).get()), 77.0);
    drawn.push_back(draw());
    drawn.push_back(draw());
    EXPECT_EQ(drawn, unbroken);

    // A new game starts from the first table.
    Runner_ResetGlobals();
    RandomSnapshot reset;
    Random_GetState(&reset);
    EXPECT_EQ(reset.seed, 0u);
    EXPECT_EQ(reset.index, 0u);
    EXPECT_EQ(reset.words[0], 2531011u >> 16);
    EXPECT_EQ(reset.words[1], (reset.words[0] * 214013u + 2531011u) >> 16);
}

// Both routes to a new start of the game in this process (game_restart, and
// the next cycle of the -exit chain) find every value the table keeps for
// every start, read through its owner, whatever the run before changed (the
// values of each new game are checked over a real -exit chain).
TEST_F(Frame, EveryStartFindsTheTableOfInitialValues)
{
    // A new game also finds the random table; a restart keeps it.
    const auto expectInitial = [](const char* route, bool newGame) {
        for (const RunnerGlobalValue& value : Runner_GlobalTable()) {
            const bool random = std::strncmp(value.name, "random ", 7) == 0;
            if (value.scope == RUNNER_GLOBAL_EVERY_START || (newGame && random)) {
                EXPECT_EQ(value.read(), value.initial) << route << ": " << value.name;
            }
        }
    };
    // What the process's first start does before anything else (the
    // fixture's test program has not run one).
    Runner_ResetGlobals();
    expectInitial("process start", true);
    const auto reseed = [] {
        Random_Seed(Random_SeedFromClock(987654321));
        Random_Next();
    };
    reseed();
    EXPECT_NE(Runner_GlobalTable()[0].read(), Runner_GlobalTable()[0].initial) << "seeding changes the table";
    g_NewRoomCode = -200;
    Run_CheckNewRoom();
    expectInitial("game_restart", false);

    // A run that ends with changes still pending (the lists only hold the
    // pointer until they are applied, which the next start must not do).
    reseed();
    alignas(CInstance) static unsigned char storage[sizeof(CInstance)];
    auto* pending = reinterpret_cast<CInstance*>(storage);
    g_ActivationChangeList.AppendUnique(pending);
    g_RelinkList.AppendUnique(pending);
    g_DepthChangeList.AppendUnique(pending);
    Runner_ResetGlobals();
    expectInitial("-exit chain", true);
}

}  // namespace
