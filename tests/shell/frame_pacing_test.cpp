// Frames come at the game speed on a real window and the real clock, with
// the display's blank waited for or not: the window's swap under a virtual
// X server returns at once, so the runner's own pacing must hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/timing.h"
#include "runner/gfx/gr_device.h"
#include "runner/instance/events/event_types.h"
#include "runner/shell/runner_main.h"
#include "tests/support/runner_child.h"
#include "tools/gamedata/game_description.h"

namespace frame_pacing_test {

constexpr int kFrames = 300;

OVCVarRow* s_noVariables[] = {nullptr};
OVCVarRow s_codeId{"", -1};
OVCVarRow* s_noRefs[] = {nullptr};
int s_steps = 0;
int64_t s_firstStep = 0;

void TimedStep(CInstance*, CInstance*)
{
    const int64_t now = Timing_GetTimeUS();
    if (++s_steps == 1) s_firstStep = now;
    if (s_steps == kFrames + 1)
        std::printf("%d frames took %lld us\n", kFrames, static_cast<long long>(now - s_firstStep));
}

OVCScriptRow s_scripts[] = {{"qwl_Step", reinterpret_cast<void*>(TimedStep), &s_codeId}};

void LinkTimedGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(s_scripts));
    record->varNames = s_noVariables;
    record->builtinRefs = s_noRefs;
    record->scripts = s_scripts;
    record->stackTraceHead = &g_StackTraceHead;
}

void PrepareTimedRun() { g_RunnerDrive.frameLimit = kFrames + 1; }

TEST(FramePacing, SixtyFramesASecondWithAndWithoutVsync)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) GTEST_SKIP() << "runs on a real X window only";
    for (const uint32_t flags : {0u, static_cast<uint32_t>(GRAPHICS_FLAG_VSYNC)}) {
        const std::string name = flags != 0 ? "vsync" : "novsync";
        const std::string folder = test_support::MakeRunFolder("frame_pacing", name);
        gamedata::GameDescription game;
        game.header.name = "Paced";
        game.header.gameName = "Paced";
        game.header.roomOrder = {0};
        game.header.lastInstanceId = 100100;
        game.header.windowFlags = flags;
        game.header.gameSpeed = 60.0f;
        gamedata::ObjectDescription object;
        object.name = "obj_timer";
        object.events = {{EVENT_STEP, 0, 0}};
        game.objects = {object};
        gamedata::RoomDescription room;
        room.name = "rm_only";
        gamedata::RoomInstanceDescription placed;
        placed.objectIndex = 0;
        placed.id = 100001;
        room.instances = {placed};
        game.rooms = {room};
        game.codeEntries = {"qwl_Step"};
        test_support::WriteFile(folder + "/paced.win", gamedata::WriteGameData(game));

        const test_support::ChildRun run =
            test_support::RunRunner(folder, "prog -game paced.win", {LinkTimedGame, PrepareTimedRun, 60});
        ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
        const size_t at = run.output.find(" frames took ");
        ASSERT_NE(at, std::string::npos) << name << "\n" << run.output;
        const long long took = std::atoll(run.output.c_str() + at + std::strlen(" frames took "));
        // 300 frames at 60 a second: 5 s, within a tenth.
        EXPECT_GE(took, 4500000) << name;
        EXPECT_LE(took, 5500000) << name;
    }
}

}  // namespace frame_pacing_test
