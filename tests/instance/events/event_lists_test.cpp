/*
 * Checks the object lists kept for an event type and subtype, and the collision flags and pairs,
 * that a build derives from a loaded game. A test describes a few objects, Load writes them as
 * game data and loads it, Object_BuildEventLists then fills the lists, and ListOf or the
 * CollisionPair functions read them back. The lists hold object indexes, so an object's place in
 * the description is its identity. Loading has to come before building, and TearDown frees the
 * lists before it releases the game they came from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/capturing_console.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace event_lists_test {

using gamedata::EventDescription;
using gamedata::ObjectDescription;

constexpr int32_t kNoCode = -1;
constexpr int32_t kCode = 0;

void Nothing(CInstance*, CInstance*) {}

// Events with code need a compiled routine behind their code index.
OVCVarRow g_idRow{"", -1};
OVCVarRow* g_noRows[] = {nullptr};
OVCScriptRow g_scripts[] = {{"qwl_Object_any_Step_0", reinterpret_cast<void*>(Nothing), &g_idRow}};

using test_support::CapturingConsole;

ObjectDescription Object(std::vector<EventDescription> events, int32_t parent = -1)
{
    ObjectDescription object;
    object.name = "obj";
    object.parent = parent;
    object.events = std::move(events);
    return object;
}

class EventLists : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        m_record.scriptCount = 1;
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        g_pLinkRecord = &m_record;
        g_DebugConsole = &m_console;
    }
    void TearDown() override
    {
        Object_FreeEventLists();
        test_support::ReleaseGame();
    }

    void Load(gamedata::GameDescription game)
    {
        test_support::ReleaseGame();
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // Drops what loading printed, which leaves the build's own text for a test to check.
        m_console.text.clear();
    }
    void Load(std::vector<std::optional<ObjectDescription>> objects)
    {
        gamedata::GameDescription game;
        game.objects = std::move(objects);
        Load(std::move(game));
    }

    OVCLinkRecord m_record{};
    CapturingConsole m_console;
};

// Copies the list, so the result outlives a rebuild or a free. A null list becomes an empty
// vector, and the count is then not used.
std::vector<int32_t> ListOf(int32_t type, int32_t subtype)
{
    int32_t count = -1;
    const int32_t* objects = Object_GetEventList(type, subtype, &count);
    return objects != nullptr ? std::vector<int32_t>(objects, objects + count) : std::vector<int32_t>{};
}

TEST_F(EventLists, EachTypeListsItsSubtypeRangeAndOnlyAlarmsWithoutCode)
{
    struct Case {
        int32_t type;
        int32_t subtype;
        int32_t code;
        bool listed;
    };
    // Neighbouring rows pin the last subtype that is listed: 12 but not 13 for alarms, 16 but not
    // 17 for steps, 128 but not 129 for keyboard and gesture, 77 but not 78 for draw. Collision,
    // unused and clean-up events stay out even at subtype 0 with code.
    const Case cases[] = {
        {EVENT_CREATE, 0, kCode, true},        {EVENT_CREATE, 0, kNoCode, false},   {EVENT_DESTROY, 0, kCode, true},
        {EVENT_DESTROY, 0, kNoCode, false},    {EVENT_ALARM, 4, kNoCode, true},     {EVENT_ALARM, 12, kCode, true},
        {EVENT_ALARM, 13, kCode, false},       {EVENT_STEP, 0, kCode, true},        {EVENT_STEP, 0, kNoCode, false},
        {EVENT_STEP, 16, kCode, true},         {EVENT_STEP, 17, kCode, false},      {EVENT_COLLISION, 0, kCode, false},
        {EVENT_KEYBOARD, 128, kCode, true},    {EVENT_KEYBOARD, 129, kCode, false}, {EVENT_MOUSE, 4, kCode, true},
        {EVENT_MOUSE, 4, kNoCode, false},      {EVENT_OTHER, 128, kCode, true},     {EVENT_OTHER, 200, kCode, false},
        {EVENT_DRAW, 77, kCode, true},         {EVENT_DRAW, 78, kCode, false},      {EVENT_KEY_PRESS, 128, kCode, true},
        {EVENT_KEY_RELEASE, 128, kCode, true}, {EVENT_UNUSED, 0, kCode, false},     {EVENT_CLEAN_UP, 0, kCode, false},
        {EVENT_GESTURE, 128, kCode, true},     {EVENT_GESTURE, 129, kCode, false},  {EVENT_PRE_CREATE, 0, kCode, true},
        {EVENT_PRE_CREATE, 0, kNoCode, false},
    };
    // Object i has only the event of case i.
    std::vector<std::optional<ObjectDescription>> objects;
    for (const Case& c : cases) objects.push_back(Object({{c.type, c.subtype, c.code}}));
    Load(std::move(objects));
    Object_BuildEventLists();

    for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const std::vector<int32_t> list = ListOf(c.type, c.subtype);
        // Lists are shared between cases: the list for step 0 must hold object 7, which has code,
        // and leave out object 8, which has none. Counting instead of searching also catches an
        // index entered twice.
        EXPECT_EQ(std::count(list.begin(), list.end(), i), c.listed ? 1 : 0)
            << "type " << c.type << " subtype " << c.subtype << (c.code == kNoCode ? " without code" : "");
    }
    // Types 15 and -1, and subtypes -1 and 256 of type 3, have to answer as empty rather than
    // index past a table.
    for (const auto& [type, subtype] : {std::pair{15, 0}, std::pair{-1, 0}, std::pair{3, -1}, std::pair{3, 256}})
        EXPECT_TRUE(ListOf(type, subtype).empty()) << type << " " << subtype;
}

TEST_F(EventLists, ListsAreAscendingWithInheritedEventsAndARebuildStartsAfresh)
{
    // More than one object bucket's worth of indexes: the object table is
    // not kept in index order.
    std::vector<std::optional<ObjectDescription>> objects(514);
    for (int32_t index : {2, 3, 7, 10, 11, 12, 513}) objects[index] = Object({{EVENT_STEP, 0, kCode}});
    // Has the event but no routine behind it, so 5 is missing from the expected list.
    objects[5] = Object({{EVENT_STEP, 0, kNoCode}});
    objects[8] = Object({}, 3);  // inherits object 3's step
    Load(std::move(objects));

    const std::vector<int32_t> expected = {2, 3, 7, 8, 10, 11, 12, 513};
    Object_BuildEventLists();
    EXPECT_EQ(ListOf(EVENT_STEP, 0), expected);
    // A second build without a free in between: appending to the old list would show the indexes
    // twice.
    Object_BuildEventLists();
    EXPECT_EQ(ListOf(EVENT_STEP, 0), expected);

    Object_BuildEventListsForType(EVENT_STEP, 0);
    EXPECT_EQ(ListOf(EVENT_STEP, 0), expected);

    Object_FreeEventLists();
    EXPECT_TRUE(ListOf(EVENT_STEP, 0).empty());
}

// Positions in game.objects below. A collision event's subtype is the index of the other object,
// so A's event carries B and B's carries A.
enum PairObject : int32_t { A, B, BYSTANDER, EXTRA };

TEST_F(EventLists, CollisionEventsMarkBothObjectsAndPairThemOnlyWhenPairsAreWanted)
{
    struct Case {
        const char* name;
        bool managed;
        bool physics;
        bool featureBit57;
        bool aCollidesWithB;
        bool bCollidesWithA;
        int32_t pairs;
    };
    // The managed and physics flags sit on EXTRA, which takes no part in a collision, so one such
    // object anywhere in the game is enough for pairs to be recorded. When both sides define the
    // event the count is still 1, because both directions share a key.
    const Case cases[] = {
        {"flags only", false, false, false, true, false, 0},
        {"a physics object", false, true, false, true, false, 1},
        {"the other side defines it", false, true, false, false, true, 1},
        {"both sides define it", false, true, false, true, true, 1},
        {"a managed object", true, false, false, true, false, 1},
        {"feature bit 57", false, false, true, true, false, 1},
    };
    for (const Case& c : cases) {
        gamedata::GameDescription game;
        if (c.featureBit57) game.header.featureMask = uint64_t{1} << 57;
        ObjectDescription a = Object({});
        ObjectDescription b = Object({});
        if (c.aCollidesWithB) a.events.push_back({EVENT_COLLISION, B, kCode});
        if (c.bCollidesWithA) b.events.push_back({EVENT_COLLISION, A, kCode});
        ObjectDescription extra = Object({});
        extra.managed = c.managed;
        extra.physics.enabled = c.physics;
        game.objects = {a, b, Object({}), extra};
        Load(std::move(game));
        Object_BuildEventLists();

        EXPECT_EQ(CollisionPair_Count(), c.pairs) << c.name;
        EXPECT_EQ(CollisionPair_Contains(A, B), c.pairs == 1) << c.name;
        EXPECT_EQ(CollisionPair_Contains(B, A), c.pairs == 1) << c.name;
        // The flag marks both objects whichever one defines the event, and also in the first case,
        // where no pair is recorded.
        for (int32_t object : {A, B})
            EXPECT_NE(Object_Get(object)->m_flags & OBJECT_COLLISION_EVENTS, 0u) << c.name << " " << object;
        for (int32_t object : {BYSTANDER, EXTRA})
            EXPECT_EQ(Object_Get(object)->m_flags & OBJECT_COLLISION_EVENTS, 0u) << c.name << " " << object;
        EXPECT_TRUE(ListOf(EVENT_COLLISION, B).empty() && ListOf(EVENT_COLLISION, A).empty()) << c.name;
    }
    EXPECT_EQ(CollisionPair_Key(A, B), CollisionPair_Key(B, A));
    // The larger index goes in the upper 32 bits, so 2 and 7 give 7 << 32 | 2 in either order.
    EXPECT_EQ(CollisionPair_Key(2, 7), uint64_t{7} << 32 | 2);
}

TEST_F(EventLists, PairsReachDescendantsOnBothSidesAndSkipObjectsThatDoNotExist)
{
    enum : int32_t { COLLIDER, TARGET, TARGET_CHILD, COLLIDER_CHILD, PHYSICS, MISSING = 99 };
    ObjectDescription physics = Object({});
    physics.physics.enabled = true;
    // PHYSICS has no events and is there to make pairs wanted. MISSING is 99 with five objects
    // loaded, so that event must add no pair.
    Load({Object({{EVENT_COLLISION, TARGET, kCode}, {EVENT_COLLISION, MISSING, kCode}}), Object({}), Object({}, TARGET),
          Object({}, COLLIDER), physics});
    Object_BuildEventLists();

    std::vector<uint64_t> keys;
    CollisionPair_ForEach(
        [](uint64_t key, void* context) { static_cast<std::vector<uint64_t>*>(context)->push_back(key); }, &keys);
    std::sort(keys.begin(), keys.end());
    // Two colliders times two targets give four keys. They are written in sorted order: the larger
    // index decides first, so the pairs (0, 1), (0, 2), (3, 1) and (3, 2) rise from 1 << 32 to 3
    // << 32 | 2.
    EXPECT_EQ(keys, (std::vector<uint64_t>{
                        CollisionPair_Key(COLLIDER, TARGET), CollisionPair_Key(COLLIDER, TARGET_CHILD),
                        CollisionPair_Key(COLLIDER_CHILD, TARGET), CollisionPair_Key(COLLIDER_CHILD, TARGET_CHILD)}));
    for (int32_t object : {COLLIDER, TARGET, TARGET_CHILD, COLLIDER_CHILD})
        EXPECT_NE(Object_Get(object)->m_flags & OBJECT_COLLISION_EVENTS, 0u) << object;
    EXPECT_EQ(Object_Get(PHYSICS)->m_flags & OBJECT_COLLISION_EVENTS, 0u);

    // Two objects have collision events of their own or inherited.
    const std::string tail = " usecs for " + std::to_string(g_ObjectCount) +
                             " object types obj_col_numb=0 physobjcount=2 resizes 0 final size 4\n";
    // The time taken differs from run to run, so the text before and after it is checked
    // separately; rfind from position 0 can match at the start alone.
    EXPECT_EQ(m_console.text.rfind("CreateColPairs took ", 0), 0u) << m_console.text;
    EXPECT_NE(m_console.text.find(tail), std::string::npos) << m_console.text;

    Object_FreeEventLists();
    EXPECT_EQ(CollisionPair_Count(), 0);
}

}  // namespace event_lists_test
