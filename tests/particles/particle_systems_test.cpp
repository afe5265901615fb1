// Particle systems in rooms: placement on layers and at depths, deferred
// depth changes, clearing, and what a room change does to persistent and
// non-persistent systems.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "runner/core/random.h"
#include "runner/instance/step_phases.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "tests/support/runner_fixture.h"

namespace particle_systems_test {

// Places particle systems in rooms built by hand and follows them through layer moves, depth
// changes and room changes. A system in a room is represented by an element on one of its layers,
// and LayerOf goes from a system to the layer now holding that element. Creation and lookup both
// work on the global current room, so each test has to keep g_RunRoom pointing at the room it
// means. A room change takes two calls, RoomEnd on the old room and RoomStart on the new one, and
// tests check the state between them.
class ParticleSystems : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Random_Seed(99);
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
    }
    void TearDown() override
    {
        // The current room is cleared and the system records are freed while both rooms still
        // exist; the rooms are destroyed last.
        g_RunRoom = nullptr;
        ParticleSystem_FreeRecords();
        m_next.reset();
        m_room.reset();
    }

    CLayer* LayerOf(int32_t system)
    {
        return Room_GetLayerById(g_RunRoom, ParticleSystem_GetLayer(system));
    }
    // Ends the room and starts the next one, as a room change does.
    void ChangeRoom()
    {
        // The old room is ended while it is still the current one. RoomStart is left to the test,
        // so the state in between can be checked.
        ParticleSystem_RoomEnd(m_room.get());
        m_next = std::make_unique<CRoom>();
        g_RunRoom = m_next.get();
    }

    // Stays alive after ChangeRoom, which lets a test look at the layers a system has left.
    std::unique_ptr<CRoom> m_room;
    std::unique_ptr<CRoom> m_next;
};

TEST_F(ParticleSystems, CreationPlacesAnElementOnTheLayerOrAtDepthZero)
{
    CLayer* designed = Room_CreateLayer(m_room.get(), 50, "Effects");
    const int32_t onLayer = ParticleSystem_CreateOnLayer(designed->id, false);
    EXPECT_EQ(LayerOf(onLayer), designed);
    EXPECT_EQ(ParticleSystem_Get(onLayer)->depth, 50.0f);
    // An id of -1 asks for no particular layer and gives a dynamic one at depth 0. An id that
    // names no layer is a failure instead, and no system is made.
    const int32_t atZero = ParticleSystem_CreateOnLayer(-1, true);
    ASSERT_NE(LayerOf(atZero), nullptr);
    EXPECT_TRUE(LayerOf(atZero)->dynamic);
    EXPECT_EQ(LayerOf(atZero)->depth, 0);
    EXPECT_EQ(ParticleSystem_CreateOnLayer(12345, true), -1) << "no such layer";
    // The link runs both ways: the system stores its element's id and the element stores the
    // system's index.
    auto* element = static_cast<CLayerParticleElement*>(
        Room_GetElementById(g_RunRoom, ParticleSystem_Get(onLayer)->elementId));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->systemIndex, onLayer);
}

TEST_F(ParticleSystems, ADepthChangeShowsOnlyOnceTheListsAreUpdated)
{
    CLayer* designed = Room_CreateLayer(m_room.get(), 0, "Effects");
    const int32_t system = ParticleSystem_CreateOnLayer(designed->id, true);
    ParticleSystem_SetDepth(system, 100.5f);
    // Repeating the same change while the first is still waiting must not disturb the move.
    ParticleSystem_SetDepth(system, 100.5f);
    EXPECT_EQ(ParticleSystem_GetLayer(system), designed->id) << "the same step still reports the old layer";
    // Carries out the waiting depth change. Layer depths are whole numbers, so 100.5 becomes a
    // dynamic layer at 100.
    UpdateActiveLists();
    CLayer* moved = LayerOf(system);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, designed);
    EXPECT_TRUE(moved->dynamic);
    EXPECT_EQ(moved->depth, 100);
    EXPECT_EQ(designed->elementCount, 0);
}

TEST_F(ParticleSystems, SetLayerJoinsTheLayerOrFallsBackToTheSystemsDepth)
{
    CLayer* target = Room_CreateLayer(m_room.get(), 40, "Target");
    const int32_t system = ParticleSystem_CreateOnLayer(-1, true);
    // Unlike a depth change, this takes effect at once, and the system takes over the layer's
    // depth of 40.
    ParticleSystem_SetLayer(system, target->id);
    EXPECT_EQ(LayerOf(system), target);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 40.0f);
    // Written straight into the record, so no move is started and the fallback below has a depth
    // of its own to use. The fraction is cut towards zero: -12.7 gives -12, not -13.
    ParticleSystem_Get(system)->depth = -12.7f;
    ParticleSystem_SetLayer(system, 98765);
    ASSERT_NE(LayerOf(system), nullptr);
    EXPECT_EQ(LayerOf(system)->depth, -12);
    EXPECT_EQ(target->elementCount, 0);
    EXPECT_EQ(ParticleSystem_GetLayer(4321), -1);
}

