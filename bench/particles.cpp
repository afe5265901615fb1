// particles: N live 8 x 8 particles updated and drawn every frame by the
// runner, in a 1280 x 720 window. A game made with the writer inside this
// program has one object whose Create event makes a particle system in the
// room, a disc-shaped type scaled to 8 x 8 pixels (or, with --sprite, an
// 8 x 8 disc sprite of the game) living 100 steps, moving 0.5 to 2 pixels a
// step in any direction and fading from opaque to clear while its colour
// blends, and an emitter over the whole room streaming N / 100 particles a
// step; it then runs the system 100 steps, so N particles of every age are
// alive from the first frame on. The room updates and draws the system as a
// game's does. The main loop runs unpaced on a clock that moves only when the
// runner waits; 200 frames are timed after 10 unmeasured ones.
// bench/love_particles runs the same workload through LOVE's ParticleSystem.
//
//     SDL_VIDEODRIVER=offscreen build/bench/particles [--sprite] [N...]   (N: 10000 50000)
//     one line per count:
//     particles N=<n> fps=<frames per second> alive=<particles alive at the end> size=<window>
//               drawcalls=<per frame>
//               peak_mb=<peak resident MiB> main_ms=<CPU ms a frame of the main thread>
//               all_ms=<of the whole process>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "bench/sprite_scene.h"
#include "platform/window/game_window.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/command_line.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/value/conversions.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_present.h"
#include "runner/instance/events/event_types.h"
#include "runner/particles/particle_systems.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"
#include "runner/shell/tick.h"
#include "runner/window/window.h"
#include "tools/gamedata/game_description.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kSide = 8;
constexpr int32_t kLife = 100;
constexpr int32_t kFrames = 200;
constexpr int32_t kWarmUpFrames = 10;
constexpr int32_t kDefaultCounts[] = {10000, 50000};

enum ParticlesObject : int32_t { OBJ_SOURCE };

OVCVarRow ref_part_system_create{"part_system_create", 0};
OVCVarRow ref_part_system_update{"part_system_update", 0};
OVCVarRow ref_part_type_create{"part_type_create", 0};
OVCVarRow ref_part_type_shape{"part_type_shape", 0};
OVCVarRow ref_part_type_sprite{"part_type_sprite", 0};
OVCVarRow ref_part_type_size{"part_type_size", 0};
OVCVarRow ref_part_type_life{"part_type_life", 0};
OVCVarRow ref_part_type_speed{"part_type_speed", 0};
OVCVarRow ref_part_type_direction{"part_type_direction", 0};
OVCVarRow ref_part_type_colour2{"part_type_colour2", 0};
OVCVarRow ref_part_type_alpha2{"part_type_alpha2", 0};
OVCVarRow ref_part_emitter_create{"part_emitter_create", 0};
OVCVarRow ref_part_emitter_region{"part_emitter_region", 0};
OVCVarRow ref_part_emitter_stream{"part_emitter_stream", 0};
OVCVarRow* s_particlesVarNames[] = {nullptr};
OVCVarRow* s_particlesBuiltinRefs[] = {&ref_part_system_create,  &ref_part_system_update,  &ref_part_type_create,
                                       &ref_part_type_shape,     &ref_part_type_sprite,    &ref_part_type_size,
                                       &ref_part_type_life,      &ref_part_type_speed,     &ref_part_type_direction,
                                       &ref_part_type_colour2,   &ref_part_type_alpha2,    &ref_part_emitter_create,
                                       &ref_part_emitter_region, &ref_part_emitter_stream, nullptr};

int64_t s_particlesTime = 0;
int64_t ParticlesNow() { return s_particlesTime; }
void ParticlesWait(int64_t microseconds)
{
    if (microseconds > 0) s_particlesTime += microseconds;
}

int32_t s_count = 0;
bool s_sprite = false;
int32_t s_system = -1;
int32_t s_steps = 0;
double s_start = 0.0, s_threadStart = 0.0, s_processStart = 0.0;
uint32_t s_drawCalls = 0;

qwl::Value Number(double number) { return qwl::Value(number); }

// A built-in's result, called with numbers as game code would.
template <typename... Args>
qwl::Value Call(CInstance* self, const OVCVarRow& row, Args... numbers)
{
    qwl::Value result;
    qwl::Value arguments[] = {Number(static_cast<double>(numbers))..., qwl::Value()};
    [&]<size_t... I>(std::index_sequence<I...>) { qwl::CallBuiltin(self, self, result.get(), row, arguments[I]...); }
    (std::index_sequence_for<Args...>{});
    return result;
}

