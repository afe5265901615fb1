// Frames come at the game speed on a real window and the real clock, with
// the display's blank waited for or not: the window's swap under a virtual
// X server returns at once, so the runner's own pacing must hold.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/timing.h"
#include "runner/gfx/gr_device.h"
#include "runner/instance/events/event_types.h"
#include "runner/json/json_convert.h"
#include "runner/shell/runner_main.h"
#include "runner/wallpaper/wallpaper.h"
#include "tests/support/runner_child.h"
#include "tools/gamedata/game_description.h"

namespace frame_pacing_test {

constexpr int kFrames = 300;

OVCVarRow* s_noVariables[] = {nullptr};
OVCVarRow s_codeId{"", -1};
OVCVarRow* s_noRefs[] = {nullptr};
int s_steps = 0;
int64_t s_firstStep = 0;
int64_t s_lastStep = 0;
int64_t s_closestSteps = INT64_MAX;

void TimedStep(CInstance*, CInstance*)
{
    const int64_t now = Timing_GetTimeUS();
    if (++s_steps == 1) s_firstStep = now;
    if (s_steps > 1 && now - s_lastStep < s_closestSteps) s_closestSteps = now - s_lastStep;
    s_lastStep = now;
    if (s_steps == kFrames + 1)
        std::printf("%d frames took %lld us, none closer than %lld us\n", kFrames,
                    static_cast<long long>(now - s_firstStep), static_cast<long long>(s_closestSteps));
}

// A live wallpaper's game asks for the desktop mouse as it starts, which
// hands its ticks to the frame timer.
void HookDesktopMouse(CInstance* self, CInstance* other)
{
    RValue names;
    json_object* tree = JSON_ParseText(R"(["desktop_mouse"])");
    JSON_ToRValue(&names, nullptr, tree);
    json_object_put(tree);
    RValue result;
    RValue_InitUndefined(&result);
    F_WallpaperSetSubscriptions(result, self, other, 1, &names);
    RValue_Release(&names);
}

OVCScriptRow s_scripts[] = {{"qwl_Step", reinterpret_cast<void*>(TimedStep), &s_codeId},
                            {"qwl_Create", reinterpret_cast<void*>(HookDesktopMouse), &s_codeId}};

void LinkTimedGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(s_scripts));
    record->varNames = s_noVariables;
    record->builtinRefs = s_noRefs;
    record->scripts = s_scripts;
    record->stackTraceHead = &g_StackTraceHead;
}

void PrepareTimedRun() { g_RunnerDrive.frameLimit = kFrames + 1; }

// One object timing its steps at 60 a second; with a Create event, that
// event hooks the desktop mouse.
gamedata::GameDescription PacedGame(uint32_t flags, bool hooksMouse)
{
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
    if (hooksMouse) object.events.push_back({EVENT_CREATE, 0, 1});
    game.objects = {object};
    gamedata::RoomDescription room;
    room.name = "rm_only";
    gamedata::RoomInstanceDescription placed;
    placed.objectIndex = 0;
    placed.id = 100001;
    room.instances = {placed};
    game.rooms = {room};
    game.codeEntries = {"qwl_Step", "qwl_Create"};
    return game;
}

// A number the run printed after the text; -1 without the text.
long long NumberAfter(const test_support::ChildRun& run, const char* text)
{
    const size_t at = run.output.find(text);
    if (at == std::string::npos) return -1;
    return std::atoll(run.output.c_str() + at + std::strlen(text));
}
long long FramesTook(const test_support::ChildRun& run) { return NumberAfter(run, " frames took "); }

TEST(FramePacing, SixtyFramesASecondWithAndWithoutVsync)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) GTEST_SKIP() << "runs on a real X window only";
    for (const uint32_t flags : {0u, static_cast<uint32_t>(GRAPHICS_FLAG_VSYNC)}) {
        const std::string name = flags != 0 ? "vsync" : "novsync";
        const std::string folder = test_support::MakeRunFolder("frame_pacing", name);
        test_support::WriteFile(folder + "/paced.win", gamedata::WriteGameData(PacedGame(flags, false)));

        const test_support::ChildRun run =
            test_support::RunRunner(folder, "prog -game paced.win", {LinkTimedGame, PrepareTimedRun, 60});
        ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
        const long long took = FramesTook(run);
        ASSERT_NE(took, -1) << name << "\n" << run.output;
        // 300 frames at 60 a second: 5 s, within a tenth.
        EXPECT_GE(took, 4500000) << name;
        EXPECT_LE(took, 5500000) << name;
    }
}

// Once the desktop mouse is hooked the main loop waits on the frame timer,
// whose completion runs each tick and arms it again a frame later: no two
// frames closer than a frame's period, and the tick's own work on top.
TEST(FramePacing, ALiveWallpaperTicksFromItsFrameTimer)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) GTEST_SKIP() << "runs on a real X window only";
    const std::string folder = test_support::MakeRunFolder("frame_pacing", "wallpaper");
    test_support::WriteFile(folder + "/paced.win", gamedata::WriteGameData(PacedGame(0, true)));

    const test_support::ChildRun run =
        test_support::RunRunner(folder, "prog -game paced.win -wallpaper", {LinkTimedGame, PrepareTimedRun, 60});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("#######!!!!!####### Hooking Mouse Input\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("normal window"), std::string::npos) << run.output;
    const long long took = FramesTook(run);
    ASSERT_NE(took, -1) << run.output;
    EXPECT_GE(NumberAfter(run, " none closer than "), 16000) << run.output;
    EXPECT_GE(took, 5000000);
    // Not one wait of the longest, 33 ms, a frame on top of the work.
    EXPECT_LE(took, 10000000);
}

}  // namespace frame_pacing_test
