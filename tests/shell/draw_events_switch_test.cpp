// draw_enable_drawevent as a game uses it: while the switch is off the
// frame neither draws the room (no Draw event runs) nor presents it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/stack_trace.h"
#include "runner/gfx/gr_present.h"
#include "runner/instance/events/event_types.h"
#include "runner/shell/runner_main.h"
#include "tests/support/runner_child.h"
#include "tools/gamedata/game_description.h"

namespace draw_events_switch_test {

OVCVarRow* s_noVariables[] = {nullptr};
OVCVarRow s_codeId{"", -1};
// Listed in s_refs, which the link record hands to the runner; SwitchStep then calls the builtin
// through this same row.
OVCVarRow s_switchRef{"draw_enable_drawevent", -1};
OVCVarRow* s_refs[] = {&s_switchRef, nullptr};
int s_steps = 0;

// Step 2 turns the switch off, step 4 back on.
void SwitchStep(CInstance* self, CInstance* other)
{
    ++s_steps;
    if (s_steps != 2 && s_steps != 4) return;
    qwl::Value on(s_steps == 4 ? 1.0 : 0.0), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), s_switchRef, on);
}

// What each drawn step saw presented so far.
void SwitchDraw(CInstance*, CInstance*)
{
    // Printed rather than checked here, because the game runs in a child process and the test sees
    // only its output. The count is read while drawing, before this frame's own present, so it
    // covers earlier frames only.
    std::printf("drawn at step %d after %d presents\n", s_steps, g_Present.presentCount);
}

OVCScriptRow s_scripts[] = {
    {"qwl_Step", reinterpret_cast<void*>(SwitchStep), &s_codeId},
    {"qwl_Draw", reinterpret_cast<void*>(SwitchDraw), &s_codeId},
};

void LinkSwitchGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(s_scripts));
    record->varNames = s_noVariables;
    record->builtinRefs = s_refs;
    record->scripts = s_scripts;
    record->stackTraceHead = &g_StackTraceHead;
}

// Five frames cover one step before the switch goes off, steps 2 and 3 while it is off, and steps
// 4 and 5 after it is back on.
void PrepareSwitchRun() { g_RunnerDrive.frameLimit = 5; }

TEST(DrawEventsSwitch, WhileOffNoDrawEventRunsAndNothingIsPresented)
{
    const std::string folder = test_support::MakeRunFolder("draw_switch", "run");
    gamedata::GameDescription game;
    game.header.name = "Switching";
    game.header.gameName = "Switching";
    game.header.roomOrder = {0};
    game.header.lastInstanceId = 100100;
    gamedata::ObjectDescription object;
    object.name = "obj_switch";
    // The last number of each event is its code index: 0 runs SwitchStep and 1 runs SwitchDraw.
    object.events = {{EVENT_STEP, 0, 0}, {EVENT_DRAW, 0, 1}};
    game.objects = {object};
    gamedata::RoomDescription room;
    room.name = "rm_only";
    gamedata::RoomInstanceDescription placed;
    placed.objectIndex = 0;
    placed.id = 100001;
    room.instances = {placed};
    game.rooms = {room};
    // Taken from s_scripts in order, so that the code indices in the events above match the script
    // rows.
    for (const OVCScriptRow& row : s_scripts) game.codeEntries.push_back(row.name);
    test_support::WriteFile(folder + "/switch.win", gamedata::WriteGameData(game));

    const test_support::ChildRun run =
        test_support::RunRunner(folder, "prog -game switch.win", {LinkSwitchGame, PrepareSwitchRun, 60});
    ASSERT_EQ(run.status, 0) << run.output;
    // Steps 2 and 3 are neither drawn nor presented: the present count at
    // step 4 is one past step 1's.
    const size_t at = run.output.find("drawn at step 1 ");
    ASSERT_NE(at, std::string::npos) << run.output;
    // The baseline is read from the output instead of being assumed to be zero, so presents made
    // before step 1 do not upset the check.
    int first = -1;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at, "drawn at step 1 after %d", &first), 1) << run.output;
    for (int step : {4, 5}) {
        // Subtracting 3 allows for the two skipped presents and for counting from step 1. If step
        // 1 saw 0 presents, step 4 must see 0 + 4 - 3 = 1 and step 5 must see 2.
        const std::string line = "drawn at step " + std::to_string(step) + " after " +
                                 std::to_string(first + step - 3) + " presents\n";
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    }
    EXPECT_EQ(run.output.find("drawn at step 2"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("drawn at step 3"), std::string::npos) << run.output;
}

}  // namespace draw_events_switch_test