// obj_source, Create:
//   sys = part_system_create()
//   kind = part_type_create(); part_type_shape(kind, pt_shape_disk) (or part_type_sprite(kind, spr_dot, 0, 0, 0))
//   part_type_size(kind, 0.125, 0.125, 0, 0) (1 for the sprite); part_type_life(kind, 100, 100)
//   part_type_speed(kind, 0.5, 2, 0, 0); part_type_direction(kind, 0, 360, 0, 0)
//   part_type_colour2(kind, $FFC040, $2040FF); part_type_alpha2(kind, 1, 0)
//   em = part_emitter_create(sys); part_emitter_region(sys, em, 0, 1280, 0, 720, ps_shape_rectangle, ps_distr_linear)
//   part_emitter_stream(sys, em, kind, N / 100)
//   repeat (100) part_system_update(sys)
void qwl_Object_obj_source_Create_0(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_obj_source_Create_0");
    frame.line = 1;
    const qwl::Value system = Call(self, ref_part_system_create);
    const double sys = RValue_ToReal(system.get());
    const double kind = RValue_ToReal(Call(self, ref_part_type_create).get());
    if (s_sprite) {
        Call(self, ref_part_type_sprite, kind, 0, 0, 0, 0);
        Call(self, ref_part_type_size, kind, 1, 1, 0, 0);
    } else {
        Call(self, ref_part_type_shape, kind, 1);  // pt_shape_disk, 64 x 64
        Call(self, ref_part_type_size, kind, kSide / 64.0, kSide / 64.0, 0, 0);
    }
    Call(self, ref_part_type_life, kind, kLife, kLife);
    Call(self, ref_part_type_speed, kind, 0.5, 2, 0, 0);
    Call(self, ref_part_type_direction, kind, 0, 360, 0, 0);
    Call(self, ref_part_type_colour2, kind, 0x40C0FF, 0xFF4020);
    Call(self, ref_part_type_alpha2, kind, 1, 0);
    const double emitter = RValue_ToReal(Call(self, ref_part_emitter_create, sys).get());
    Call(self, ref_part_emitter_region, sys, emitter, 0, kWidth, 0, kHeight, 0, 0);
    Call(self, ref_part_emitter_stream, sys, emitter, kind, s_count / kLife);
    for (int32_t step = 0; step < kLife; ++step) Call(self, ref_part_system_update, sys);
    s_system = static_cast<int32_t>(sys);
}

// obj_source, Step: starts the timing once the unmeasured frames are done,
// and keeps the draw calls of the frame drawn last.
void qwl_Object_obj_source_Step_0(CInstance*, CInstance*)
{
    if (++s_steps == kWarmUpFrames + 1) {
        s_start = sprite_scene::Seconds();
        s_threadStart = sprite_scene::CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        s_processStart = sprite_scene::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    }
    s_drawCalls = g_BatcherStats.lastFrameDrawCalls;
}

OVCVarRow s_particlesScriptIds[] = {{"qwl_Object_obj_source_Create_0", 100000},
                                    {"qwl_Object_obj_source_Step_0", 100001}};
OVCScriptRow s_particlesScripts[] = {
    {"qwl_Object_obj_source_Create_0", reinterpret_cast<void*>(qwl_Object_obj_source_Create_0),
     &s_particlesScriptIds[0]},
    {"qwl_Object_obj_source_Step_0", reinterpret_cast<void*>(qwl_Object_obj_source_Step_0), &s_particlesScriptIds[1]},
};

void ParticlesLink(OVCLinkRecord* record)
{
    record->image = nullptr;
    record->imageSize = 0;
    record->globalVarCount = 0;
    record->instanceVarCount = 0;
    record->scriptCount = static_cast<int32_t>(std::size(s_particlesScripts));
    record->varNames = s_particlesVarNames;
    record->builtinRefs = s_particlesBuiltinRefs;
    record->scripts = s_particlesScripts;
    record->stackTraceHead = &g_StackTraceHead;
}

// An 8 x 8 white disc, clear outside the circle: 0xAABBGGRR words.
std::vector<uint32_t> DotImage()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide * kSide));
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const int32_t dx = 2 * x + 1 - kSide, dy = 2 * y + 1 - kSide;
            pixels[static_cast<size_t>(y * kSide + x)] = dx * dx + dy * dy <= kSide * kSide ? 0xFFFFFFFFu : 0u;
        }
    return pixels;
}

