/*
 * Checks the spatial index behind collision queries against small rooms built by the fixture:
 * which instances it holds, how changes reach it, which route a query target takes, and what the
 * query callbacks answer. A move does not touch the tree at once; it puts the instance on
 * g_CollisionUpdateList, and CollisionTree_FlushUpdates carries it into the tree, so a test that
 * moves something must flush before it searches. The tree, the update and candidate lists and
 * g_CollisionAllObjects are globals, which is why tests clear or flush them before looking at the
 * effect of a single step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "runner/instance/collision/instance_collision.h"
#include "tests/instance/collision/collision_test_support.h"

namespace collision_tree_test {

using namespace collision_test;

// The helpers come in two kinds: those that search the global tree are static, while
// DirectRectangle walks m_room and so needs the fixture. Comparing the two kinds tests the index
// against an answer that does not depend on it.
class CollisionTree : public CollisionFixture {
protected:
    // Every entry whose box overlaps, as the index holds them (duplicates kept).
    static std::vector<CInstance*> Entries(const RTreeBox& box)
    {
        std::vector<CInstance*> found;
        // The lambda captures nothing, so the vector travels through the void pointer. It returns
        // true after each entry to keep the search going; a callback that stops early would hide
        // duplicates and later entries.
        g_CollisionTree->Search(
            box,
            [](CInstance* instance, void* list) {
                static_cast<std::vector<CInstance*>*>(list)->push_back(instance);
                return true;
            },
            &found);
        return found;
    }
    // Searches with the tree's own covering box, which every entry overlaps, so nothing can be
    // missed however far out it lies.
    static std::vector<CInstance*> AllEntries() { return Entries(g_CollisionTree->Cover()); }
    // Tells a single entry from a leftover second one: 1 is the healthy answer for an indexed
    // instance, 2 would mean a move added the new box without taking out the old.
    static int32_t EntriesOf(const CInstance* instance)
    {
        const std::vector<CInstance*> all = AllEntries();
        return static_cast<int32_t>(std::count(all.begin(), all.end(), instance));
    }

    // Makes results comparable whatever order the tree yields them in. Duplicates collapse here,
    // so a test that cares about them uses EntriesOf or the plain vector.
    static std::set<CInstance*> Sorted(const std::vector<CInstance*>& instances)
    {
        return {instances.begin(), instances.end()};
    }

    // Stores the corners as given, without ordering them. The results pointer may be null, in
    // which case the query stops at its first hit and leaves it in firstHit. Fields not set here
    // keep their defaults, so callers add self or notMe themselves.
    static CollisionQuery Rectangle(int32_t target, float x1, float y1, float x2, float y2,
                                    std::vector<CInstance*>* results)
    {
        CollisionQuery query;
        query.target = target;
        query.x1 = x1;
        query.y1 = y1;
        query.x2 = x2;
        query.y2 = y2;
        query.results = results;
        return query;
    }

    // The rectangle query the index route answers, with every hit listed.
    static std::set<CInstance*> IndexRectangle(int32_t target, float x1, float y1, float x2, float y2)
    {
        // Without this the tree would still hold the boxes from before the latest moves.
        CollisionTree_FlushUpdates();
        std::vector<CInstance*> hits;
        CollisionQuery query = Rectangle(target, x1, y1, x2, y2, &hits);
        // The tree's box needs its low corner first, so reversed corners are swapped for the
        // search: (-40, -40) to (-45, -45) searches from -45 to -40. The query keeps the unordered
        // corners, so the callback has to cope with them too.
        g_CollisionTree->Search({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)},
                                CollisionQuery_Rectangle, &query);
        return Sorted(hits);
    }

    // The same answered by testing every live instance of the room.
    std::set<CInstance*> DirectRectangle(float x1, float y1, float x2, float y2) const
    {
        std::set<CInstance*> hits;
        // Liveness is tested per instance because one flagged as destroyed can still be linked in
        // this list.
        for (CInstance* instance = m_room->m_Active.first; instance != nullptr; instance = instance->m_pNext)
            if (Instance_IsLive(instance) && Instance_CollisionRectangle(instance, x1, y1, x2, y2, false))
                hits.insert(instance);
        return hits;
    }
};

TEST_F(CollisionTree, HoldsInstancesOfCollidingObjectsAndSolidOnes)
{
    struct Case {
        int32_t object;
        bool withSprite;
        bool inIndex;
    };
    const Case cases[] = {
        {PLAIN, true, false},   {PARENT, true, false}, {WALL, true, true},  // solid
        {HUNTER, true, true},                                               // has a Collision event
        {PREY, true, true},                                                 // is named by one
        {HUNTER, false, false},                                             // no sprite: no box to index
    };
    for (const Case& c : cases) {
        CInstance* instance = m_room->CreateInstanceAtDepth(0.0f, 0.0f, 0.0f, c.object);
        if (!c.withSprite) {
            // As if made without one: out of the index its creation put it in.
            CollisionTree_RemoveInstance(instance);
            Instance_SetSpriteIndex(instance, -1);
        }
        CollisionTree_AddInstance(instance);
        // InIndex is checked alongside a search of the tree itself, so the two views of membership
        // must agree. The instance has been through CollisionTree_AddInstance a second time by
        // now, and that must not let an object in that creation kept out.
        EXPECT_EQ(InIndex(instance), c.inIndex) << "object " << c.object;
        EXPECT_EQ(Sorted(AllEntries()).count(instance), c.inIndex ? 1u : 0u) << "object " << c.object;
    }
}

TEST_F(CollisionTree, AMovedInstanceIsFoundAtItsNewBoxOnceTheUpdatesAreFlushed)
{
    CInstance* hunter = Create(HUNTER, 0.0f);
    Instance_SetPosition(hunter, 200.0f, 0.0f);
    // The move has only queued the instance; the tree still has it at x 0 until the flush, which
    // also empties the list.
    EXPECT_TRUE(g_CollisionUpdateList.Contains(hunter));
    CollisionTree_FlushUpdates();
    EXPECT_TRUE(g_CollisionUpdateList.Empty());
    EXPECT_TRUE(Entries({0.0f, 0.0f, 10.0f, 10.0f}).empty());
    // Boxes are 16 wide and high, so the hunter now covers 200 to 216 across and 0 to 16 down.
    EXPECT_EQ(Entries({200.0f, 0.0f, 216.0f, 16.0f}), std::vector<CInstance*>{hunter});
    // Touching the box's edge counts.
    EXPECT_EQ(Entries({216.0f, 16.0f, 300.0f, 300.0f}), std::vector<CInstance*>{hunter});
}

TEST_F(CollisionTree, AnEntryWhoseBoxChangedBehindTheIndexIsMovedAndRemovedAllTheSame)
{
    CInstance* hunter = Create(HUNTER, 0.0f);
    // The walls lie in a row at y 100, clear of the searches at y 0 to 16 below, so those can
    // return the hunter alone.
    for (int32_t i = 0; i < 40; ++i) Create(WALL, 20.0f * static_cast<float>(i), 100.0f);
    const float away[4] = {5000.0f, 5000.0f, 5016.0f, 5016.0f};
    // Writes the box directly, without queueing an update. The tree's entry is still at the old
    // place, so looking for it by the instance's present box would fail.
    std::copy(away, away + 4, hunter->i_bbox);

    Instance_SetPosition(hunter, 300.0f, 0.0f);
    CollisionTree_FlushUpdates();
    // Exactly one entry shows that the old one was found and taken out although i_bbox no longer
    // described it.
    EXPECT_EQ(EntriesOf(hunter), 1);
    EXPECT_EQ(Entries({300.0f, 0.0f, 316.0f, 16.0f}), std::vector<CInstance*>{hunter});

    std::copy(away, away + 4, hunter->i_bbox);
    CollisionTree_RemoveInstance(hunter);
    EXPECT_FALSE(InIndex(hunter));
    EXPECT_EQ(EntriesOf(hunter), 0);
    // The forty walls are all still there, so the removal took nothing else with it.
    EXPECT_EQ(AllEntries().size(), 40u);
}

TEST_F(CollisionTree, ChangesQueueUpdatesAndCandidatesByWhatTheObjectTakesPartIn)
{
    struct Case {
        int32_t object;
        bool update;
        bool candidate;
    };
    const Case cases[] = {
        {PLAIN, false, false},
        {WALL, true, false},
        {HUNTER, true, true},
        {PREY, true, true},
    };
    for (const Case& c : cases) {
        CInstance* instance = Create(c.object, 0.0f);
        // Creation queues instances as well. Flushing and clearing first leaves both lists without
        // those marks, so what is found afterwards comes from the move alone.
        CollisionTree_FlushUpdates();
        g_CollisionCandidateList.Clear();
        Instance_SetPosition(instance, 50.0f, 0.0f);
        EXPECT_EQ(g_CollisionUpdateList.Contains(instance), c.update) << "object " << c.object;
        EXPECT_EQ(g_CollisionCandidateList.Contains(instance), c.candidate) << "object " << c.object;
        // Removal must also take the instance off both lists, or a later flush would work on one
        // that has left the index.
        CollisionTree_RemoveInstance(instance);
        EXPECT_FALSE(g_CollisionUpdateList.Contains(instance) || g_CollisionCandidateList.Contains(instance));
    }

    // The last one marked comes first; marking again moves it to the front.
    g_CollisionCandidateList.Clear();
    CInstance* first = Create(HUNTER, 0.0f);
    CInstance* second = Create(PREY, 0.0f);
    // Creation has marked both, leaving second in front. Marking first again moves its existing
    // link instead of adding another, so the count stays 2.
    CollisionTree_MarkDirty(first);
    EXPECT_EQ(g_CollisionCandidateList.Front(), first);
    EXPECT_EQ(g_CollisionCandidateList.Next(first), second);
    EXPECT_EQ(g_CollisionCandidateList.Count(), 2);
}

TEST_F(CollisionTree, ATargetChoosesItsRouteAndBringsItsInstancesIntoTheIndex)
{
    // Instances of an object nothing asked about yet stay out, and so few of
    // them are tested directly rather than through a tree this deep.
    for (int32_t i = 0; i < 60; ++i)
        Create(WALL, 20.0f * static_cast<float>(i % 10), 20.0f * static_cast<float>(i / 10));
    CInstance* plain = Create(PLAIN, 0.0f);
    // The choice of route depends on how deep the tree is, so the expectations below mean nothing
    // unless the sixty walls have made it at least this deep.
    ASSERT_GE(g_CollisionTree->Root()->level, 2);
    CObjectDef* object = nullptr;
    EXPECT_EQ(CollisionTree_PrepareTarget(PLAIN, &object), COLLISION_ROUTE_DIRECT);
    EXPECT_EQ(object, Object_Get(PLAIN));
    EXPECT_FALSE(InIndex(plain));

    EXPECT_EQ(CollisionTree_PrepareTarget(999, &object), COLLISION_ROUTE_NONE);
    EXPECT_EQ(object, nullptr);
    // CHILD has no instances yet either, so there is nothing under PARENT to test. The same call
    // answers differently below, once children exist.
    EXPECT_EQ(CollisionTree_PrepareTarget(PARENT, &object), COLLISION_ROUTE_NONE);  // no instances
    EXPECT_EQ(CollisionTree_PrepareTarget(plain->i_id, &object), COLLISION_ROUTE_DIRECT);
    EXPECT_EQ(CollisionTree_PrepareTarget(-5, &object), COLLISION_ROUTE_NONE);

    // A parent brings its children's instances in; both objects stay wanted.
    std::vector<CInstance*> children;
    for (int32_t i = 0; i < 3; ++i) children.push_back(Create(CHILD, 500.0f + 20.0f * static_cast<float>(i)));
    EXPECT_FALSE(InIndex(children[0]));
    // One plain instance was cheap enough to test directly; three children are enough to make the
    // index worthwhile, and choosing that route is what adds them.
    EXPECT_EQ(CollisionTree_PrepareTarget(PARENT, &object), COLLISION_ROUTE_INDEX);
    for (CInstance* child : children) EXPECT_TRUE(InIndex(child));
    EXPECT_NE(Object_Get(PARENT)->m_flags & OBJECT_IN_COLLISION_TREE, 0u);
    EXPECT_NE(Object_Get(CHILD)->m_flags & OBJECT_IN_COLLISION_TREE, 0u);
    // The flag left on CHILD makes a later instance join at creation, with no further query. The
    // earlier children must not have been entered twice.
    EXPECT_TRUE(InIndex(Create(CHILD, 600.0f)));
    EXPECT_EQ(EntriesOf(children[0]), 1);
}

TEST_F(CollisionTree, AQueryOverAllInstancesMakesEveryObjectEligibleForGood)
{
    CInstance* plain = Create(PLAIN, 0.0f);
    CInstance* asleep = Create(PLAIN, 40.0f);
    Instance_Deactivate(asleep);
    EXPECT_FALSE(InIndex(plain));
    CObjectDef* object = nullptr;
    EXPECT_EQ(CollisionTree_PrepareTarget(-3, &object), COLLISION_ROUTE_INDEX);
    EXPECT_TRUE(g_CollisionAllObjects);
    EXPECT_TRUE(InIndex(plain));
    // Eligibility belongs to the object, but a deactivated instance is still left out when the
    // others are brought in.
    EXPECT_FALSE(InIndex(asleep));

    // A rebuild that drops the objects' query flags keeps them in, new ones
    // join, and their moves still reach the index.
    CollisionTree_Rebuild(true);
    EXPECT_EQ(Object_Get(PARENT)->m_flags & OBJECT_IN_COLLISION_TREE, 0u);
    EXPECT_TRUE(InIndex(plain));
    // PARENT's own flag has just been seen to be clear, so only g_CollisionAllObjects can let this
    // one in.
    EXPECT_TRUE(InIndex(Create(PARENT, 80.0f)));
    Instance_SetPosition(plain, 300.0f, 0.0f);
    EXPECT_EQ(IndexRectangle(-3, 300.0f, 0.0f, 310.0f, 10.0f), std::set<CInstance*>{plain});
}

TEST_F(CollisionTree, TheIndexAndADirectScanAgreeAfterMovesAndRemovals)
{
    struct Box {
        float x, y;
    };
    const Box start[] = {{0, 0},   {10, 0},  {20, 5},    {40, 40}, {41, 41}, {100, 0},
                         {100, 8}, {-30, 5}, {200, 200}, {64, 0},  {0, 64},  {32, 32}};
    std::vector<CInstance*> walls;
    for (const Box& box : start) walls.push_back(Create(WALL, box.x, box.y));

    // Moves, a reshape, a destruction and a deactivation; the destroyed one
    // leaves the index as the room takes it out.
    Instance_SetPosition(walls[0], 150.0f, 150.0f);
    Instance_SetPosition(walls[3], -50.0f, -50.0f);
    Instance_SetPosition(walls[7], 12.0f, 12.0f);
    Instance_SetImageXScale(walls[9], 4.0f);
    walls[5]->m_Instflags |= INSTANCE_DESTROYED;
    CollisionTree_RemoveInstance(walls[5]);
    Instance_Deactivate(walls[10]);

    struct Query {
        float x1, y1, x2, y2;
    };
    // Several of these aim at one change. (120, 0) to (128, 4) is reached only by the stretched
    // wall, now 64 to 128 instead of 64 to 80; (0, 64) to (16, 80) is the box of the deactivated
    // wall, which neither side may report; two have their corners reversed.
    const Query queries[] = {
        {0, 0, 30, 30},       {-100, -100, 400, 400}, {90, 0, 120, 20}, {60, 0, 70, 10}, {120, 0, 128, 4},
        {145, 145, 150, 150}, {-40, -40, -45, -45},   {30, 30, 5, 5},   {0, 64, 16, 80}, {300, 300, 400, 400},
    };
    for (const Query& q : queries)
        EXPECT_EQ(IndexRectangle(-3, q.x1, q.y1, q.x2, q.y2), DirectRectangle(q.x1, q.y1, q.x2, q.y2))
            << "(" << q.x1 << ", " << q.y1 << ") to (" << q.x2 << ", " << q.y2 << ")";
    EXPECT_EQ(IndexRectangle(-3, 60, 0, 70, 10).count(walls[9]), 1u);  // widened by its scale
}

TEST_F(CollisionTree, CallbacksFilterByTargetAndStopAtTheFirstHitWithoutAList)
{
    CInstance* parent = Create(PARENT, 0.0f);
    CInstance* child = Create(CHILD, 8.0f);
    CInstance* hunter = Create(HUNTER, 4.0f);
    CInstance* asleep = Create(CHILD, 4.0f);
    CInstance* wall = Create(WALL, 10.0f);
    Instance_Deactivate(asleep);
    CObjectDef* object = nullptr;
    // PARENT and CHILD instances are not indexed on their own account, so this call has to bring
    // them in before the searches below can find them.
    ASSERT_EQ(CollisionTree_PrepareTarget(PARENT, &object), COLLISION_ROUTE_INDEX);

    // A parent target takes in its child's instance, a child target leaves the parent out, and an
    // instance id matches that instance alone. The deactivated child overlaps the area but appears
    // in none of the answers.
    EXPECT_EQ(IndexRectangle(PARENT, 0, 0, 30, 30), (std::set<CInstance*>{parent, child}));
    EXPECT_EQ(IndexRectangle(CHILD, 0, 0, 30, 30), std::set<CInstance*>{child});
    EXPECT_EQ(IndexRectangle(child->i_id, 0, 0, 30, 30), std::set<CInstance*>{child});
    EXPECT_EQ(IndexRectangle(-3, 0, 0, 30, 30), (std::set<CInstance*>{parent, child, hunter, wall}));

    std::vector<CInstance*> others;
    CollisionQuery notMe = Rectangle(PARENT, 0, 0, 30, 30, &others);
    notMe.notMe = true;
    notMe.self = parent;
    g_CollisionTree->Search({0, 0, 30, 30}, CollisionQuery_Rectangle, &notMe);
    EXPECT_EQ(others, std::vector<CInstance*>{child});

    CollisionQuery first = Rectangle(-3, 0, 0, 30, 30, nullptr);
    const int32_t found = g_CollisionTree->Search({0, 0, 30, 30}, CollisionQuery_Rectangle, &first);
    EXPECT_NE(first.firstHit, nullptr);
    EXPECT_EQ(found, 1);

    std::vector<CInstance*> lined;
    CollisionQuery line = Rectangle(-3, -10, 8, 40, 8, &lined);
    int32_t hits = 0;
    g_CollisionTree->SearchLine(RTreeLine_Between(line.x1, line.y1, line.x2, line.y2), &hits, CollisionQuery_Line,
                                &line);
    EXPECT_EQ(Sorted(lined), (std::set<CInstance*>{parent, child, hunter, wall}));

    // Placing: the instance itself never counts, and place-free sees only solid ones.
    std::vector<CInstance*> placed;
    CollisionQuery place = Rectangle(-3, 0, 0, 0, 0, &placed);
    place.self = hunter;
    // The area comes from the hunter's own box, 4 to 20 across, which overlaps the parent at 0,
    // the child at 8 and the wall at 10.
    g_CollisionTree->Search(CollisionTree_InstanceBox(hunter), CollisionQuery_Place, &place);
    EXPECT_EQ(Sorted(placed), (std::set<CInstance*>{parent, child, wall}));

    CollisionQuery free = Rectangle(-3, 0, 0, 0, 0, nullptr);
    free.self = child;
    g_CollisionTree->Search(CollisionTree_InstanceBox(child), CollisionQuery_PlaceFree, &free);
    EXPECT_FALSE(free.free);
    // The previous search left this flag false, so it is set again before the query is reused. The
    // wall is solid and finds its own entry at 200, which must not count against it.
    free.free = true;
    free.self = wall;
    Instance_SetPosition(wall, 200.0f, 0.0f);
    CollisionTree_FlushUpdates();
    g_CollisionTree->Search(CollisionTree_InstanceBox(wall), CollisionQuery_PlaceFree, &free);
    EXPECT_TRUE(free.free);

    CollisionQuery empty = Rectangle(WALL, 0, 0, 0, 0, nullptr);
    empty.self = hunter;
    g_CollisionTree->Search(CollisionTree_InstanceBox(hunter), CollisionQuery_PlaceEmpty, &empty);
    EXPECT_TRUE(empty.empty);  // the wall has moved away
    // The flag is still true from the search for walls, so the query can be reused as it is; now
    // the parent and child overlapping the hunter turn it false.
    empty.target = -3;
    g_CollisionTree->Search(CollisionTree_InstanceBox(hunter), CollisionQuery_PlaceEmpty, &empty);
    EXPECT_FALSE(empty.empty);
}

TEST_F(CollisionTree, ResetEmptiesTheIndexAndARebuildRefillsItFromTheRoom)
{
    CInstance* hunter = Create(HUNTER, 0.0f);
    CInstance* plain = Create(PLAIN, 50.0f);
    CInstance* asleep = Create(HUNTER, 100.0f);
    CObjectDef* object = nullptr;
    CollisionTree_PrepareTarget(PLAIN, &object);
    Instance_Deactivate(asleep);
    m_room->UpdateActiveLists();
    // Deactivating does not take an instance out of the index, so the sleeper is still held here.
    // It is the rebuild that leaves it out.
    ASSERT_TRUE(InIndex(plain) && InIndex(asleep));

    CollisionTree_Reset();
    EXPECT_TRUE(AllEntries().empty());
    EXPECT_TRUE(g_CollisionUpdateList.Empty() && g_CollisionCandidateList.Empty());

    // The query's flag on the object survives a rebuild unless it is cleared.
    CollisionTree_Rebuild(false);
    EXPECT_EQ(Sorted(AllEntries()), (std::set<CInstance*>{hunter, plain}));
    EXPECT_FALSE(InIndex(asleep));
    // Refilling marks the hunter as a candidate again, while the plain one, which takes part in no
    // Collision event, is indexed without becoming one.
    EXPECT_TRUE(g_CollisionCandidateList.Contains(hunter));
    EXPECT_FALSE(g_CollisionCandidateList.Contains(plain));

    CollisionTree_Rebuild(true);
    // With the flag cleared, nothing makes PLAIN eligible any more; the hunter stays because its
    // object has a Collision event.
    EXPECT_EQ(Sorted(AllEntries()), std::set<CInstance*>{hunter});
    EXPECT_FALSE(InIndex(plain));
}

}  // namespace collision_tree_test
