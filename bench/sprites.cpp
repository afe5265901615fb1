// sprites: the sprite scene run by the runner. A game made with the writer
// inside this program holds one S x S sprite and a room with N instances
// of an object showing it, each set moving right by 1 pixel a step when it
// is created and drawn by the room (it has no Draw event). The main loop
// runs unpaced on a clock that moves only when the runner waits.
//
//     SDL_VIDEODRIVER=offscreen build/bench/sprites [--size S] [N...]   one line per count:
//     sprites N=<n> size=<s> fps=<frames per second> drawcalls=<per frame> peak_mb=<peak resident MiB>
//             main_ms=<CPU ms a frame of the main thread> all_ms=<of the whole process>
//             faults=<minor page faults a frame>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "bench/sprite_scene.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/command_line.h"
#include "runner/core/error/stack_trace.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_present.h"
#include "runner/instance/events/event_types.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"
#include "runner/shell/tick.h"
#include "tools/gamedata/game_description.h"

namespace {

enum SpritesObject : int32_t { OBJ_MOVER, OBJ_CLOCK };

OVCVarRow ref_motion_set{"motion_set", 0};
OVCVarRow* s_spritesVarNames[] = {nullptr};
OVCVarRow* s_spritesBuiltinRefs[] = {&ref_motion_set, nullptr};

int64_t s_spritesTime = 0;
int64_t SpritesNow() { return s_spritesTime; }
void SpritesWait(int64_t microseconds)
{
    if (microseconds > 0) s_spritesTime += microseconds;
}

int32_t s_spritesSteps = 0;
double s_spritesStart = 0.0;
double s_spritesThreadStart = 0.0;
double s_spritesProcessStart = 0.0;
long s_spritesFaultsStart = 0;
uint32_t s_spritesDrawCalls = 0;

// obj_mover, Create: motion_set(0, 1)
void qwl_Object_obj_mover_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_mover_Create_0");
    frame.line = 1;
    qwl::Value result;
    qwl::Value direction(0.0), speed(1.0);
    qwl::CallBuiltin(self, other, result.get(), ref_motion_set, direction, speed);
}

// obj_clock, Step: starts the timing once the unmeasured frames are done,
// and keeps the draw calls of the frame drawn last.
void qwl_Object_obj_clock_Step_0(CInstance*, CInstance*)
{
    if (++s_spritesSteps == sprite_scene::kWarmUpFrames + 1) {
        s_spritesStart = sprite_scene::Seconds();
        s_spritesThreadStart = sprite_scene::CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        s_spritesProcessStart = sprite_scene::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        s_spritesFaultsStart = sprite_scene::MinorFaults();
    }
    s_spritesDrawCalls = g_BatcherStats.lastFrameDrawCalls;
}

OVCVarRow s_spritesScriptIds[] = {{"qwl_Object_obj_mover_Create_0", 100000}, {"qwl_Object_obj_clock_Step_0", 100001}};
OVCScriptRow s_spritesScripts[] = {
    {"qwl_Object_obj_mover_Create_0", reinterpret_cast<void*>(qwl_Object_obj_mover_Create_0), &s_spritesScriptIds[0]},
    {"qwl_Object_obj_clock_Step_0", reinterpret_cast<void*>(qwl_Object_obj_clock_Step_0), &s_spritesScriptIds[1]},
};

void SpritesLink(OVCLinkRecord* record)
{
    record->image = nullptr;
    record->imageSize = 0;
    record->globalVarCount = 0;
    record->instanceVarCount = 0;
    record->scriptCount = static_cast<int32_t>(std::size(s_spritesScripts));
    record->varNames = s_spritesVarNames;
    record->builtinRefs = s_spritesBuiltinRefs;
    record->scripts = s_spritesScripts;
    record->stackTraceHead = &g_StackTraceHead;
}

