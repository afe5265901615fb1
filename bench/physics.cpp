// The pyramid scene (bench/pyramid_scene.h) in the runner: a writer-made game
// whose room has a physics world, a floor instance and 210 box instances, each
// body made by the runner from its object's shape. Cases:
//   world  - the room's world's frame (CPhysicsWorld::Update: the kit's step,
//            each body written back to its instance, Collision events),
//   frame  - the runner's whole frame without drawing (Run_Update), the world
//            in it.
// One line per case; us_per_step is the figure to read. bench/compare_physics.sh
// runs it beside build/bench/box2d_raw and LOVE's love.physics.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/pyramid_scene.h"
#include "runner/assets/sprite.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/physics/physics_world.h"
#include "runner/room/room.h"
#include "runner/shell/frame.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/room_switch.h"
#include "runner/shell/shell_reset.h"
#include "tools/gamedata/game_description.h"

namespace {

using namespace pyramid_scene;

std::vector<gamedata::PhysicsPointDescription> BoxPoints(int32_t hw, int32_t hh)
{
    const auto w = static_cast<float>(hw);
    const auto h = static_cast<float>(hh);
    return {{-w, -h}, {w, -h}, {w, h}, {-w, h}};  // clockwise on screen
}

gamedata::GameDescription PyramidGame()
{
    gamedata::GameDescription game;
    game.header.gameSpeed = static_cast<float>(kStepsPerSecond);
    gamedata::ObjectDescription floor;
    floor.name = "obj_floor";
    floor.sprite = 0;
    floor.visible = false;
    floor.physics.enabled = true;
    floor.physics.shape = 1;  // a box from its points
    floor.physics.friction = kFriction;
    floor.physics.points = BoxPoints(kFloorHalfWidth, kFloorHalfHeight);
    gamedata::ObjectDescription box = floor;
    box.name = "obj_box";
    box.physics.density = kDensity;
    box.physics.points = BoxPoints(kHalfBox, kHalfBox);
    // Bodies only meet where a Collision event joins their objects.
    box.events = {{EVENT_COLLISION, 0, -1}, {EVENT_COLLISION, 1, -1}};
    game.objects = {floor, box};

    gamedata::RoomDescription room;
    room.name = "rm_pyramid";
    room.width = 4000;
    room.height = 2100;
    room.physicsWorld = true;
    room.gravityY = kGravity;
    room.pixelsToMetres = kMetresPerPixel;
    int32_t id = 100001;
    room.instances.push_back({kFloorX, kFloorY, 0, id++});
    for (int32_t k = 0; k < kBoxes; ++k) {
        const Point centre = BoxCentre(k);
        room.instances.push_back({centre.x, centre.y, 1, id++});
    }
    game.rooms = {room};
    game.header.roomOrder = {0};
    return game;
}

bool LoadPyramid()
{
    ErrorSettings_SetHeadless(true);
    Runner_ResetForTests();
    auto* sprite = new CSprite();
    sprite->bboxRight = 15.0f;
    sprite->bboxBottom = 15.0f;
    sprite->width = 16;
    sprite->height = 16;
    sprite->frameCount = 1;
    sprite->collisionKind = SPRITE_COLLISION_BOX;
    Sprite_Add(sprite);
    const std::vector<uint8_t> bytes = gamedata::WriteGameData(PyramidGame());
    auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    if (!Game_LoadBlock(data, static_cast<uint32_t>(bytes.size()))) return false;
    Object_BuildEventLists();
    Instance_SetLastId(g_GameHeader.lastInstanceId);
    return true;
}

constexpr float kFallen = 20.0f;  // pixels, half a box

// The pyramid must still stand after a run: the top box near where it began.
bool CheckStanding(benchmark::State& state)
{
    const CInstance* top = Instance_FindById(100001 + kBoxes);
    const Point start = BoxCentre(kBoxes - 1);
    if (top == nullptr || std::fabs(top->i_x - static_cast<float>(start.x)) > kFallen ||
        std::fabs(top->i_y - static_cast<float>(start.y)) > kFallen) {
        std::fprintf(stderr, "top box at %g, %g\n", static_cast<double>(top != nullptr ? top->i_x : 0.0f),
                     static_cast<double>(top != nullptr ? top->i_y : 0.0f));
        state.SkipWithError("the pyramid fell");
        return false;
    }
    return true;
}

// A fresh pyramid: the room started again, its world made anew.
CPhysicsWorld* StartPyramid()
{
    if (g_RunRoom != nullptr) Run_EndGame();
    Run_FreeInstanceTable();
    Instance_SetLastId(g_GameHeader.lastInstanceId);
    Run_StartRoom(0, true);
    CPhysicsWorld* world = g_RunRoom != nullptr ? g_RunRoom->m_pPhysicsWorld : nullptr;
    if (world == nullptr) {
        std::fprintf(stderr, "physics: the pyramid room has no world\n");
        std::exit(1);
    }
    // The game sets one count for both solver passes.
    world->m_iterations = kVelocityIterations;
    return world;
}

void Report(benchmark::State& state, int64_t steps)
{
    state.counters["us_per_step"] = benchmark::Counter(static_cast<double>(steps) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <bool kWholeFrame>
void BM_Pyramid(benchmark::State& state)
{
    CPhysicsWorld* world = StartPyramid();
    int32_t step = 0;
    for (auto _ : state) {
        if (step == kStepsPerRun) {
            state.PauseTiming();
            if (!CheckStanding(state)) break;
            world = StartPyramid();
            step = 0;
            state.ResumeTiming();
        }
        if constexpr (kWholeFrame)
            Run_Update();
        else
            world->Update(kStepsPerSecond, false);
        ++step;
    }
    Report(state, state.iterations());
}
BENCHMARK(BM_Pyramid<false>)->Name("world")->Iterations(3 * kStepsPerRun);
BENCHMARK(BM_Pyramid<true>)->Name("frame")->Iterations(3 * kStepsPerRun);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!LoadPyramid()) {
        std::fprintf(stderr, "physics: the pyramid game did not load\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
