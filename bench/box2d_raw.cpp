// The pyramid scene (bench/pyramid_scene.h) on the physics kit alone: one
// b2World, a static floor body and 210 dynamic boxes, stepped at 60 Hz with
// nothing around it. This is the floor under build/bench/physics: the
// difference is what the runner's world, fixtures and instances cost. Cases:
//   raw/8x3 - 8 velocity and 3 position iterations,
//   raw/8x8 - 8 and 8, the runner's world's setting (a game sets one count
//             for both solver passes);
//   raw/8x8/listener - 8 and 8 with a contact listener that works out each
//             solved contact's world manifold, as the runner's does for its
//             Collision events: the kit's own cost of that listener.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>
#include <cmath>
#include <cstdio>
#include <memory>

#include "bench/pyramid_scene.h"

namespace {

using namespace pyramid_scene;

b2Vec2 Metres(int32_t x, int32_t y)
{
    return {kMetresPerPixel * static_cast<float>(x), kMetresPerPixel * static_cast<float>(y)};
}

std::unique_ptr<b2World> MakePyramid()
{
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, kGravity));  // y down, as in a room
    b2BodyDef floorDef;
    floorDef.position = Metres(kFloorX, kFloorY);
    b2Body* floor = world->CreateBody(&floorDef);
    b2PolygonShape floorShape;
    floorShape.SetAsBox(kMetresPerPixel * kFloorHalfWidth, kMetresPerPixel * kFloorHalfHeight);
    b2FixtureDef floorFixture;
    floorFixture.shape = &floorShape;
    floorFixture.friction = kFriction;
    floor->CreateFixture(&floorFixture);

    b2PolygonShape boxShape;
    boxShape.SetAsBox(kMetresPerPixel * kHalfBox, kMetresPerPixel * kHalfBox);
    b2FixtureDef boxFixture;
    boxFixture.shape = &boxShape;
    boxFixture.density = kDensity;
    boxFixture.friction = kFriction;
    for (int32_t k = 0; k < kBoxes; ++k) {
        const Point centre = BoxCentre(k);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = Metres(centre.x, centre.y);
        world->CreateBody(&def)->CreateFixture(&boxFixture);
    }
    return world;
}

constexpr float kFallen = 20.0f;  // pixels, half a box

// The pyramid must still stand after a run: the top box (the last made, the
// first in the kit's list) near where it began.
bool CheckStanding(benchmark::State& state, b2World* world)
{
    const b2Vec2 top = world->GetBodyList()->GetPosition();
    const b2Vec2 start = Metres(BoxCentre(kBoxes - 1).x, BoxCentre(kBoxes - 1).y);
    if (std::fabs(top.x - start.x) > kFallen * kMetresPerPixel ||
        std::fabs(top.y - start.y) > kFallen * kMetresPerPixel) {
        std::fprintf(stderr, "top box at %g, %g\n", static_cast<double>(top.x), static_cast<double>(top.y));
        state.SkipWithError("the pyramid fell");
        return false;
    }
    return true;
}

class ManifoldListener final : public b2ContactListener {
public:
    void PostSolve(b2Contact* contact, const b2ContactImpulse* /*impulse*/) override
    {
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        sum += manifold.normal.x + manifold.points[0].y;
    }
    float sum = 0.0f;
};

void BM_Raw(benchmark::State& state)
{
    const auto positionIterations = static_cast<int32_t>(state.range(0));
    const bool listen = state.range(1) != 0;
    ManifoldListener listener;
    std::unique_ptr<b2World> world = MakePyramid();
    if (listen) world->SetContactListener(&listener);
    const float dt = 1.0f / static_cast<float>(kStepsPerSecond);
    int32_t step = 0;
    for (auto _ : state) {
        if (step == kStepsPerRun) {
            state.PauseTiming();
            if (!CheckStanding(state, world.get())) break;
            world = MakePyramid();
            if (listen) world->SetContactListener(&listener);
            step = 0;
            state.ResumeTiming();
        }
        world->Step(dt, kVelocityIterations, positionIterations);
        world->ClearForces();
        ++step;
    }
    benchmark::DoNotOptimize(listener.sum);
    state.counters["us_per_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Raw)->Name("raw/8x3")->Args({kPositionIterations, 0})->Iterations(3 * kStepsPerRun);
BENCHMARK(BM_Raw)->Name("raw/8x8")->Args({kVelocityIterations, 0})->Iterations(3 * kStepsPerRun);
BENCHMARK(BM_Raw)->Name("raw/8x8/listener")->Args({kVelocityIterations, 1})->Iterations(3 * kStepsPerRun);

}  // namespace

BENCHMARK_MAIN();
