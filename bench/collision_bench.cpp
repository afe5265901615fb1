// The collision index under 10,000 moving boxes per frame.
//
// Every instance is a 16 x 16 box moving at its own speed through a 2000 x
// 2000 room and bouncing off its walls, so each box touches two or three
// others at any time. A frame moves every instance, then either brings the
// index up to date and searches it once per instance (what the collision
// phase and a query per instance cost), or runs the whole collision phase,
// whose events have no code.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/instance/collision/collision_events.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_table.h"
#include "runner/room/room.h"

namespace {

constexpr int32_t kInstances = 10000;
constexpr float kRoomSize = 2000.0f;
constexpr int32_t kMover = 0;

struct Velocity {
    float dx;
    float dy;
};

// One object whose instances collide with one another, and its sprite.
void MakeGame()
{
    static bool made = false;
    if (made) return;
    made = true;
    MemoryManager::Init();
    Object_Init();
    auto* mover = new CObjectDef(kMover);
    mover->m_flags |= OBJECT_COLLISION_EVENTS;
    mover->m_spriteIndex = 0;
    mover->m_pEvents->Insert(Event_Key(EVENT_COLLISION, kMover), ObjectEvent_New(kMover, nullptr));
    ObjectTable_Insert(mover);
    g_ObjectCount = 1;

    auto* sprite = new CSprite();
    sprite->bboxRight = 15.0f;
    sprite->bboxBottom = 15.0f;
    sprite->width = 16;
    sprite->height = 16;
    sprite->frameCount = 1;
    sprite->collisionKind = SPRITE_COLLISION_BOX;
    Sprite_Add(sprite);
}

struct World {
    CRoom room;
    std::vector<Velocity> velocities;

    World()
    {
        MakeGame();
        g_RunRoom = &room;
        CollisionTree_Rebuild(true);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> place(0.0f, kRoomSize);
        std::uniform_real_distribution<float> speed(-2.0f, 2.0f);
        for (int32_t i = 0; i < kInstances; ++i) {
            CInstance* instance = room.CreateInstanceAtDepth(place(random), place(random), 0.0f, kMover);
            CollisionTree_AddInstance(instance);
            velocities.push_back({speed(random), speed(random)});
        }
        HandleCollision();
    }

    ~World()
    {
        g_RunRoom = nullptr;
        CollisionTree_Reset();
    }

    // The motion step: the previous position is noted, then each moves.
    void Move()
    {
        int32_t i = 0;
        for (CInstance* instance = room.m_Active.first; instance != nullptr; instance = instance->m_pNext, ++i) {
            Velocity& v = velocities[static_cast<size_t>(i)];
            if (instance->i_x + v.dx < 0.0f || instance->i_x + v.dx > kRoomSize) v.dx = -v.dx;
            if (instance->i_y + v.dy < 0.0f || instance->i_y + v.dy > kRoomSize) v.dy = -v.dy;
            instance->i_xprevious = instance->i_x;
            instance->i_yprevious = instance->i_y;
            Instance_SetPosition(instance, instance->i_x + v.dx, instance->i_y + v.dy);
        }
    }
};

benchmark::Counter PerFrame(int64_t total, const benchmark::State& state)
{
    return benchmark::Counter(static_cast<double>(total) / static_cast<double>(state.iterations()));
}

bool CountOverlap(CInstance*, void* count)
{
    ++*static_cast<int64_t*>(count);
    return true;
}

void BM_IndexUpdateAndQueries(benchmark::State& state)
{
    World world;
    int64_t overlaps = 0;
    for (auto _ : state) {
        world.Move();
        CollisionTree_FlushUpdates();
        for (CInstance* instance = world.room.m_Active.first; instance != nullptr; instance = instance->m_pNext)
            g_CollisionTree->Search(CollisionTree_InstanceBox(instance), CountOverlap, &overlaps);
        g_CollisionCandidateList.Clear();
    }
    state.counters["overlaps/frame"] = PerFrame(overlaps, state);
    state.counters["boxes"] = kInstances;
}
BENCHMARK(BM_IndexUpdateAndQueries)->Unit(benchmark::kMillisecond);

void BM_CollisionPhase(benchmark::State& state)
{
    World world;
    int64_t pairs = 0;
    for (auto _ : state) {
        world.Move();
        HandleCollision();
        pairs += g_CollisionPairs.count;
    }
    state.counters["pairs/frame"] = PerFrame(pairs, state);
    state.counters["boxes"] = kInstances;
}
BENCHMARK(BM_CollisionPhase)->Unit(benchmark::kMillisecond);

// The tree alone: each box removed under its old place and inserted at its
// new one, then one search per box.
void BM_RTreeMoveAndSearch(benchmark::State& state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(0.0f, kRoomSize);
    std::uniform_real_distribution<float> speed(-2.0f, 2.0f);
    std::vector<RTreeBox> boxes;
    std::vector<Velocity> velocities;
    std::vector<CInstance*> entries;
    RTree tree(COLLISION_TREE_NODES_PER_BLOCK);
    for (int32_t i = 0; i < kInstances; ++i) {
        const float x = place(random);
        const float y = place(random);
        boxes.push_back({x, y, x + 16.0f, y + 16.0f});
        velocities.push_back({speed(random), speed(random)});
        // The tree never looks at its entries: any distinct addresses will do.
        entries.push_back(reinterpret_cast<CInstance*>(static_cast<uintptr_t>(16 * (i + 1))));
        tree.Insert(boxes.back(), entries.back());
    }
    int64_t overlaps = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            RTreeBox& box = boxes[i];
            Velocity& v = velocities[i];
            if (box.minX + v.dx < 0.0f || box.minX + v.dx > kRoomSize) v.dx = -v.dx;
            if (box.minY + v.dy < 0.0f || box.minY + v.dy > kRoomSize) v.dy = -v.dy;
            tree.Remove(box, entries[i]);
            box = {box.minX + v.dx, box.minY + v.dy, box.maxX + v.dx, box.maxY + v.dy};
            tree.Insert(box, entries[i]);
        }
        for (const RTreeBox& box : boxes) tree.Search(box, CountOverlap, &overlaps);
    }
    state.counters["overlaps/frame"] = PerFrame(overlaps, state);
}
BENCHMARK(BM_RTreeMoveAndSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