TEST_F(ParticleSystems, ClearMovesASystemOffADepthHundredLayerToDepthZero)
{
    CLayer* deep = Room_CreateLayer(m_room.get(), 100, "Deep");
    const int32_t system = ParticleSystem_CreateOnLayer(deep->id, true);
    ParticleEmitter_Create(system);
    // Besides removing the emitters, this resets the depth to 0 and moves the element at once,
    // without waiting for the lists to be updated.
    ParticleSystem_Clear(system, true);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 0.0f);
    EXPECT_TRUE(ParticleSystem_Get(system)->emitters.empty());
    ASSERT_NE(LayerOf(system), nullptr);
    EXPECT_EQ(LayerOf(system)->depth, 0);
    EXPECT_EQ(deep->elementCount, 0);
}

TEST_F(ParticleSystems, APersistentSystemFollowsItsLayerNameIntoTheNextRoom)
{
    CLayer* named = Room_CreateLayer(m_room.get(), 30, "Sparks");
    const int32_t system = ParticleSystem_CreateOnLayer(named->id, true);
    const int32_t loose = ParticleSystem_CreateOnLayer(-1, true);
    // This change is still waiting when the room ends; the depth of 7 must nevertheless be carried
    // into the next room.
    ParticleSystem_SetDepth(loose, 7);
    ChangeRoom();
    // Between two rooms a persistent system lives on without an element, and its old layer is
    // empty.
    EXPECT_EQ(ParticleSystem_Get(system)->elementId, -1);
    EXPECT_EQ(named->elementCount, 0);

    // The next room lacks the layer: it is made at the system's depth.
    ParticleSystem_RoomStart(m_next.get());
    CLayer* made = LayerOf(system);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->name, "Sparks");
    EXPECT_EQ(made->depth, 30);
    // A layer made again by name counts as a designed one, while the loose system gets a dynamic
    // layer.
    EXPECT_FALSE(made->dynamic);
    EXPECT_EQ(LayerOf(loose)->depth, 7);
    EXPECT_TRUE(LayerOf(loose)->dynamic);

    // A room that has the layer takes the system onto it, whatever its depth.
    ParticleSystem_RoomEnd(m_next.get());
    auto third = std::make_unique<CRoom>();
    g_RunRoom = third.get();
    // The name differs in case and the depth is -5 instead of 30, so the match must go by name
    // alone and ignore case.
    CLayer* existing = Room_CreateLayer(third.get(), -5, "sparks");
    ParticleSystem_RoomStart(third.get());
    EXPECT_EQ(LayerOf(system), existing);
    // The third room is local and is destroyed before TearDown runs, so the global pointer and the
    // records have to go first.
    g_RunRoom = nullptr;
    ParticleSystem_FreeRecords();
}

TEST_F(ParticleSystems, ANonPersistentSystemGoesAtRoomEndAndItsDesignedLayerKeepsTheElement)
{
    CLayer* designed = Room_CreateLayer(m_room.get(), 0, "Effects");
    const int32_t system = ParticleSystem_CreateOnLayer(designed->id, false);
    const int32_t dynamic = ParticleSystem_CreateOnLayer(-1, false);
    // Read before the room ends, because the system's record is gone afterwards.
    const int32_t elementId = ParticleSystem_Get(system)->elementId;
    ParticleSystem_RoomEnd(m_room.get());
    EXPECT_FALSE(ParticleSystem_Exists(system));
    EXPECT_FALSE(ParticleSystem_Exists(dynamic));
    auto* element = static_cast<CLayerParticleElement*>(Room_GetElementById(m_room.get(), elementId));
    ASSERT_NE(element, nullptr);
    // The element stays on its designed layer but no longer names a system.
    EXPECT_EQ(element->systemIndex, -1);
    EXPECT_EQ(designed->elementCount, 1);
    // The designed layer also stands at depth 0, but the last argument limits the search to
    // dynamic layers.
    EXPECT_EQ(Room_FindLayerAtDepth(m_room.get(), 0, true), nullptr) << "the emptied dynamic layer went";
}

TEST_F(ParticleSystems, UpdateAllSkipsSystemsWithoutAutomaticUpdate)
{
    const int32_t type = ParticleType_Create();
    ParticleType_SetLife(type, 10, 10);
    // Both systems share the one dynamic layer at depth 0, which is why one element is left there
    // after the first is destroyed.
    const int32_t systems[2] = {ParticleSystem_CreateOnLayer(-1, true), ParticleSystem_CreateOnLayer(-1, true)};
    for (int32_t system : systems) {
        const int32_t emitter = ParticleEmitter_Create(system);
        ParticleEmitter_Emit(system, emitter, 0, 0, 0, 0, 0, 0, type, 1);
    }
    ParticleSystem_SetAutoUpdate(systems[1], false);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(ParticleSystem_Get(systems[0])->emitters[0]->particles[0].age, 1);
    EXPECT_EQ(ParticleSystem_Get(systems[1])->emitters[0]->particles[0].age, 0);
    ParticleSystem_Destroy(systems[0]);
    EXPECT_FALSE(ParticleSystem_Exists(systems[0]));
    EXPECT_EQ(Room_FindLayerAtDepth(g_RunRoom, 0, true)->elementCount, 1);
}

}  // namespace particle_systems_test
