/*
 * Drives a hand-made room through creating, deactivating, destroying and removing instances, and
 * compares its active and deactivated lists and the global counters with what each step should
 * leave. Switching an instance on or off changes its flag at once, but it moves between the lists
 * only at the next UpdateActiveLists, so the tests call that before they look. The fixture
 * installs its room as g_RunRoom, through which the free functions and builtins reach the same
 * lists. RemoveDeadInstances takes out destroyed instances, and those with a pending destruction
 * once their frame allows it. The last test covers the room's plain id lists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/step_phases.h"
#include "runner/instance/object/object_def.h"
#include "runner/rollback/rollback_state.h"
#include "runner/room/room.h"
#include "runner/shell/frame.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace {

// The values are indices into game.objects, so they must keep the order in which SetUp lists the
// objects.
enum ListObject : int32_t { OBJ_PLAIN, OBJ_MANAGED, LIST_OBJECT_COUNT };

// Objects loaded from a writer-made file and a room made by hand as the current one.
class RoomInstances : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        gamedata::ObjectDescription plain;
        plain.name = "obj_plain";
        gamedata::ObjectDescription managed;
        managed.name = "obj_managed";
        managed.managed = true;
        game.objects = {plain, managed};
        const std::vector<uint8_t> bytes = gamedata::WriteGameData(game);
        // The loader gets a copy in a block from MM_Alloc, because the vector ends with SetUp.
        // Nothing in this fixture frees the block directly.
        auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
        ASSERT_TRUE(Game_LoadBlock(data, static_cast<uint32_t>(bytes.size())));
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        // These counters are global and outlive a test, while the tests below compare them with
        // exact numbers, so each test starts them from zero.
        g_DestroyedInstanceCount = 0;
        g_PendingDestroyCount = 0;
    }

    // The room goes first, while the game data its instances came from is still loaded. The frame
    // numbers return to -1 because the pending-destruction test changes them.
    void TearDown() override
    {
        m_room.reset();
        Run_SetCurrentFrame(-1);
        Run_SetConfirmedFrame(-1);
        test_support::ReleaseGame();
    }

    CInstance* Create(int32_t object = OBJ_PLAIN) { return m_room->CreateInstanceAtDepth(0, 0, 0, object); }

    // Walks the links from the first member and does not use the list's count, so a comparison
    // checks both membership and order. An empty list gives an empty vector.
    static std::vector<CInstance*> Members(const RoomInstanceList& list)
    {
        std::vector<CInstance*> members;
        for (CInstance* instance = list.first; instance != nullptr; instance = instance->m_pNext)
            members.push_back(instance);
        return members;
    }

    std::unique_ptr<CRoom> m_room;
};

using InstanceSeq = std::vector<CInstance*>;

TEST_F(RoomInstances, TheListsFollowTheDeactivatedFlagAtTheUpdate)
{
    CInstance* a = Create();
    CInstance* b = Create();
    CInstance* c = Create();

    // Switched off and on again before the update: nothing moves.
    Instance_Deactivate(b);
    Instance_Activate(b);
    m_room->UpdateActiveLists();
    EXPECT_EQ(Members(m_room->m_Active), (InstanceSeq{a, b, c}));

    Instance_Deactivate(b);
    m_room->UpdateActiveLists();
    EXPECT_EQ(Members(m_room->m_Active), (InstanceSeq{a, c}));
    EXPECT_EQ(Members(m_room->m_Deactive), (InstanceSeq{b}));
    // This flag records which list holds the instance now; INSTANCE_DEACTIVATED records which one
    // it should be in. They differ between a switch and the next update.
    EXPECT_NE(b->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST, 0u);

    // Reactivated, it goes to the end; new instances are appended after it.
    Instance_Activate(b);
    m_room->UpdateActiveLists();
    CInstance* d = Create();
    EXPECT_EQ(Members(m_room->m_Active), (InstanceSeq{a, c, b, d}));
    EXPECT_EQ(m_room->m_Deactive.count, 0);
    EXPECT_EQ(b->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST, 0u);
}

// The update walks the deactivated list, then the active list: where an
// instance lands follows those lists, not the order of the calls that
// changed its flag.
TEST_F(RoomInstances, TheUpdateMovesInstancesInListOrder)
{
    CInstance* a = Create();
    CInstance* b = Create();
    CInstance* c = Create();
    CInstance* d = Create();
    const auto call = [](const char* name, CInstance* instance) {
        test_support::CallBuiltin(name, nullptr, {static_cast<double>(instance->i_id)});
    };

    // d is switched off before b, yet b comes first in the deactivated list, because the update
    // meets b first on its walk.
    call("instance_deactivate_object", d);
    call("instance_deactivate_object", b);
    UpdateActiveLists();
    EXPECT_EQ(Members(m_room->m_Active), (InstanceSeq{a, c}));
    EXPECT_EQ(Members(m_room->m_Deactive), (InstanceSeq{b, d}));

    // Reactivated ones join the end first, in deactivated-list order; then
    // the active list gives up its newly deactivated members.
    call("instance_activate_object", d);
    call("instance_deactivate_object", a);
    call("instance_activate_object", b);
    // From active a, c and deactivated b, d: the first walk appends b and d, giving a, c, b, d;
    // the second takes out a, leaving c, b, d.
    UpdateActiveLists();
    EXPECT_EQ(Members(m_room->m_Active), (InstanceSeq{c, b, d}));
    EXPECT_EQ(Members(m_room->m_Deactive), (InstanceSeq{a}));
}

TEST_F(RoomInstances, OnlyMoreThan250DeadInstancesRebuildTheCollisionIndex)
{
    struct Case {
        int32_t dead;
        uint64_t rebuilds;
    };
    // The two cases sit on either side of the limit: 250 dead instances leave the index alone, 251
    // rebuild it once.
    for (const Case& c : {Case{250, 0}, Case{251, 1}}) {
        std::vector<CInstance*> dying;
        for (int32_t i = 0; i < c.dead; ++i) dying.push_back(Create());
        // Made after the dying ones, so the removal has to unlink everything in front of it and
        // leave it as the list's first member.
        CInstance* survivor = Create();
        for (CInstance* instance : dying) Instance_Destroy(instance, instance, -1, false, false);
        // The rebuild counter keeps running, so only its growth over this one call is compared.
        const uint64_t before = g_CollisionTreeRebuildCount;
        m_room->RemoveDeadInstances();
        EXPECT_EQ(g_CollisionTreeRebuildCount - before, c.rebuilds) << c.dead;
        EXPECT_EQ(Members(m_room->m_Active), (InstanceSeq{survivor})) << c.dead;
        EXPECT_EQ(Instance_FindById(dying.front()->i_id), nullptr);
        EXPECT_EQ(g_DestroyedInstanceCount, 0);
        // Removes the survivor, so that the second case starts from an empty active list and again
        // expects a single member.
        m_room->ClearActiveInstances();
    }
}

TEST_F(RoomInstances, DestroyPendingInstancesGoOnceTheirFrameIsPastTheThreshold)
{
    Run_SetCurrentFrame(10);
    Run_SetConfirmedFrame(5);
    struct Case {
        int64_t frame;
        bool goesUnforced;  // destroy frame below the confirmed frame
        bool goesForced;    // destroy frame at most the current frame
    };
    // With current frame 10 and confirmed frame 5, the unforced pass takes only frame 4, as 5 is
    // not below 5. The forced pass takes 5 and 10 as well, and 11 stays.
    const Case cases[] = {{4, true, true}, {5, false, true}, {10, false, true}, {11, false, false}};
    std::vector<CInstance*> pending;
    for (const Case& c : cases) {
        CInstance* instance = Create();
        instance->m_Instflags |= INSTANCE_DESTRUCTION_PENDING;
        instance->m_destroyFrame = c.frame;
        // The flag and the frame are set by hand here, so the counter has to be raised by hand
        // too; the removals lower it again.
        ++g_PendingDestroyCount;
        pending.push_back(instance);
    }
    // The unforced pass has to come first, since the forced one would also take the instances that
    // pass is expected to leave.
    for (bool forced : {false, true}) {
        m_room->RemoveDeadInstances(forced);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const bool gone = forced ? cases[i].goesForced : cases[i].goesUnforced;
            EXPECT_EQ(m_room->m_Active.Contains(pending[i]), !gone) << cases[i].frame << (forced ? " forced" : "");
        }
    }
    // Four were pending and three have gone; the one for frame 11 remains.
    EXPECT_EQ(g_PendingDestroyCount, 1);
}

TEST_F(RoomInstances, CreationVariantsAndTheManagedGuard)
{
    // Without a layer no instance is made: the call returns null and the active list stays empty.
    EXPECT_EQ(m_room->CreateInstanceOnLayer(0, 0, nullptr, OBJ_PLAIN), nullptr);
    EXPECT_EQ(m_room->m_Active.count, 0);

    CInstance* plain = m_room->CreateInstance(4, 5, OBJ_PLAIN);
    EXPECT_EQ(Instance_FindById(plain->i_id), plain);
    CInstance* managed = Create(OBJ_MANAGED);
    EXPECT_NE(managed->m_Instflags & INSTANCE_MANAGED, 0u);

    // A guard count above zero refuses managed objects, and g_ErrorsThrow makes the refusal an
    // exception the test can catch. If nothing were thrown, the message would stay empty and the
    // search below would fail.
    g_ManagedGuardCount = 1;
    g_ErrorsThrow = true;
    std::string message;
    try {
        Create(OBJ_MANAGED);
    } catch (OVQWLException& exception) {
        message = OVQWLException_GetMessage(exception);
        // The catcher owns the value the exception carries and has to release it once the message
        // is read.
        RValue_Release(&exception.value);
    }
    EXPECT_NE(message.find("Unable to create managed object during draw or destroy event and before the rollback "
                           "start event. No error"),
              std::string::npos)
        << message;
    // The refused instance used up an id: the next one skips it.
    CInstance* next = Create(OBJ_PLAIN);
    EXPECT_EQ(next->i_objectindex, OBJ_PLAIN);  // other objects are made as ever
    // If the managed instance has id n, the refused one used n + 1, so this one gets n + 2.
    EXPECT_EQ(next->i_id, managed->i_id + 2);
    EXPECT_EQ(m_room->m_Active.count, 3);
}

TEST_F(RoomInstances, RemovalFromTheRoom)
{
    CInstance* active = Create();
    CInstance* held = Create();
    Instance_Deactivate(held);
    m_room->UpdateActiveLists();

    // With the membership test, an instance whose flag names the other list changes no list.
    held->m_Instflags &= ~INSTANCE_DEACTIVATED;
    m_room->RemoveInstance(held, false, false, true);
    EXPECT_EQ(m_room->m_Deactive.count, 1);
    EXPECT_EQ(m_room->m_Active.count, 1);
    // Makes the flag agree again with the list that holds the instance before the lists are
    // cleared.
    held->m_Instflags |= INSTANCE_DEACTIVATED;

    // Clearing the active list also takes its members off the pending lists.
    Instance_Deactivate(active);
    // No update has run since the switch, so the instance is still in the active list and also
    // waits in the change list.
    ASSERT_EQ(g_ActivationChangeList.count, 1);
    m_room->ClearActiveInstances();
    EXPECT_EQ(m_room->m_Active.count, 0);
    EXPECT_EQ(g_ActivationChangeList.count, 0);
    EXPECT_EQ(Instance_FindById(active->i_id), nullptr);
    m_room->ClearDeactivatedInstances();
    EXPECT_EQ(m_room->m_Deactive.first, nullptr);
}

TEST_F(RoomInstances, EffectLayerAndSequenceElementIds)
{
    m_room->AddEffectLayerId(7);
    m_room->AddEffectLayerId(8);
    // An effect layer id is kept once: this second 7 adds nothing.
    m_room->AddEffectLayerId(7);
    m_room->AddEffectLayerId(9);
    EXPECT_EQ(m_room->m_EffectLayerIds, (std::vector<int32_t>{7, 8, 9}));
    m_room->RemoveEffectLayerId(42);
    // From 7, 8, 9 the last entry, 9, moves into the first place, giving 9, 8. The order of the
    // ids is therefore not kept, and removing the unknown 42 changed nothing.
    m_room->RemoveEffectLayerId(7);  // the last entry fills the gap
    EXPECT_EQ(m_room->m_EffectLayerIds, (std::vector<int32_t>{9, 8}));

    // Sequence element ids may repeat, unlike layer ids. Removing 3 from 3, 3, 4 takes only the
    // first one, and the 4 from the end fills its place, leaving 4, 3.
    for (int32_t id : {3, 3, 4}) m_room->AddSequenceElementId(id);
    m_room->RemoveSequenceElementId(3);
    EXPECT_EQ(m_room->m_SequenceElementIds, (std::vector<int32_t>{4, 3}));
}

}  // namespace