gamedata::GameDescription ParticlesGame()
{
    gamedata::GameDescription game;
    game.header.name = "particles";
    game.header.gameName = "corvellan-particles-bench";
    game.header.windowWidth = kWidth;
    game.header.windowHeight = kHeight;
    game.header.windowFlags = 0;  // no vsync
    game.header.gameSpeed = 60.0f;
    for (const OVCScriptRow& row : s_particlesScripts) game.codeEntries.push_back(row.name);

    gamedata::SpriteDescription dot;
    dot.name = "spr_dot";
    dot.width = dot.height = kSide;
    dot.xOrigin = dot.yOrigin = kSide / 2;
    dot.frames = {{"", DotImage()}};
    game.sprites = {dot};

    gamedata::ObjectDescription source;
    source.name = "obj_source";
    source.events = {{EVENT_CREATE, 0, 0}, {EVENT_STEP, 0, 1}};
    game.objects = {source};

    gamedata::RoomDescription room;
    room.name = "rm_particles";
    room.width = kWidth;
    room.height = kHeight;
    room.colour = 0;
    room.instances.push_back({0, 0, OBJ_SOURCE, 100001});
    game.rooms = {room};
    game.header.roomOrder = {0};
    game.header.lastInstanceId = 100001;
    return game;
}

bool ParticlesRun(int32_t count)
{
    s_count = count;
    const std::string path =
        "/tmp/corvellan_particles_" + std::to_string(count) + "_" + std::to_string(getpid()) + ".win";
    {
        const std::vector<uint8_t> bytes = gamedata::WriteGameData(ParticlesGame());
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            std::fprintf(stderr, "particles: cannot write %s\n", path.c_str());
            if (file != nullptr) std::fclose(file);
            return false;
        }
        std::fclose(file);
    }
    const std::string line = "particles -game \"" + path + "\"";
    Runner_SetCommandLine(line.c_str());
    Runner_SetGameLink(ParticlesLink);
    static const TickClock kParticlesClock{ParticlesNow, ParticlesWait};
    Tick_SetClock(&kParticlesClock);
    GR_SetTimingMethod(TIMING_SLEEP);
    // The runner narrows a window wider than the display to it.
    Desktop_SetOffscreenDisplaySize(1920, 1080);
    g_RunnerDrive.frameLimit = static_cast<uint64_t>(kWarmUpFrames + kFrames);
    static double s_end = 0.0, s_threadEnd = 0.0, s_processEnd = 0.0;
    static int32_t s_alive = 0, s_windowWidth = 0, s_windowHeight = 0;
    // The clock stops once the device has finished the frames it was given.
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
        s_alive = ParticleSystem_CountParticles(s_system);
        GameWindow_GetClientSize(g_WindowHandle, &s_windowWidth, &s_windowHeight);
    };

    const int32_t status = RunnerMain();
    std::remove(path.c_str());
    if (status != 0 || s_steps < kWarmUpFrames + kFrames) {
        std::fprintf(stderr, "particles: the runner stopped after %d steps (status %d)\n", s_steps, status);
        return false;
    }
    const double perFrame = 1000.0 / kFrames;
    std::printf("particles N=%d fps=%.1f alive=%d size=%dx%d drawcalls=%u peak_mb=%.1f main_ms=%.2f all_ms=%.2f\n",
                count, kFrames / (s_end - s_start), s_alive, s_windowWidth, s_windowHeight, s_drawCalls,
                sprite_scene::PeakMiB(), (s_threadEnd - s_threadStart) * perFrame,
                (s_processEnd - s_processStart) * perFrame);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int32_t> counts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sprite") == 0) {
            s_sprite = true;
            continue;
        }
        const int32_t count = std::atoi(argv[i]);
        if (count < kLife) {
            std::fprintf(stderr, "usage: particles [--sprite] [N...] (N at least %d)\n", kLife);
            return 2;
        }
        counts.push_back(count);
    }
    if (counts.empty()) counts.assign(std::begin(kDefaultCounts), std::end(kDefaultCounts));
    // Each count in a process of its own, so that its peak memory is its own.
    bool ok = true;
    for (const int32_t count : counts) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            const bool passed = ParticlesRun(count);
            std::fflush(stdout);
            std::_Exit(passed ? 0 : 1);
        }
        int status = 0;
        ok = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok ? 0 : 1;
}
