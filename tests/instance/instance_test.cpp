/*
 * Checks how instances are built, numbered, found, moved between lists and collected, using a
 * small game written for the purpose and one current room. Tests make instances either through the
 * room, which numbers and registers them, or loose, with an id of the test's choosing. Changes of
 * object, activation and removal take effect in two stages: a call marks or queues the instance,
 * and a later update moves it between the object lists and room lists. The tests therefore look at
 * the global queues and flags both before and after that update. Whatever a test takes out of the
 * room must either be handed to the fixture's loose list or be collected on the spot, exactly
 * once.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_registry.h"
#include "runner/core/object/weak_ref.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace instance_test {

// Each value is the object's position in the game's object list, so TestGame must fill in every
// one. OBJECT_COUNT gives the size and stays last.
enum TestObject : int32_t { PLAIN, WALL, KEPT, PARENT, CHILD_A, CHILD_B, SOLID_C, OBJECT_COUNT };

gamedata::ObjectDescription Described(const char* name)
{
    gamedata::ObjectDescription object;
    object.name = name;
    return object;
}

// The objects differ in just the settings the tests tell apart: WALL has a sprite but no mask,
// KEPT a mask but no sprite, and SOLID_C has both. CHILD_A and CHILD_B share PARENT, which gives
// the tree lists something to hold.
gamedata::GameDescription TestGame()
{
    gamedata::GameDescription game;
    game.header.name = "instances";
    game.objects.resize(OBJECT_COUNT);
    game.objects[PLAIN] = Described("obj_plain");
    auto wall = Described("obj_wall");
    wall.sprite = 3;
    wall.mask = -1;
    wall.depth = 10;
    wall.solid = true;
    game.objects[WALL] = wall;
    auto kept = Described("obj_kept");
    kept.visible = false;
    kept.persistent = true;
    kept.managed = true;
    kept.mask = 5;
    kept.depth = -20;
    game.objects[KEPT] = kept;
    game.objects[PARENT] = Described("obj_parent");
    auto childA = Described("obj_a");
    childA.parent = PARENT;
    childA.depth = 4;
    game.objects[CHILD_A] = childA;
    auto childB = Described("obj_b");
    childB.parent = PARENT;
    game.objects[CHILD_B] = childB;
    auto solidC = Described("obj_c");
    solidC.solid = true;
    solidC.sprite = 7;
    solidC.mask = 2;
    game.objects[SOLID_C] = solidC;
    return game;
}

// Walks the list and compares pointers. It stops at the first match, so an element linked twice
// looks the same as one linked once; tests that care also check the list's count.
template <typename T>
bool Holds(const SLinkedList<T>& list, const T* element)
{
    for (auto* node = list.head; node != nullptr; node = node->next)
        if (node->element == element) return true;
    return false;
}

bool OwnListHolds(int32_t object, const CInstance* instance)
{
    return Holds(Object_Get(object)->m_ownInstances, instance);
}

// An object's tree list takes in instances of its children: one made from CHILD_A is found in
// PARENT's tree list. Like OwnListHolds, this needs an object index that exists, as the record is
// used without a null check.
bool TreeListHolds(int32_t object, const CInstance* instance)
{
    return Holds(Object_Get(object)->m_treeInstances, instance);
}

// The collector's way of disposing of an instance.
void Collect(CInstance* instance)
{
    instance->PreFree();
    OVObjectBase_Free(instance, false);
}

// Looks the variable up by name and creates it when absent, so a misspelt name gives a fresh cell
// and not a null pointer.
RValue* Variable(CInstance* instance, const char* name)
{
    return OVObjectBase_GetOrCreateVar(instance, Variable_InstanceIdByName(nullptr, name));
}

// A loaded game with the objects above and a current room.
class Instances : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        ASSERT_TRUE(test_support::LoadWriterGame(TestGame()));
        // SOLID_C is the last object, so finding it shows that the list was loaded to its end.
        ASSERT_NE(Object_Get(SOLID_C), nullptr);

        // The counter holds the last id given out. Setting it one below the first id makes the
        // next instance receive INSTANCE_FIRST_ID, whatever earlier tests used up.
        Instance_SetLastId(INSTANCE_FIRST_ID - 1);
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
    }

    void TearDown() override
    {
        // The instances are gathered while the room still exists, because its lists are the only
        // way to reach them. An instance that is both in the room and in m_loose would be
        // collected twice.
        std::vector<CInstance*> instances = m_loose;
        for (RoomInstanceList* list : {&m_room->m_Active, &m_room->m_Deactive})
            for (CInstance* instance = list->first; instance != nullptr; instance = instance->m_pNext)
                instances.push_back(instance);
        m_room.reset();
        // Destroying the current room has to clear the global pointer to it, or it would dangle
        // into the next test.
        EXPECT_EQ(g_RunRoom, nullptr);
        // The room does not free its instances, so they are collected here, while the game data
        // they refer to is still loaded.
        for (CInstance* instance : instances) Collect(instance);
        GameData_Release();
    }

    // The depth given here, 0 by default, is the one the instance gets, even if its object states
    // another.
    CInstance* Create(int32_t object, float depth = 0.0f)
    {
        return m_room->CreateInstanceAtDepth(16.0f, 32.0f, depth, object);
    }

    // Built but not in the room; collected at the end of the test.
    CInstance* Loose(int32_t object, int32_t id)
    {
        // The last constructor argument is true, and the instance joins its object's lists. It
        // does not enter the id table: a test that wants to find it by id has to insert it.
        m_loose.push_back(new CInstance(8.0f, 24.0f, id, object, true));
        return m_loose.back();
    }

    std::unique_ptr<CRoom> m_room;
    // What the fixture must collect besides the room's own instances. Tests add those they removed
    // from the room and take out those they collect themselves.
    std::vector<CInstance*> m_loose;
};

TEST_F(Instances, NewInstancesTakeTheirObjectsSettings)
{
    // The one flag that is set even when there is no object record to take settings from.
    constexpr uint32_t kBase = INSTANCE_DRAWN_BY_SEQUENCE;
    struct Case {
        int32_t object;
        bool hasRecord;
        int32_t objectIndex, sprite, mask;
        float depth;
        uint32_t flags;
    } cases[] = {
        {WALL, true, WALL, 3, -1, 10, kBase | INSTANCE_VISIBLE | INSTANCE_SOLID | INSTANCE_BBOX_DIRTY},
        {PLAIN, true, PLAIN, -1, -1, 0, kBase | INSTANCE_VISIBLE | INSTANCE_BBOX_DIRTY},
        {KEPT, true, KEPT, -1, 5, -20, kBase | INSTANCE_PERSISTENT | INSTANCE_MANAGED | INSTANCE_BBOX_DIRTY},
        // No such object: no record, and nothing taken from one.
        {99, false, 99, -1, -1, 0, kBase},
        {-1, false, 0, -1, -1, 0, kBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "object " << c.object);
        CInstance* instance = Loose(c.object, 555);
        EXPECT_EQ(instance->m_pObject != nullptr, c.hasRecord);
        // An index of -1 ends up as 0 while 99 is kept as given, so the stored index does not tell
        // whether the object exists; m_pObject does.
        EXPECT_EQ(instance->i_objectindex, c.objectIndex);
        EXPECT_EQ(instance->i_spriteindex, c.sprite);
        EXPECT_EQ(instance->i_maskindex, c.mask);
        EXPECT_EQ(instance->i_depth, c.depth);
        // The whole flag word is compared, so an unexpected extra flag fails too. Without an
        // object record not even the dirty box flag is set.
        EXPECT_EQ(instance->m_Instflags, c.flags);
        // Without a record there is no list to look in, and OwnListHolds would use a null pointer.
        if (c.hasRecord) {
            EXPECT_TRUE(OwnListHolds(c.object, instance));
        }

        EXPECT_EQ(instance->i_id, 555);
        EXPECT_EQ(instance->i_gravitydir, 270.0f);
        for (int32_t alarm : instance->timer) EXPECT_EQ(alarm, -1);
        EXPECT_EQ(instance->i_xstart, 8.0f);
        EXPECT_EQ(instance->i_yprevious, 24.0f);
        EXPECT_EQ(instance->i_imagescalex, 1.0f);
        EXPECT_EQ(instance->m_layerId, -1);
        EXPECT_EQ(instance->pPath, nullptr);
        EXPECT_EQ(instance->m_objectKind, OBJECT_KIND_INSTANCE);
        ASSERT_NE(instance->m_pPrototype, nullptr);
        EXPECT_STREQ(instance->m_pPrototype->m_pClassName, "[[Instance]]");
        // Stops the test on a negative slot, which must not be used as an array index on the next
        // line.
        ASSERT_GE(instance->m_registryIndex, 0);
        EXPECT_EQ(g_ObjectRegistry.slots[instance->m_registryIndex], instance);
    }
    EXPECT_EQ(m_loose[0]->m_pPrototype, m_loose[1]->m_pPrototype);  // one shared prototype
}

TEST_F(Instances, IdsCountUpFromTheFirstIdAndFindInstancesUntilTheyLeaveTheRoom)
{
    CInstance* first = Create(PLAIN);
    CInstance* second = Create(WALL, 7.0f);
    EXPECT_EQ(first->i_id, INSTANCE_FIRST_ID);
    EXPECT_EQ(second->i_id, INSTANCE_FIRST_ID + 1);
    EXPECT_EQ(second->i_depth, 7.0f);  // the room's depth, not the object's
    EXPECT_EQ(m_room->m_Active.count, 2);
    EXPECT_EQ(m_room->m_Active.first, first);
    EXPECT_EQ(m_room->m_Active.last, second);

    // Ids need not follow on.
    Instance_SetLastId(INSTANCE_FIRST_ID + 511);
    // This id is exactly 512 above the first one, so the two agree in their low nine bits. A table
    // that picks its place from those bits must still tell them apart by the full id.
    CInstance* sameBucket = Create(PLAIN);
    ASSERT_EQ(sameBucket->i_id, INSTANCE_FIRST_ID + 512);

    struct Lookup {
        int32_t id;
        CInstance* found;
    } lookups[] = {{INSTANCE_FIRST_ID, first},
                   {INSTANCE_FIRST_ID + 1, second},
                   {INSTANCE_FIRST_ID + 512, sameBucket},
                   {INSTANCE_FIRST_ID + 2, nullptr},
                   {0, nullptr},
                   {-1, nullptr},
                   {-4, nullptr},
                   {INT_MIN, nullptr}};
    // Besides ids that were given out, this asks for one not yet used, for zero and for negative
    // numbers down to INT_MIN, which all have to give null.
    for (const Lookup& lookup : lookups) EXPECT_EQ(Instance_FindById(lookup.id), lookup.found) << lookup.id;

    // Destroyed instances leave at the next removal, from either list.
    Instance_Deactivate(second);
    // Deactivation only queues the instance. After this call it is in the deactivated list, so the
    // removal below has one dead instance in each list.
    m_room->UpdateActiveLists();
    ASSERT_EQ(m_room->m_Deactive.first, second);
    first->m_Instflags |= INSTANCE_DESTROYED;
    second->m_Instflags |= INSTANCE_DESTROYED;
    g_DestroyedInstanceCount = 2;  // as the destroy operation counts them
    m_room->RemoveDeadInstances();
    // The room no longer reaches these two, so the fixture has to be told about them or they would
    // never be collected.
    m_loose.push_back(first);
    m_loose.push_back(second);
    EXPECT_EQ(Instance_FindById(INSTANCE_FIRST_ID), nullptr);
    EXPECT_EQ(Instance_FindById(INSTANCE_FIRST_ID + 1), nullptr);
    EXPECT_EQ(Instance_FindById(INSTANCE_FIRST_ID + 512), sameBucket);
    EXPECT_EQ(m_room->m_Active.count, 1);
    EXPECT_EQ(m_room->m_Deactive.count, 0);
    EXPECT_FALSE(OwnListHolds(PLAIN, first));
    // Removal also cuts the link to the object, in step with leaving that object's list.
    EXPECT_EQ(first->m_pObject, nullptr);

    // Ids are never reused.
    EXPECT_EQ(Create(PLAIN)->i_id, INSTANCE_FIRST_ID + 513);
}

// The id table grows with the room: thousands of ids, scattered and dense,
// are all found, and an id held by two instances at once (a carried instance
// meeting its room's copy) finds them in the order they came in.
TEST_F(Instances, TheIdTableFindsEveryIdOfALargeRoomAndKeepsTwiceHeldIdsInOrder)
{
    std::vector<CInstance*> many;
    for (int32_t i = 0; i < 3000; ++i) {
        // The first 1500 ids are consecutive; the rest are 977 apart, starting at 1500 * 977 =
        // 1465500 above the first id. The two ranges cannot overlap, so every id is unique.
        many.push_back(Loose(PLAIN, i < 1500 ? INSTANCE_FIRST_ID + i : INSTANCE_FIRST_ID + i * 977));
        InstanceIdMap_Insert(many.back());
    }
    for (CInstance* instance : many) ASSERT_EQ(Instance_FindById(instance->i_id), instance) << instance->i_id;
    // One past the dense range and far below the scattered one, so nobody holds this id even
    // though its neighbour is present.
    EXPECT_EQ(Instance_FindById(INSTANCE_FIRST_ID + 1500), nullptr);
    // Removes the entries at even positions. The loop after it checks that each removed id is gone
    // and that its neighbours can still be reached.
    for (size_t i = 0; i < many.size(); i += 2) InstanceIdMap_Remove(many[i]->i_id);
    for (size_t i = 0; i < many.size(); ++i)
        ASSERT_EQ(Instance_FindById(many[i]->i_id), i % 2 == 0 ? nullptr : many[i]) << many[i]->i_id;

    CInstance* held = Loose(PLAIN, 42);
    CInstance* carried = Loose(PLAIN, 42);
    InstanceIdMap_Insert(held);
    InstanceIdMap_Insert(carried);
    EXPECT_EQ(Instance_FindById(42), held);
    // Removing an id takes out one holder, the one that came in first, and the later holder then
    // answers to it.
    InstanceIdMap_Remove(42);
    EXPECT_EQ(Instance_FindById(42), carried);
    InstanceIdMap_Remove(42);
    EXPECT_EQ(Instance_FindById(42), nullptr);
    InstanceIdMap_Remove(42);  // absent: nothing happens

    // The purge forgets every id, and the table works again afterwards.
    InstanceIdMap_Purge();
    // Position 1 is odd, so this id survived the removals above and only the purge can have
    // dropped it.
    EXPECT_EQ(Instance_FindById(many[1]->i_id), nullptr);
    InstanceIdMap_Insert(held);
    EXPECT_EQ(Instance_FindById(42), held);
    // These instances never were in the room, so the table is emptied here, before the fixture
    // collects the instance it still points to.
    InstanceIdMap_Purge();
}

TEST_F(Instances, ChangingObjectTwiceBeforeTheListUpdateEndsInTheFinalObjectsListsOnly)
{
    // A depth of 9 differs from both CHILD_A's 4 and SOLID_C's 0, so the check further down can
    // tell whether a change of object touched it.
    CInstance* instance = Create(CHILD_A, 9.0f);
    ASSERT_TRUE(TreeListHolds(PARENT, instance));

    Instance_ChangeObject(instance, CHILD_B);
    Instance_ChangeObject(instance, SOLID_C);
    // Until the update the instance stays where loops over objects find it.
    EXPECT_TRUE(OwnListHolds(CHILD_A, instance));
    EXPECT_FALSE(OwnListHolds(CHILD_B, instance));
    EXPECT_FALSE(OwnListHolds(SOLID_C, instance));
    // Two changes leave one queue entry; the second only replaces the object the instance will end
    // up with.
    EXPECT_EQ(g_RelinkList.count, 1);
    EXPECT_NE(instance->m_Instflags & INSTANCE_QUEUED_FOR_RELINK, 0u);
    // The new object's settings apply at once, except depth.
    EXPECT_EQ(instance->m_pObject, Object_Get(SOLID_C));
    EXPECT_EQ(instance->i_spriteindex, 7);
    EXPECT_EQ(instance->i_maskindex, 2);
    EXPECT_NE(instance->m_Instflags & INSTANCE_SOLID, 0u);
    EXPECT_EQ(instance->i_depth, 9.0f);

    // By now m_pObject already points to SOLID_C, yet the instance must be unlinked from CHILD_A
    // and PARENT, where it is really listed, and never pass through CHILD_B.
    Instance_ApplyRelinkList();
    for (int32_t object : {CHILD_A, CHILD_B}) EXPECT_FALSE(OwnListHolds(object, instance)) << object;
    EXPECT_FALSE(TreeListHolds(PARENT, instance));
    EXPECT_TRUE(OwnListHolds(SOLID_C, instance));
    // The count shows that the instance was linked once, which a search of the list cannot.
    EXPECT_EQ(Object_Get(SOLID_C)->m_ownInstances.count, 1);
    EXPECT_EQ(instance->m_Instflags & INSTANCE_QUEUED_FOR_RELINK, 0u);
    EXPECT_EQ(g_RelinkList.count, 0);
}

TEST_F(Instances, InstancesLeavingWithAChangeOfObjectPendingLeaveTheOldObjectsLists)
{
    CInstance* removed = Create(CHILD_A);
    CInstance* collected = Loose(CHILD_A, 777);
    // Both instances are still listed under CHILD_A but already point to SOLID_C. Leaving must go
    // by the actual listing, or entries would stay behind in the old lists.
    for (CInstance* instance : {removed, collected}) Instance_ChangeObject(instance, SOLID_C);

    removed->m_Instflags |= INSTANCE_DESTROYED;
    g_DestroyedInstanceCount = 1;
    m_room->RemoveDeadInstances();
    m_loose.push_back(removed);
    // The loose list holds collected, then removed, so erasing its first entry leaves just removed
    // to the fixture.
    m_loose.erase(m_loose.begin());  // collected here, not by the fixture
    Collect(collected);

    EXPECT_EQ(Object_Get(CHILD_A)->m_ownInstances.count, 0);
    EXPECT_EQ(Object_Get(PARENT)->m_treeInstances.count, 0);
    EXPECT_EQ(Object_Get(SOLID_C)->m_ownInstances.count, 0);
    // An entry left in the queue would point to a freed instance when the next update runs.
    EXPECT_EQ(g_RelinkList.count, 0);
}

TEST_F(Instances, ActivationIsQueuedOnceAndAppliedByTheListUpdate)
{
    CInstance* instance = Create(WALL);
    CInstance* other = Create(WALL);
    // Creating instances may already have raised these flags. Clearing them lets the checks below
    // see only what activation and deactivation do.
    g_ActiveSnapshotChanged = g_DeactivatedSnapshotChanged = false;

    Instance_Activate(instance);  // never deactivated: nothing to do
    EXPECT_EQ(g_ActivationChangeList.count, 0);
    EXPECT_FALSE(g_ActiveSnapshotChanged);

    Instance_Deactivate(instance);
    EXPECT_EQ(g_ActivationChangeList.count, 1);
    EXPECT_TRUE(g_ActiveSnapshotChanged && g_DeactivatedSnapshotChanged);
    g_ActiveSnapshotChanged = g_DeactivatedSnapshotChanged = false;
    // The instance is already marked, so a repeat must neither queue it again nor report a change.
    Instance_Deactivate(instance);
    EXPECT_EQ(g_ActivationChangeList.count, 1);
    EXPECT_FALSE(g_ActiveSnapshotChanged || g_DeactivatedSnapshotChanged);

    m_room->UpdateActiveLists();
    EXPECT_EQ(g_ActivationChangeList.count, 0);
    EXPECT_EQ(m_room->m_Active.first, other);
    EXPECT_EQ(m_room->m_Active.count, 1);
    EXPECT_EQ(m_room->m_Deactive.first, instance);
    EXPECT_NE(instance->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST, 0u);
    // A deactivated instance leaves its object's list, so loops over WALL pass it by, but it can
    // still be found by its id.
    EXPECT_FALSE(OwnListHolds(WALL, instance));
    EXPECT_EQ(Instance_FindById(instance->i_id), instance);

    // Held in the deactivated list: deactivating again has nowhere to move it.
    Instance_Deactivate(instance);
    // Membership of the deactivated list is what counts here; the earlier repeat was turned away
    // while the instance was still in the active list.
    EXPECT_EQ(g_ActivationChangeList.count, 0);

    Instance_Activate(instance);
    EXPECT_EQ(g_ActivationChangeList.count, 1);
    EXPECT_TRUE(g_ActiveSnapshotChanged);
    m_room->UpdateActiveLists();
    EXPECT_EQ(m_room->m_Deactive.count, 0);
    // The instance was first in the room before, and comes back at the end, behind other.
    EXPECT_EQ(m_room->m_Active.last, instance);
    EXPECT_EQ(instance->m_Instflags & (INSTANCE_DEACTIVATED | INSTANCE_IN_DEACTIVATED_LIST), 0u);
    EXPECT_TRUE(OwnListHolds(WALL, instance));

    // Switched back before the update: queued, but nothing moves.
    Instance_Deactivate(other);
    Instance_Activate(other);
    m_room->UpdateActiveLists();
    // The update compares the flag with the list the instance is in. Both say active again, so the
    // queue entry is dropped without a move.
    EXPECT_EQ(m_room->m_Active.count, 2);
    EXPECT_EQ(other->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST, 0u);

    // The flag alone, without queueing.
    g_ActiveSnapshotChanged = false;
    // Sets the flag and reports the change, but with nothing queued the instance stays in its
    // present room list.
    Instance_SetDeactivated(other, true);
    EXPECT_EQ(g_ActivationChangeList.count, 0);
    EXPECT_TRUE(g_ActiveSnapshotChanged);
    EXPECT_NE(other->m_Instflags & INSTANCE_DEACTIVATED, 0u);
}

TEST_F(Instances, ACopySharesVariablesAndKeepsItsOwnIdWithoutTheLayerFlag)
{
    CInstance* source = Create(WALL);
    RValue_SetString(Variable(source, "copied_name"), "shared text");
    RValue_AssignReal(Variable(source, "copied_hits"), 3);
    source->m_Instflags |= INSTANCE_ON_LAYER | INSTANCE_CREATED;
    source->m_layerId = 12;
    source->timer[4] = 30;
    source->i_x = 100.0f;
    InstancePathRecord* path = source->Path();
    path->i_pathindex = 2;
    path->i_pathposition = 1.5f;
    path->i_pathscale = 3.0f;
    path->i_pathxstart = 40.0f;
    path->i_pathystart = 50.0f;
    // Kept to compare addresses later: equal text alone would not show that the copy shares the
    // string.
    const RefString* text = Variable(source, "copied_name")->str;

    // What instance_copy does.
    const int32_t newId = Instance_NextId();
    auto* copy = new CInstance(source->i_x, source->i_y, newId, source->i_objectindex, true);
    Instance_CopyFrom(copy, source, true);
    // The id is set after the copy, so that newId is what the room files the instance under,
    // whatever the copying did to the field.
    copy->i_id = newId;
    // The source's flag speaks of the source's place on a layer. It is cleared before AddInstance
    // so that the room finds a place for the copy itself.
    copy->m_Instflags &= ~INSTANCE_ON_LAYER;
    m_room->AddInstance(copy);

    EXPECT_EQ(Instance_FindById(newId), copy);
    EXPECT_EQ(Instance_FindById(source->i_id), source);
    // The room has no layer 12: the copy goes to the layer of its depth.
    EXPECT_NE(copy->m_Instflags & INSTANCE_ON_LAYER, 0u);
    EXPECT_NE(copy->m_Instflags & INSTANCE_CREATED, 0u);
    EXPECT_NE(copy->m_layerId, 12);
    EXPECT_EQ(copy->m_layerId, Room_GetInstanceLayerId(m_room.get(), newId));
    EXPECT_EQ(copy->timer[4], 30);
    EXPECT_EQ(copy->i_x, 100.0f);
    EXPECT_TRUE(OwnListHolds(WALL, copy));
    EXPECT_TRUE(OwnListHolds(WALL, source));

    RValue* copiedName = Variable(copy, "copied_name");
    EXPECT_NE(copiedName, Variable(source, "copied_name"));  // a cell of its own
    ASSERT_EQ(RValue_Kind(copiedName), VALUE_STRING);
    EXPECT_EQ(copiedName->str, text);  // the same text, one more holder
    // One holder is the source's variable, the other the copy's.
    EXPECT_EQ(text->m_refCount, 2);
    EXPECT_EQ(Variable(copy, "copied_hits")->real, 3.0);
    RValue_AssignReal(Variable(copy, "copied_hits"), 4);
    // Assigning 4 to the copy's cell leaves the source at 3: text is shared, cells are not.
    EXPECT_EQ(Variable(source, "copied_hits")->real, 3.0);

    ASSERT_NE(copy->pPath, nullptr);
    EXPECT_EQ(copy->pPath->i_pathindex, 2);
    // The source's position of 1.5 is beyond the end of a path and is cut to 1 on the way over.
    EXPECT_EQ(copy->pPath->i_pathposition, 1.0f);  // kept in [0, 1]
    EXPECT_EQ(copy->pPath->i_pathscale, 3.0f);
    EXPECT_EQ(copy->pPath->i_pathxstart, 0.0f);  // the start point is not copied
    EXPECT_EQ(copy->pPath->i_pathystart, 0.0f);

    // Collecting the copy gives its holder of the text back.
    copy->m_Instflags |= INSTANCE_DESTROYED;
    g_DestroyedInstanceCount = 1;
    m_room->RemoveDeadInstances();
    // The copy has left the room and is collected right here, so it is not added to the loose
    // list.
    Collect(copy);
    EXPECT_EQ(text->m_refCount, 1);
}

TEST_F(Instances, ThePathRecordMadeByAFirstWriteIsZeroSaveItsIndexesAndTimelineSpeed)
{
    CInstance* instance = Create(PLAIN);
    // Reading the pointer does not make a record; the first call of Path() does, and later calls
    // return the same one.
    EXPECT_EQ(instance->pPath, nullptr);
    instance->Path()->i_pathspeed = 4.0f;
    const InstancePathRecord& path = *instance->pPath;
    EXPECT_EQ(path.i_pathscale, 0.0f);
    EXPECT_EQ(path.i_pathindex, -1);
    EXPECT_EQ(path.i_timelineindex, -1);
    EXPECT_EQ(path.i_timelinespeed, 1.0f);
    EXPECT_EQ(path.i_pathspeed, 4.0f);
    EXPECT_EQ(instance->Path(), &path);
}

TEST_F(Instances, CollectingAnInstanceTakesItOutOfEveryListAndClearsWeakReferences)
{
    CInstance* instance = Loose(CHILD_A, 888);
    // Leaves the instance waiting in the activation queue. With the depth queue, the object lists
    // and a weak reference it is now held in every place that collecting has to clear.
    Instance_Deactivate(instance);
    g_DepthChangeList.AppendUnique(instance);
    auto* weakRef = new CWeakRef();
    CWeakRef_SetTarget(weakRef, instance);
    OVObjectBase_AddWeakRef(instance, weakRef);
    // Read beforehand, because the instance must not be touched once it has been collected.
    const int32_t slot = instance->m_registryIndex;

    // The instance is collected by hand next, so the fixture must forget it first.
    m_loose.clear();
    Collect(instance);
    EXPECT_EQ(weakRef->m_pTarget, nullptr);
    EXPECT_EQ(g_ActivationChangeList.count, 0);
    EXPECT_EQ(g_DepthChangeList.count, 0);
    EXPECT_EQ(Object_Get(CHILD_A)->m_ownInstances.count, 0);
    EXPECT_EQ(Object_Get(PARENT)->m_treeInstances.count, 0);
    EXPECT_EQ(g_ObjectRegistry.slots[slot], nullptr);
    // Clearing the target does not free the weak reference itself; the test made it and disposes
    // of it.
    OVObjectBase_Free(weakRef, false);
}

}  // namespace instance_test