gamedata::GameDescription SpritesGame(int32_t count)
{
    gamedata::GameDescription game;
    game.header.name = "sprites";
    game.header.gameName = "corvellan-sprites-bench";
    game.header.windowWidth = sprite_scene::kWidth;
    game.header.windowHeight = sprite_scene::kHeight;
    game.header.windowFlags = 0;  // no vsync
    game.header.gameSpeed = 60.0f;
    for (const OVCScriptRow& row : s_spritesScripts) game.codeEntries.push_back(row.name);

    gamedata::SpriteDescription sprite;
    sprite.name = "spr_disc";
    sprite.width = sprite.height = sprite_scene::g_size;
    sprite.frames = {{"", sprite_scene::Image()}};
    game.sprites = {sprite};

    gamedata::ObjectDescription mover;
    mover.name = "obj_mover";
    mover.sprite = 0;
    mover.events = {{EVENT_CREATE, 0, 0}};
    gamedata::ObjectDescription clock;
    clock.name = "obj_clock";
    clock.events = {{EVENT_STEP, 0, 1}};
    game.objects = {mover, clock};

    gamedata::RoomDescription room;
    room.name = "rm_sprites";
    room.width = sprite_scene::kWidth;
    room.height = sprite_scene::kHeight;
    room.colour = 0;
    int32_t id = 100000;
    room.instances.push_back({0, 0, OBJ_CLOCK, ++id});
    for (const sprite_scene::Place& place : sprite_scene::Places(count))
        room.instances.push_back({place.x, place.y, OBJ_MOVER, ++id});
    game.rooms = {room};
    game.header.roomOrder = {0};
    game.header.lastInstanceId = static_cast<uint32_t>(id);
    return game;
}

bool SpritesRun(int32_t count)
{
    const std::string path =
        "/tmp/corvellan_sprites_" + std::to_string(count) + "_" + std::to_string(getpid()) + ".win";
    {
        const std::vector<uint8_t> bytes = gamedata::WriteGameData(SpritesGame(count));
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            std::fprintf(stderr, "sprites: cannot write %s\n", path.c_str());
            if (file != nullptr) std::fclose(file);
            return false;
        }
        std::fclose(file);
    }
    const std::string line = "sprites -game \"" + path + "\"";
    Runner_SetCommandLine(line.c_str());
    Runner_SetGameLink(SpritesLink);
    static const TickClock kSpritesClock{SpritesNow, SpritesWait};
    Tick_SetClock(&kSpritesClock);
    GR_SetTimingMethod(TIMING_SLEEP);
    g_RunnerDrive.frameLimit = static_cast<uint64_t>(sprite_scene::kWarmUpFrames + sprite_scene::kFrames);
    static double s_end = 0.0, s_threadEnd = 0.0, s_processEnd = 0.0;
    static long s_faultsEnd = 0;
    // The clock stops once the device has finished the frames it was given,
    // as the bare program's glFinish does.
    g_RunnerDrive.afterMainLoop = [] {
        if (GR_D3D_Device != nullptr) {
            const FenceHandle fence = GR_D3D_Device->InsertFence();
            while (!GR_D3D_Device->FenceSignalled(fence)) {
            }
            GR_D3D_Device->DestroyFence(fence);
        }
        s_end = sprite_scene::Seconds();
        s_threadEnd = sprite_scene::CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        s_processEnd = sprite_scene::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        s_faultsEnd = sprite_scene::MinorFaults();
    };

    const int32_t status = RunnerMain();
    std::remove(path.c_str());
    if (status != 0 || s_spritesSteps < sprite_scene::kWarmUpFrames + sprite_scene::kFrames) {
        std::fprintf(stderr, "sprites: the runner stopped after %d steps (status %d)\n", s_spritesSteps, status);
        return false;
    }
    const double perFrame = 1000.0 / sprite_scene::kFrames;
    std::printf("sprites N=%d size=%d fps=%.1f drawcalls=%u peak_mb=%.1f main_ms=%.2f all_ms=%.2f faults=%.1f\n",
                count, sprite_scene::g_size, sprite_scene::kFrames / (s_end - s_spritesStart), s_spritesDrawCalls,
                sprite_scene::PeakMiB(), (s_threadEnd - s_spritesThreadStart) * perFrame,
                (s_processEnd - s_spritesProcessStart) * perFrame,
                static_cast<double>(s_faultsEnd - s_spritesFaultsStart) / sprite_scene::kFrames);
    return true;
}

}  // namespace

int main(int argc, char** argv) { return sprite_scene::RunEachCount(argc, argv, SpritesRun) ? 0 : 1; }
